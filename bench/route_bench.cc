// Route records and positions: a cached record lookup (goal: at least 10 M
// calls/s), moving a position 5 km along a 2,000-item route (goal: at
// most 20 µs) and the turn picture of a manoeuvre (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bare_core.h"
#include "foundation/geometry/vector.h"
#include "routing/Route.h"
#include "routing/RouteGeometry.h"
#include "routing/RoutePointInfo.h"
#include "routing/RoutePosition.h"
#include "userobjects/object.h"

namespace {

using benchsupport::BareCore;

constexpr uint32_t kItems = 2000;

// One leg of 2,000 items of 10 to 40 m (50 km in all).
std::unique_ptr<rtg::Route> longRoute(BareCore& core) {
  auto route = std::make_unique<rtg::Route>(core, std::vector<kanagom::usrObject>(), 1, 0, 0xFFFFFFFF);
  auto items = std::make_unique<std::vector<RouteItem>>();
  for (uint32_t i = 0; i < kItems; ++i) {
    uint32_t length = 10 + (i * 7) % 31;
    items->push_back(RouteItem{20, static_cast<uint16_t>(i >> 10), static_cast<uint16_t>(i & 1023), 0, length,
                               length * 100});
  }
  route->appendLeg(std::make_unique<rtg::Leg>(*route, 0, std::move(items)));
  return route;
}

void BM_PointInfoHit(benchmark::State& state) {
  BareCore core;
  std::unique_ptr<rtg::Route> route = longRoute(core);
  for (uint32_t i = 0; i < kItems; ++i) route->pointInfo(0, i);
  uint32_t item = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(route->pointInfo(0, item));
    item = (item + 1) & 1023;
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointInfoHit);

void BM_AdvancedBy5km(benchmark::State& state) {
  BareCore core;
  std::unique_ptr<rtg::Route> route = longRoute(core);
  rtg::RoutePosition start(route.get(), 0, 0, 5);
  for (auto _ : state) benchmark::DoNotOptimize(start.advancedBy(5000));
}
BENCHMARK(BM_AdvancedBy5km);

// The turn picture at a manoeuvre in the middle of 200 items of 100 m, as
// a grid route has them (two points each, turning every fifth item); goal:
// at most 1 ms.
void BM_RouteGeometryCompute(benchmark::State& state) {
  BareCore core;
  rtg::Route route(core, {}, 0, 0, 0xFFFFFFFF);
  auto items = std::make_unique<std::vector<RouteItem>>();
  const int step = 5000;  // ms of arc, about 100 m north or 60 m east
  std::vector<RoutePointInfo> records;
  TmPoint<int> at{10 * 3600000, 50 * 3600000};
  for (uint16_t i = 0; i < 200; ++i) {
    RouteItem item{20, 0, i, 0, 100, 10000};
    items->push_back(item);
    RoutePointInfo record(item);
    TmPoint<int> next = i % 10 < 5 ? TmPoint<int>{at.x, at.y + step} : TmPoint<int>{at.x + step, at.y};
    geometry::Vector points;
    points.append(at);
    points.append(next);
    at = next;
    record.appendGeometry(points);
    record.setManeuver(i % 5 == 4 ? ManoeuvreRecord{2, 3, 0, 255} : ManoeuvreRecord{1, 0, 0, 0});
    records.push_back(record);
  }
  route.appendLeg(std::make_unique<rtg::Leg>(route, 0, std::move(items)));
  for (uint32_t i = 0; i < records.size(); ++i) route.storePoint(0, i, records[i], true);
  for (auto _ : state) {
    geometry::Vector picture = RouteGeometry::compute(route, 170, 0, 99);
    benchmark::DoNotOptimize(picture.count());
  }
}
BENCHMARK(BM_RouteGeometryCompute)->Unit(benchmark::kMicrosecond);

}  // namespace
