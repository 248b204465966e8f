// Hot paths of geometry and projections.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/convertor/planar_projector.h"
#include "foundation/convertor/screen_projector.h"
#include "foundation/geometry/polyline.h"
#include "foundation/geometry/vector_unitor.h"

namespace {

using P = TmPoint<int>;

// The fixed seed gives the same points on each run, so timings stay comparable. Both ends of the
// range are included, and the braces make x be drawn before y.
std::vector<P> randomPoints(std::size_t n, int range, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(-range, range);
  std::vector<P> points(n);
  for (P& p : points) p = {coord(rng), coord(rng)};
  return points;
}

void projectForward(benchmark::State& state, const char* recipe) {
  convertor::PlanarProjector projector;
  projector.setRecipe(recipe);
  std::vector<P> points = randomPoints(4096, 300000000, 1);
  for (auto _ : state) {
    // Taken by copy, so that the next iteration projects the original points again and not results
    // of this one.
    for (P p : points) {
      projector.forward(p);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
// Seed and loop are the same for the three recipes, so their times differ by the projection alone.
BENCHMARK_CAPTURE(projectForward, null, "[Null()]");
BENCHMARK_CAPTURE(projectForward, miller, "[Miller(0)]");
BENCHMARK_CAPTURE(projectForward, tmercator, "[TMercator()]");

void BM_TMercatorInverse(benchmark::State& state) {
  convertor::PlanarProjector projector;
  projector.setRecipe("[TMercator()]");
  std::vector<P> points = randomPoints(4096, 200000, 4);
  // Moves the square of -200,000 to 200,000 to x 0 to 400,000 and y 50,000 to 450,000.
  for (P& p : points) p = {p.x + 200000, p.y + 250000};  // around Ireland's grid origin
  for (auto _ : state) {
    for (P p : points) {
      projector.inverse(p);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_TMercatorInverse);

// A star-shaped polygon of 1000 vertices around the origin.
std::vector<P> starPolygon() {
  std::vector<P> polygon;
  for (int i = 0; i < 1000; ++i) {
    double a = 2 * M_PI * i / 1000;
    // Even vertices are tips and odd ones notches: vertex 0 is (1000000, 0), vertex 1 is (599988,
    // 3769). With an even vertex count the alternation also holds where the last vertex meets the
    // first.
    double r = (i % 2 == 0) ? 1000000 : 600000;
    polygon.push_back({static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a))});
  }
  return polygon;
}

void BM_ContainsPoint(benchmark::State& state) {
  std::vector<P> polygon = starPolygon();
  geometry::VectorC view(polygon);
  // The range goes beyond the tips' radius of 1,000,000, so the queries fall inside, outside and
  // between the spikes.
  std::vector<P> queries = randomPoints(1024, 1100000, 2);
  std::size_t i = 0;
  // The mask cycles through the queries (1024 becomes 0 again); it works because their number is a
  // power of two, so change both together.
  for (auto _ : state) benchmark::DoNotOptimize(view.containsPoint(queries[i++ & 1023], 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainsPoint);

void BM_DistanceToPoint(benchmark::State& state) {
  std::vector<P> line;
  // A sawtooth along x from 0 to 999,000: y climbs by 300 to 1,800 at i = 6 and drops to 0 at i =
  // 7.
  for (int i = 0; i < 1000; ++i) line.push_back({i * 1000, (i % 7) * 300});
  geometry::VectorC view(line);
  std::vector<P> queries = randomPoints(1024, 1000000, 3);
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t index;
    P nearest;
    benchmark::DoNotOptimize(view.distanceToPoint(queries[i++ & 1023], &index, &nearest));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceToPoint);

void BM_ScreenForward(benchmark::State& state) {
  convertor::ScreenProjector projector;
  projector.setRecipe("[Null()]");
  projector.setViewState({240, 320}, {0, 0, 1000, 0.3});
  std::vector<P> points = randomPoints(4096, 300, 5);
  for (auto _ : state) {
    for (P p : points) {
      projector.forward(p);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_ScreenForward);

// A 10,000-point line crossing the screen, wandering in and out of the clip
// square.
void BM_ScreenForwardAll(benchmark::State& state) {
  convertor::ScreenProjector projector;
  projector.setRecipe("[Null()]");
  projector.setViewState({240, 320}, {0, 0, 1000, 0.3});
  std::vector<P> line;
  // The integer division gives ten successive points the same x, from -500 to 499, while y swings
  // between about -300 and 300 once every 314 points or so.
  for (int i = 0; i < 10000; ++i) line.push_back({i / 10 - 500, static_cast<int>(300 * std::sin(i / 50.0))});
  geometry::PointArray run;
  for (auto _ : state) {
    // forwardAll leaves its result in run, so the line is filled in afresh each time; that copying
    // is part of the measured time.
    run.clear(false);
    for (const P& p : line) run.append(p);
    projector.forwardAll(run, 3);
    benchmark::DoNotOptimize(run.data());
  }
  // An item here is a whole line, not a point as in BM_ScreenForward.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenForwardAll)->Unit(benchmark::kMicrosecond);

// 100 pieces of 20 points forming chains that meet end to start.
void BM_Unite(benchmark::State& state) {
  std::vector<std::vector<P>> pieces;
  for (int p = 0; p < 100; ++p) {
    std::vector<P> piece;
    int chain = p % 10, along = p / 10;
    // Stepping by 19 for 20 points makes neighbours share an end: piece 0 ends at (190, 1), where
    // piece 10 starts. The ten chains lie 1,000 apart in y, far beyond the tolerance of 7.
    for (int i = 0; i < 20; ++i) piece.push_back({(along * 19 + i) * 10, chain * 1000 + (along * 19 + i) % 3});
    pieces.push_back(piece);
  }
  geometry::VectorUnitor unitor;
  unitor.tolerance = 7;
  for (auto _ : state) {
    // The unitor is reused, so it has to be emptied before the same 100 pieces go in again; adding
    // them is timed along with uniting.
    unitor.reset(true);
    for (const auto& piece : pieces) unitor.addPolyline(piece.data(), static_cast<std::uint32_t>(piece.size()));
    unitor.unite();
    benchmark::DoNotOptimize(unitor.polylineCount());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Unite)->Unit(benchmark::kMicrosecond);

}  // namespace
