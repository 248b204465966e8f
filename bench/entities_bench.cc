// Entity stores and the view base: filling a store, sorting, finding, and
// applying a view state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mapdata/MpvEntities.h"
#include "mapdata/ViewBase.h"

namespace {

using P = TmPoint<int>;
// One fixed set of random line records, built once by lines(), feeds the store benchmarks. fill()
// copies the records' order into a store, and the benchmarks differ in what they do around it:
// start empty, reuse storage, sort, or find after sorting. The last benchmark is separate and
// switches a view between two positions.
constexpr int kEntities = 100000;
constexpr int kPointsPerLine = 10;

struct Lines {
  std::vector<magma::MpvData> records;
  std::vector<P> points;
};

// Line entities of 10 points with ids in random order.
Lines makeLines() {
  Lines lines;
  // Sized once, before any record takes its address. All records share these ten points, from (0,
  // 0) to (90, 63), and resizing the vector later would leave their pointers dangling.
  lines.points.resize(kPointsPerLine);
  for (int i = 0; i < kPointsPerLine; ++i) lines.points[i] = {i * 10, i * 7};
  std::mt19937 random(1);
  for (int i = 0; i < kEntities; ++i) {
    magma::MpvData r;
    r.category = static_cast<std::uint16_t>(random() % 40);
    r.sheet = static_cast<std::uint16_t>(random() % 8);
    r.plot = static_cast<std::uint16_t>(random() % 4000);
    r.entity = static_cast<std::uint16_t>(random());
    r.geometryKind = magma::kKindLine;
    r.points = lines.points.data();
    r.pointCount = kPointsPerLine;
    lines.records.push_back(r);
  }
  // Returning by elision or move keeps the points buffer, so the record pointers stay valid. The
  // records of a copied Lines would still point into the original's points.
  return lines;
}

const Lines& lines() {
  static const Lines all = makeLines();
  return all;
}

// Adds to what the store already holds; a caller that wants exactly kEntities records must start
// from an empty or cleared store.
void fill(magma::MpvEntities& store) {
  for (const magma::MpvData& r : lines().records) store.addEntity(r, false);
}

// From an empty store: every growth of the shared sets is paid.
void addEntityCold(benchmark::State& state) {
  // Builds the records now, so that the first timed pass does not pay for it.
  lines();
  for (auto _ : state) {
    magma::MpvEntities store;
    fill(store);
    benchmark::DoNotOptimize(store.count());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(addEntityCold)->Unit(benchmark::kMillisecond);

// Refilling a store emptied with its storage kept, as a frame's holders do.
void addEntityWarm(benchmark::State& state) {
  magma::MpvEntities store;
  // Grows the storage to full size before the timing starts, so the passes reuse it.
  fill(store);
  for (auto _ : state) {
    store.clear(false);
    fill(store);
    benchmark::DoNotOptimize(store.count());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(addEntityWarm)->Unit(benchmark::kMillisecond);

void sortEntities(benchmark::State& state) {
  magma::MpvEntities store;
  for (auto _ : state) {
    // sort() leaves the store in order, so each pass needs the random order back; the refill is
    // kept out of the time.
    state.PauseTiming();
    store.clear(false);
    fill(store);
    state.ResumeTiming();
    store.sort();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(sortEntities)->Unit(benchmark::kMillisecond);

void findEntities(benchmark::State& state) {
  magma::MpvEntities store;
  fill(store);
  // The store is sorted after the last addition and before the first find.
  store.sort();
  std::vector<magma::MpvIds> keys;
  std::mt19937 random(2);
  // Keys are taken from the stored records, so each search is for an id that is present. Only the
  // MpvIds part of the record is kept.
  for (int i = 0; i < 4096; ++i) keys.push_back(lines().records[random() % kEntities]);
  for (auto _ : state) {
    for (const magma::MpvIds& key : keys) benchmark::DoNotOptimize(store.find(key));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(findEntities);

class BenchView : public magma::ViewBase {
 public:
  bool processEntity() override { return true; }
};

void setViewStateMoved(benchmark::State& state) {
  BenchView view;
  view.setProjection("[Miller(0)]", {-648000000, -300000000, 648000000, 300000000});
  view.setViewportSize(640, 480);
  std::int32_t x = 0;
  for (auto _ : state) {
    // Alternates between 1000 and 0, so each call moves the view: the first coordinate goes
    // 50,001,000, then 50,000,000, and no call repeats the state before it.
    x = x == 0 ? 1000 : 0;
    view.setViewState(P{x + 50000000, 180000000}, 20000, 0.3);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(setViewStateMoved);

}  // namespace
