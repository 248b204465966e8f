// Query engine: collation keys, match ranges and predicate nodes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "query/core/collate.h"
#include "query/core/node_compare.h"
#include "query/core/node_operand.h"

namespace {

// Names of 20 UTF-16 units from Latin, Latin-1, Greek and Cyrillic letters.
std::vector<std::u16string> makeNames(size_t count) {
  const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz ÄÖÜßčšžΘεσαλДЖЩя-";
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
  std::vector<std::u16string> names(count);
  for (std::u16string& name : names) {
    for (int i = 0; i < 20; ++i) name.push_back(letters[pick(rng)]);
  }
  return names;
}

void BM_WideToKey(benchmark::State& state) {
  tie::Collate collate;
  std::vector<std::u16string> names = makeNames(4096);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(collate.wideToKey(names[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);  // UTF-16 units
}
BENCHMARK(BM_WideToKey);

void BM_MatchRangesMillionNames(benchmark::State& state) {
  tie::Collate collate;
  std::vector<std::u16string> names = makeNames(1000000);
  for (auto _ : state) {
    size_t found = 0;
    for (const std::u16string& name : names) found += collate.matchRanges(name, u"ves").size();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_MatchRangesMillionNames)->Unit(benchmark::kMillisecond);

void BM_EvalIntEquality(benchmark::State& state) {
  tie::argNode column("R", "A");
  column.setValue(tie::atom(42, tie::_int));
  tie::cmpNode equality(13, column, tie::constNode(tie::atom(42, tie::_int)));
  for (auto _ : state) benchmark::DoNotOptimize(equality.eval());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EvalIntEquality);

void BM_DeepCopyComparison(benchmark::State& state) {
  tie::cmpNode join(13, tie::argNode("R", "A"), tie::argNode("S", "B"));
  for (auto _ : state) benchmark::DoNotOptimize(tie::deepCopyNode(join));
}
BENCHMARK(BM_DeepCopyComparison);

}  // namespace
