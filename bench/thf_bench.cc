// The string index: building over 200,000 names (target: at most 10 s for a
// begin index) and three-letter prefix lookups on an index held persistent
// (target: at least 20,000 lists per second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/collate.h"
#include "query_core/node_collation.h"
#include "query_core/node_operand.h"
#include "storage/driver_ttr.h"
#include "storage/index_flexible.h"
#include "storage/relation_ttr2.h"

namespace {

using tie_engine::IndexFlexible;

// Row numbers run from 0 to kRows - 1, which is also the range the lookup benchmark picks from.
constexpr std::size_t kRows = 200000;

// Feeds the names to an index build as if they were table rows. It keeps only a reference, so the
// vector must outlive it. A pass can start at any row and be repeated, since initTablePass sets
// the position anew. currentText doesn't check the range, so hasRow must have returned true first.
class TextsPass : public IndexFlexible::TableAccess {
 public:
  explicit TextsPass(const std::vector<std::string>& texts) : texts_(texts) {}
  void initTablePass(tie_engine::RowNumber startRow) override { position_ = startRow; }
  bool hasRow() override { return position_ < texts_.size(); }
  void next() override { ++position_; }
  std::string currentText() override { return texts_[position_]; }
  void endPass() override {}

 private:
  const std::vector<std::string>& texts_;
  std::size_t position_ = 0;
};

// Street-like names of one to three words, folded, in random order.
const std::vector<std::string>& foldedNames() {
  // Built once, on the first call, and then shared. Benchmarks call this function before their
  // timed loop to keep the generation out of the measurement.
  static const std::vector<std::string> names = [] {
    static const char* syllables[] = {"ka", "lo", "mi", "ber", "stra", "sse", "an", "to", "ri", "el",
                                      "ov", "na", "zy", "qu", "wa", "hof", "dorf", "ville", "en", "u"};
    // The fixed seed gives the same names on each run with the same standard library, so timings
    // stay comparable.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> syllable(0, 19), count(1, 3);
    tie::Collate collate;
    std::vector<std::string> out(kRows);
    for (std::string& name : out) {
      std::string text;
      // One to three words of one to three syllables, with a space after each word but the last,
      // as in "kalo mi". One-word names have at most 20 + 400 + 8000 = 8420 spellings but make up
      // about a third of the rows, so the index has to cope with many duplicates.
      for (int w = count(random); w > 0; --w) {
        for (int s = count(random); s > 0; --s) text += syllables[syllable(random)];
        if (w > 1) text += ' ';
      }
      name = collate.wideToKey(platform::utf8ToUtf16(text));
    }
    return out;
  }();
  return names;
}

std::u16string benchPath(const char* name) {
  // The process id keeps runs at the same time apart, and the name keeps the benchmarks of one run
  // apart.
  return platform::utf8ToUtf16("/tmp/ambrel_thf_bench_" + std::to_string(getpid()) + "_" + name + ".thf");
}

std::unique_ptr<IndexFlexible> build(const std::u16string& path, const std::string& options) {
  tie_engine::ThfHeader header = IndexFlexible::parseOptions(options);
  // The last row number, 199999, not the row count.
  header.root.b = static_cast<tie_engine::RowNumber>(foldedNames().size() - 1);
  // The pass dies when this function returns, so the index must read all its rows within the
  // constructor.
  TextsPass pass(foldedNames());
  return std::make_unique<IndexFlexible>("bench", path, header, pass);
}

void BM_BuildBeginIndex(benchmark::State& state) {
  foldedNames();
  std::u16string path = benchPath("build");
  // The returned index is destroyed in the same pass, so its teardown is timed too, and each build
  // uses the same path again.
  for (auto _ : state) benchmark::DoNotOptimize(build(path, ""));
  unlink(platform::utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_BuildBeginIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole road: the relation's createIndex reads the column through a
// reader cursor, folds it and writes the file.
void BM_BuildBeginIndexFromRelation(benchmark::State& state) {
  std::string folder = "/tmp/ambrel_thf_bench_" + std::to_string(getpid()) + "/";
  mkdir(folder.c_str(), 0777);
  tie_engine::driverTtr driver(platform::utf8ToUtf16(folder), false, false);
  tie::attrInfo name("name", tie::_wstring);
  name.notNull = true;
  tie_engine::relation* towns = driver.createRelation("towns", {name}, nullptr);
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  towns->createCursorInfo(infos, "towns", insert, {}, {}, {{"towns", "name"}});
  tie::atom value;
  // The cursor is given the address of value: the loop below sets the atom and then appends, so
  // value has to outlive the cursor.
  auto cursor = towns->createCursor(*infos[0], {}, {&value});
  for (const std::string& folded : foldedNames()) {
    value.setWstring(platform::utf8ToUtf16(folded));
    cursor->appendRecord();
  }
  cursor->lastRecord();
  // The cursor is released before the info it was created from, and both before the relation is
  // dropped.
  towns->releaseCursor(std::move(cursor));
  towns->releaseCursorInfo(infos[0]);
  // The next line opens towns.ttr by its path, so the file has to remain on disk after this call.
  driver.dropRelation("towns");
  tie_engine::relationTtr2 relation(driver, "towns", platform::utf8ToUtf16(folder + "towns.ttr"));
  int round = 0;
  // Each round uses a new index name, towns_name_0, towns_name_1 and so on, so no build meets an
  // index of the same name.
  for (auto _ : state) relation.createIndex("towns_name_" + std::to_string(round++), {"name"}, "");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildBeginIndexFromRelation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildWordsIndex(benchmark::State& state) {
  foldedNames();
  std::u16string path = benchPath("words");
  // Same names and same build as the begin index; only the option string differs, so the two times
  // can be compared.
  for (auto _ : state) benchmark::DoNotOptimize(build(path, "x,split=16,op=words"));
  unlink(platform::utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_BuildWordsIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThreeLetterLookups(benchmark::State& state) {
  std::u16string path = benchPath("lookup");
  std::unique_ptr<IndexFlexible> index = build(path, "");
  index->setPersistent(true);
  const tie_engine::AttrInfoList attributes{tie::attrInfo("name", tie::_wstring)};
  std::vector<std::unique_ptr<tie::node>> conjuncts;
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> pick(0, kRows - 1);
  // Runs until 1000 prefixes exist, not for 1000 tries, because names under three bytes are
  // skipped. A prefix may occur more than once.
  while (conjuncts.size() < 1000) {
    const std::string& name = foldedNames()[pick(random)];
    if (name.size() < 3) continue;
    conjuncts.push_back(std::make_unique<tie::BeginLikeWstringNode>(
        tie::argNode("name"), tie::constNode(tie::atom(platform::utf8ToUtf16(name.substr(0, 3))))));
  }
  std::size_t i = 0, rows = 0;
  for (auto _ : state) {
    // The list holds plain pointers; conjuncts owns the nodes and must stay alive during the loop.
    // After the 1000th prefix the modulo starts again at the first.
    tie_engine::PredicateList list{conjuncts[i++ % conjuncts.size()].get()};
    std::unique_ptr<tie_engine::positionTtr> found = index->lookup(list, attributes);
    // Adds 0 or 1, so rows counts the lookups that found something, not the matching rows.
    rows += found->current() != tie_engine::kNoRow;
  }
  // One item is one lookup, so the reported rate can be held against the target in lists per
  // second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  benchmark::DoNotOptimize(rows);
  // Persistence is switched off before the file is unlinked.
  index->setPersistent(false);
  unlink(platform::utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_ThreeLetterLookups);

}  // namespace
