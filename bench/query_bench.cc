// Query engine: collation keys and match ranges.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "query/core/collate.h"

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

}  // namespace
