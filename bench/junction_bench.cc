// Bearings and junction angles, the per-junction geometry of the manoeuvre
// analysis.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/geometry/polyline.h"
#include "routing/JunctionGeometry.h"
#include "routing_core/PolylineBearing.h"

namespace {

using P = TmPoint<int>;

// Ten points near 50 N, about 7 m apart, bending gently.
std::vector<P> road(int dx, int dy) {
  std::vector<P> points;
  P p{36000000, 180000000};
  for (int i = 0; i < 10; ++i) {
    points.push_back(p);
    p = {p.x + dx + 20 * i, p.y + dy};
  }
  return points;
}

void bearing25(benchmark::State& state) {
  std::vector<P> points = road(100, 150);
  geometry::VectorC view(points);
  for (auto _ : state) benchmark::DoNotOptimize(rtg::polylineBearing(view, 0, true, 25));
}
BENCHMARK(bearing25);

void angleOfTwoRoads(benchmark::State& state) {
  std::vector<P> incoming = road(-100, -150);
  incoming.assign(incoming.rbegin(), incoming.rend());
  std::vector<P> outgoing = road(300, 50);
  geometry::VectorC in(incoming);
  geometry::VectorC out(outgoing);
  for (auto _ : state) benchmark::DoNotOptimize(rtg::junctionAngle(in, out));
}
BENCHMARK(angleOfTwoRoads);

}  // namespace
