// The manoeuvre of every item of a 1,000-item route over a road grid
// (goal: at most 50 ms for the whole route), each asked once, in order, as
// guidance asks them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/vector.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/ARtgCore.h"
#include "routing/NavigationData.h"
#include "routing/Route.h"
#include "routing/RoutingProvider.h"
#include "userobjects/object.h"

namespace {

constexpr int kSize = 40;          // junctions per row and column
constexpr uint32_t kItems = 1000;  // items of the route
constexpr uint32_t kParcelEdges = 60000;  // gridgen.py's parcel size
// Edges are numbered with the horizontal ones first, row by row, then the vertical ones. There are
// 40 * 39 = 1,560 of each, so edge 1,560 is the first vertical one; edgePoints and snake both rely
// on this.
constexpr uint32_t kHorizontal = kSize * (kSize - 1);

// The grid's junction (row, column) as gridgen.py places it: 100 m apart
// near 10 E, 50 N.
TmPoint<int> junction(int row, int column) {
  // Coordinates are milliseconds of arc, 648,000,000 to half a turn. 100 m north is about 3,232.5
  // of them; the step east is divided by the cosine of 50 degrees, as meridians lie closer there,
  // and comes to about 5,029.
  const double masPerRadian = 648000000 / std::numbers::pi;
  const double stepLat = 100.0 / 6380935.276 * masPerRadian;
  const double stepLon = stepLat / std::cos(50 * 3600000 / masPerRadian);
  return {int(std::lround(36000000 + column * stepLon)), int(std::lround(180000000 + row * stepLat))};
}

// Splits a grid-wide edge number into a parcel and an edge within it, which edgePoints joins
// again. With 3,120 edges in this grid the parcel stays 0.
MapEdgeKey keyOf(uint32_t edge, uint8_t direction) {
  return MapEdgeKey{20, uint16_t(edge / kParcelEdges), uint16_t(edge % kParcelEdges), direction};
}

// A gridgen.py grid of two-way roads as the map "germany_ta", with a core
// that answers the edges' polylines from the grid's layout.
class GridCore : public rtg::ARtgCore {
 public:
  GridCore() {
    char folder[] = "/tmp/ambrel_manoeuvre_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    const std::string base = folder_ + "/grid";
    // The generator gets the same kSize as edgePoints uses, so the files and the computed
    // polylines describe one grid. If gridgen.py fails, && skips mkgraph.py and the check below
    // sees the failure.
    const std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows " +
                                std::to_string(kSize) + " --cols " + std::to_string(kSize) +
                                " --two-way --maps 1 --names germany_ta --routing-table > " + base +
                                ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py --atlas " +
                                base + ".json " + base;
    if (std::system(command.c_str()) != 0) std::abort();
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(base + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    if (!provider_.open(*atlas_)) std::abort();
    navigation_ = std::make_unique<NavigationData>(*atlas_, &provider_);
    // Registered last, once the members that the overrides hand out exist.
    rtg::setCurrentCore(this);
  }
  ~GridCore() override {
    rtg::setCurrentCore(nullptr);
    std::filesystem::remove_all(folder_);
  }

  routing::ARouting* provider() override { return &provider_; }
  NavigationData* navigationData() override { return navigation_.get(); }
  kanagom::AHighlightsProfile* highlights() override { return nullptr; }
  const AtlasComposer* atlas() override { return atlas_.get(); }
  kanagom::profile* pointProfile() override { return nullptr; }
  kanagom::tube* pointTube() override { return nullptr; }
  std::string pointTypeValues() override { return "departure,waypoint,destination,home,invalid"; }
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& points) override {
    const uint32_t edge = key.parcel * kParcelEdges + key.edge;
    int row;
    int column;
    TmPoint<int> ends[2];
    // Edge 41 is row 41 / 39 = 1, column 41 % 39 = 2: junction (1, 2) to (1, 3). Edge 1,600 is 40
    // past the horizontal ones, so it climbs from (1, 0) to (2, 0).
    if (edge < kHorizontal) {
      row = int(edge / (kSize - 1));
      column = int(edge % (kSize - 1));
      ends[0] = junction(row, column);
      ends[1] = junction(row, column + 1);
    } else {
      row = int((edge - kHorizontal) / kSize);
      column = int((edge - kHorizontal) % kSize);
      ends[0] = junction(row, column);
      ends[1] = junction(row + 1, column);
    }
    if (key.direction != 0) std::swap(ends[0], ends[1]);
    points.assign(geometry::Vector(std::vector<TmPoint<int>>(ends, ends + 2)));
    return true;
  }
  bool edgeDescription(const MapEdgeKey&, rtg::EdgeTexts&) override { return false; }
  bool removeRoute(uint32_t) override { return false; }

  // A snake through the grid: east along row 0, up, west along row 1, up,
  // and so on, its first kItems edges.
  std::vector<RouteItem> snake() {
    std::vector<RouteItem> items;
    // Each pass adds 39 edges along the row and one up, so 25 rows give the 1,000 items. If kItems
    // were not a multiple of 40, the last row would overshoot and the resize would cut it.
    for (int row = 0; row + 1 < kSize && items.size() < kItems; ++row) {
      const bool east = row % 2 == 0;
      for (int step = 0; step < kSize - 1; ++step) {
        // An edge bears its western junction's column, so a westward row runs from column 38 down
        // to 0, in direction 1.
        const int column = east ? step : kSize - 2 - step;
        items.push_back(item(keyOf(uint32_t(row * (kSize - 1) + column), east ? 0 : 1)));
      }
      const int up = east ? kSize - 1 : 0;
      items.push_back(item(keyOf(kHorizontal + uint32_t(row * kSize + up), 0)));
    }
    items.resize(kItems);
    return items;
  }

 private:
  RouteItem item(const MapEdgeKey& key) {
    const uint32_t metres = provider_.edgeLength(key);
    return RouteItem{key.mapId, key.parcel, key.edge, key.direction, metres, metres * 100};
  }

  std::string folder_;
  // Members are destroyed in reverse order: navigation_ goes before the provider_ and atlas_ it
  // was built on, and provider_ before atlas_.
  std::unique_ptr<AtlasTree> atlas_;
  routing::RoutingProvider provider_;
  std::unique_ptr<NavigationData> navigation_;
};

void manoeuvresOfARoute(benchmark::State& state) {
  // Static because the library may call this function several times to settle the iteration count,
  // while the grid needs generating only once.
  static GridCore core;
  const std::vector<RouteItem> items = core.snake();
  uint32_t turns = 0;
  for (auto _ : state) {
    // A new route each iteration, so that no manoeuvre is carried over from the last one; building
    // it and copying the items are timed too.
    rtg::Route route(core, {}, 1, 0, 10);
    route.appendLeg(std::make_unique<rtg::Leg>(route, 0, std::make_unique<std::vector<RouteItem>>(items)));
    for (uint32_t i = 0; i < kItems; ++i) {
      RoutePointInfo* record = route.pointInfo(0, i);
      if (!record->ensureManeuver(route, 0, i)) std::abort();
      turns += record->maneuver.kind == 2 ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(turns);
  state.counters["items"] = kItems;
}
BENCHMARK(manoeuvresOfARoute)->Unit(benchmark::kMillisecond);

}  // namespace
