// Hash index lookups and builds.
// Targets: lookup with the index file held persistent >= 500k lists/s;
// building an index over 1,000,000 rows <= 10 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "storage/driver_mem1.h"
#include "storage/index_thn_ttr.h"

namespace {

std::string benchPath(const char* name) {
  return platform::temporaryFolder() + "/ambrel-bench-" + std::to_string(getpid()) + "-" + name;
}

// A memory relation "r" of `rows` rows with one int column K of random keys.
struct Source {
  explicit Source(int rows) {
    database.registerDriver(driver);
    relation = driver.createRelation("r", {tie::attrInfo("K", tie::_int)}, nullptr);
    std::vector<tie_engine::curInfo*> list;
    relation->createCursorInfo(list, "r", {}, {}, {}, {attrName("r", "K")});
    tie::atom key;
    std::unique_ptr<tie_engine::cursor> c = relation->createCursor(*list[0], {}, {&key});
    std::mt19937 random(3);
    for (int i = 0; i < rows; ++i) {
      key.setTyped(static_cast<std::int32_t>(random() % (rows / 4 + 1)), tie::_int);
      c->appendRecord();
    }
    relation->releaseCursor(std::move(c));
    relation->releaseCursorInfo(list[0]);
  }
  tie_engine::driverMem1 driver;
  tie::base database;
  tie_engine::relation* relation;
};

void BM_IndexThnBuild(benchmark::State& state) {
  Source source(static_cast<int>(state.range(0)));
  std::string path = benchPath("build.thn");
  for (auto _ : state) {
    tie_engine::indexThnTtr index({"K"}, "r_K", platform::utf8ToUtf16(path), *source.relation,
                                  static_cast<std::uint32_t>(state.range(0)), 1, "");
    benchmark::DoNotOptimize(index.header());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::remove(path.c_str());
}
BENCHMARK(BM_IndexThnBuild)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IndexThnLookupPersistent(benchmark::State& state) {
  constexpr int kRows = 200000;
  Source source(kRows);
  std::string path = benchPath("lookup.thn");
  tie_engine::indexThnTtr index({"K"}, "r_K", platform::utf8ToUtf16(path), *source.relation, kRows, 1, "");
  index.setPersistent(true);
  std::mt19937 random(5);
  std::vector<std::unique_ptr<tie::node>> equalities;
  for (int i = 0; i < 1024; ++i) {
    equalities.push_back(std::make_unique<tie::cmpNode>(
        13, tie::argNode(attrName("K")),
        tie::constNode(tie::atom(static_cast<std::int32_t>(random() % (kRows / 4)), tie::_int))));
  }
  std::size_t i = 0, rows = 0;
  for (auto _ : state) {
    std::unique_ptr<tie_engine::positionTtr> list =
        index.lookup({equalities[i++ & 1023].get()}, source.relation->attributes());
    for (; list->current() != tie_engine::kNoRow; list->advance()) ++rows;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  index.setPersistent(false);
  std::remove(path.c_str());
}
BENCHMARK(BM_IndexThnLookupPersistent);

}  // namespace
