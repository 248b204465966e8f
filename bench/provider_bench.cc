// The routing provider: routes corner to corner of a grid through the whole
// provider (key conversion, seeds, two-level search, items), its per-edge
// length and time, and the routing core's route through three points
// beside the two searches it makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/Route.h"
#include "routing/RoutingProvider.h"
#include "routing/RtgCore.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

// A folder under the temporary folder, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/ambrel-provider-bench-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr uint32_t kParcelEdges = 60000;  // gridgen.py's parcel size

// A rows x rows grid (no access-only roads, nothing closed both ways) as
// one map "germany_ta" with its atlas document, opened once per size.
struct Grid {
  std::unique_ptr<AtlasTree> atlas;
  routing::RoutingProvider provider;
  int rows;

  explicit Grid(int size) : rows(size) {
    static ScratchFolder scratch;
    std::string base = scratch.path() + "/grid" + std::to_string(rows);
    std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows " +
                          std::to_string(rows) + " --cols " + std::to_string(rows) +
                          " --no-access --no-closed --min-class 1 --maps 1 --names germany_ta --routing-table > " +
                          base + ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py --atlas " +
                          base + ".json " + base;
    if (std::system(command.c_str()) != 0) std::abort();
    atlas = std::make_unique<AtlasTree>(platform::utf8ToUtf16(base + "/atlas.xml"));
    atlas->setSelectionById(u"allmaps", 1);
    atlas->selectAll(AtlasSheet::kOn);
    if (!provider.open(*atlas)) std::abort();
  }

  static Grid& of(int rows) {
    static std::map<int, std::unique_ptr<Grid>> grids;
    auto& grid = grids[rows];
    if (!grid) grid = std::make_unique<Grid>(rows);
    return *grid;
  }

  static MapEdgeKey key(uint32_t edge) {
    return MapEdgeKey{20, uint16_t(edge / kParcelEdges), uint16_t(edge % kParcelEdges), 0};
  }
  // The first edge leaves one corner; the last row's last horizontal edge
  // ends at the other.
  MapEdgeKey first() const { return key(0); }
  MapEdgeKey last() const { return key(uint32_t(rows * (rows - 1) - 1)); }
};

// Arguments: rows, route type.
void BM_ProviderCornerToCorner(benchmark::State& state) {
  Grid& grid = Grid::of(int(state.range(0)));
  grid.provider.setRouteType(int32_t(state.range(1)), 0);
  // Warm: the graph's pages are read before timing.
  auto items = grid.provider.computeRoute(grid.first(), 0.0, true, grid.last(), 1.0);
  if (!items || items->empty()) std::abort();
  for (auto _ : state) {
    items = grid.provider.computeRoute(grid.first(), 0.0, true, grid.last(), 1.0);
    benchmark::DoNotOptimize(items->size());
  }
  state.counters["items"] = double(items->size());
}
BENCHMARK(BM_ProviderCornerToCorner)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({700, 0})
    ->Args({700, 1})
    ->Unit(benchmark::kMillisecond);

// Per-edge length and time over every edge of the 300 x 300 grid in turn.
void BM_ProviderEdgeLengthAndTime(benchmark::State& state) {
  Grid& grid = Grid::of(300);
  const uint32_t edges = uint32_t(2 * 300 * 299);
  uint32_t edge = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    MapEdgeKey key = Grid::key(edge);
    sum += state.range(0) == 0 ? grid.provider.edgeLength(key) : grid.provider.edgeTime(0, key);
    edge = edge + 1 == edges ? 0 : edge + 1;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ProviderEdgeLengthAndTime)->Arg(0)->Arg(1);

// The routing core over the 300 x 300 grid, routing through a corner, the
// middle row's middle and the far corner. The routing-point profile is left
// out (no init): the route's point copies are plain objects, and the
// provider is opened directly.
struct CoreOverGrid {
  kanagom::tube tube;
  kanagom::wholeSimple whole;
  std::unique_ptr<rtg::RtgCore> core;
  std::vector<kanagom::usrObject> points;
  std::vector<MapEdgeKey> keys;

  CoreOverGrid() {
    Grid& grid = Grid::of(300);
    tube.registerEffector(&whole);
    core = std::make_unique<rtg::RtgCore>(tube, *grid.atlas);
    if (!core->provider()->open(*grid.atlas)) std::abort();
    const uint32_t horizontal = 299;
    for (uint32_t edge : {0u, 150 * horizontal + horizontal / 2, 300 * horizontal - 1}) {
      keys.push_back(Grid::key(edge));
      kanagom::usrObject point;
      point.attrOrCreate("nearest_edge_map_id").setUint(keys.back().mapId);
      point.attrOrCreate("nearest_edge_parcell_id").setUint(keys.back().parcel);
      point.attrOrCreate("nearest_edge_edge_id").setUint(keys.back().edge);
      point.attrOrCreate("ratio_part1_to_whole").setDouble(0.5);
      points.push_back(point);
    }
  }
  static CoreOverGrid& shared() {
    static CoreOverGrid core;
    return core;
  }
};

// Goal: at most 10 % above BM_ProviderTwoLegs, the two searches it makes.
void BM_RtgCoreThreePoints(benchmark::State& state) {
  CoreOverGrid& g = CoreOverGrid::shared();
  for (auto _ : state) {
    uint32_t id = g.core->computeRoute(g.points, 0, 0, rtg::RtgCore::kNoHeading);
    if (id == 0) std::abort();
    g.core->removeRoute(id);
  }
}
BENCHMARK(BM_RtgCoreThreePoints)->Unit(benchmark::kMillisecond);

void BM_ProviderTwoLegs(benchmark::State& state) {
  CoreOverGrid& g = CoreOverGrid::shared();
  routing::ARouting& provider = *g.core->provider();
  for (auto _ : state) {
    for (size_t leg = 1; leg < g.keys.size(); ++leg) {
      provider.setRouteType(0, 0);
      auto items = provider.computeRoute(g.keys[leg - 1], 0.5, true, g.keys[leg], 0.5);
      if (!items || items->empty()) std::abort();
      benchmark::DoNotOptimize(items->size());
    }
  }
}
BENCHMARK(BM_ProviderTwoLegs)->Unit(benchmark::kMillisecond);

}  // namespace
