// Placing GPS fixes on a 2,000-item route: a vehicle driving along it,
// placed through the window ahead (goal: at most 0.5 ms per fix), and fixes
// jumping between both ends, each placed by the whole-route search (goal: at
// most 20 ms per fix).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bare_core.h"
#include "foundation/geometry/vector.h"
#include "gps_core/GpsFixRecord.h"
#include "routing/NavigationRoute.h"
#include "routing/Route.h"
#include "userobjects/object.h"

namespace {

constexpr uint32_t kItems = 2000;
constexpr int kStartX = 34200000;
constexpr int kStartY = 180000000;
// 25 m east near 50 degrees north, in milliseconds of arc.
constexpr int kItemWidth = 1257;

// A core whose edges are 25 m pieces of one road running east, each with a
// bend in its middle: edge i starts at kStartX + i x kItemWidth.
class RoadCore : public benchsupport::BareCore {
 public:
  RoadCore() { rtg::setCurrentCore(this); }
  ~RoadCore() override { rtg::setCurrentCore(nullptr); }
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& points) override {
    int x = kStartX + static_cast<int>(key.parcel * 1024 + key.edge) * kItemWidth;
    std::vector<TmPoint<int>> road{{x, kStartY}, {x + kItemWidth / 2, kStartY + 60}, {x + kItemWidth, kStartY}};
    geometry::Vector polyline(road);
    points.assign(polyline);
    return true;
  }
};

std::unique_ptr<rtg::Route> longRoute(RoadCore& core) {
  auto route = std::make_unique<rtg::Route>(core, std::vector<kanagom::usrObject>(), 1, 0, 0xFFFFFFFF);
  auto items = std::make_unique<std::vector<RouteItem>>();
  for (uint32_t i = 0; i < kItems; ++i) {
    items->push_back(RouteItem{20, static_cast<uint16_t>(i >> 10), static_cast<uint16_t>(i & 1023), 0, 25, 1000});
  }
  route->appendLeg(std::make_unique<rtg::Leg>(*route, 0, std::move(items)));
  return route;
}

// A fix 3 m north of the middle of item `item`, at 90 km/h, `second` seconds
// after noon.
GpsFixRecord fixAtItem(uint32_t item, uint32_t second) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = kStartX + static_cast<int>(item) * kItemWidth + kItemWidth / 2;
  fix.latitude = kStartY + 160;
  fix.speed = 90;
  fix.course = 90;
  second += 43200;
  fix.time = (second / 3600) << 16 | (second / 60 % 60) << 8 | second % 60;
  return fix;
}

void BM_SnapThroughTheWindow(benchmark::State& state) {
  RoadCore core;
  std::unique_ptr<rtg::Route> route = longRoute(core);
  auto navigation = std::make_unique<navigation::NavigationRoute>(route.get());
  navigation::SnappedRoutePosition out;
  // Warm the point cache, as a route being followed has it.
  for (uint32_t i = 0; i < kItems; ++i) route->pointInfo(0, i)->ensureGeometry();
  uint32_t item = 0;
  uint32_t misses = 0;
  for (auto _ : state) {
    if (!navigation->snapToRoute(fixAtItem(item, item), out)) ++misses;
    if (++item == kItems - 10) {
      state.PauseTiming();
      navigation = std::make_unique<navigation::NavigationRoute>(route.get());
      item = 0;
      state.ResumeTiming();
    }
  }
  state.counters["misses"] = misses;
}
BENCHMARK(BM_SnapThroughTheWindow)->Unit(benchmark::kMicrosecond);

void BM_SnapAlongTheWholeRoute(benchmark::State& state) {
  RoadCore core;
  std::unique_ptr<rtg::Route> route = longRoute(core);
  navigation::NavigationRoute navigation(route.get());
  navigation::SnappedRoutePosition out;
  for (uint32_t i = 0; i < kItems; ++i) route->pointInfo(0, i)->ensureGeometry();
  const GpsFixRecord ends[2] = {fixAtItem(10, 0), fixAtItem(kItems - 10, 1)};
  uint32_t turn = 0;
  uint32_t misses = 0;
  for (auto _ : state) {
    if (!navigation.snapToRoute(ends[turn], out)) ++misses;
    turn ^= 1;
  }
  state.counters["misses"] = misses;
}
BENCHMARK(BM_SnapAlongTheWholeRoute)->Unit(benchmark::kMillisecond);

}  // namespace
