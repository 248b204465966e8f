// The favourites tables and the waypoint order.
// Targets: loading 50 groups of 100 places <= 50 ms; saving one modified
// group of 1,000 places <= 20 ms; rtgPermutator::permute of 30 points <= 1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "query_core/base.h"
#include "routing_core/RtgPermutator.h"
#include "scratch_folder.h"
#include "userobjects/serializator_simple.h"

namespace {

// A favourites folder of `groups` groups "Group 0", ... of `places` places
// each, all modified.
struct Favourites {
  // Place ids run on across the groups, because the id is the size of points before the insertion:
  // with 100 places per group, the first place of group 1 gets 100. The last field repeats the
  // group's id and ties the place to its category.
  Favourites(int groups, int places) : storage(unused) {
    for (int g = 0; g < groups; ++g) {
      categories.push_back({u"Group " + platform::utf8ToUtf16(std::to_string(g)), static_cast<std::uint32_t>(g), true});
      for (int p = 0; p < places; ++p) {
        points.push_back({u"Place " + platform::utf8ToUtf16(std::to_string(p)),
                          static_cast<std::uint32_t>(points.size()), 36000000 + p, 180000000 - p,
                          static_cast<std::uint32_t>(g)});
      }
    }
  }
  void save() { storage.save(folder.wide(), categories, points); }

  benchsupport::ScratchFolder folder;
  // Must stay declared before storage, which is constructed with it; members are built in the
  // order of declaration.
  tie::base unused;
  usr::SerializatorSimple storage;
  usr::FavouriteCategories categories;
  usr::FavouritePoints points;
};

void BM_Load50GroupsOf100Places(benchmark::State& state) {
  Favourites f(50, 100);
  f.save();
  std::vector<std::u16string> unreadable;
  for (auto _ : state) {
    f.storage.load(f.folder.wide(), f.categories, f.points, unreadable);
    // 50 x 100 places. The vectors are already full when load is called, so the count holds only
    // if load replaces their contents and does not append.
    if (f.points.size() != 5000 || !unreadable.empty()) state.SkipWithError("not all places loaded");
  }
}
BENCHMARK(BM_Load50GroupsOf100Places)->Unit(benchmark::kMillisecond);

void BM_SaveOneGroupOf1000Places(benchmark::State& state) {
  Favourites f(1, 1000);
  for (auto _ : state) {
    // Set again before each save, so that every pass has a modified group to write, whatever the
    // previous save did to the flag.
    f.categories[0].modified = true;
    f.save();
  }
}
BENCHMARK(BM_SaveOneGroupOf1000Places)->Unit(benchmark::kMillisecond);

void BM_Permute30Points(benchmark::State& state) {
  std::mt19937 random(7);
  // The fixed seed above gives the same 30 points in each run, so the search is always for the
  // same tour.
  std::uniform_int_distribution<std::int32_t> coordinate(-300000000, 300000000);
  std::vector<std::pair<std::int32_t, std::int32_t>> points(30);
  for (auto& p : points) p = {coordinate(random), coordinate(random)};
  for (auto _ : state) {
    rtgPermutator permutator;
    permutator.init(30);
    // All 30 points are set before permute. Its arguments 0 and 29 are the first and last index,
    // and setting up the permutator counts in the time.
    for (std::uint32_t i = 0; i < 30; ++i) permutator.setEuclidianPoint(i, points[i].first, points[i].second);
    permutator.permute(0, 29);
    benchmark::DoNotOptimize(permutator.tour().data());
  }
}
BENCHMARK(BM_Permute30Points)->Unit(benchmark::kMicrosecond);

}  // namespace
