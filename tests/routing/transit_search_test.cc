// The two-level search on grids with a transit overlay: when the transit
// graph is left alone, a transit route when the local search is too small,
// and the plain search when both sides reach the same transit edge; totals
// against the scipy reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "routing/BasicToTransitPacked.h"
#include "routing/BinGraph2.h"
#include "routing/DualMegaRouting.h"
#include "routing/atlas_fixture.h"

namespace {

// A rows x cols grid (100 m cells, no access-only roads, no closed edges)
// with a transit network on every k-th line, as one map with both graphs.
struct OverlayGrid {
  int rows;
  int cols;
  std::unique_ptr<MemPool2> pool = std::make_unique<MemPool2>(1 << 20, 4);
  std::unique_ptr<MultiGraphData> basic;
  std::unique_ptr<MultiGraphData> transit;
  BasicToTransitPacked tables{0};
  std::string json;

  OverlayGrid(const testsupport::TempDir& dir, int rows, int cols, int k)
      : rows(rows), cols(cols), json(dir.file("grid.json")) {
    // The atlas description stays beside the folder as grid.json.
    std::string folder = dir.file("grid");
    atlas_fixture::writeGridAtlas(folder, "--rows " + std::to_string(rows) + " --cols " + std::to_string(cols) +
                                              " --overlay " + std::to_string(k) + " --no-access --no-closed --seed 5");
    basic = std::make_unique<MultiGraphData>(pool.get(), false);
    transit = std::make_unique<MultiGraphData>(pool.get(), false);
    basic->setGraphPath(0, atlas_fixture::wide(folder + "/m0/graph.bin"));
    transit->setGraphPath(0, atlas_fixture::wide(folder + "/m0/transit.bin"));
    EXPECT_TRUE(tables.load(0, atlas_fixture::wide(folder + "/m0/bas2tra.bin")));
  }
  // Both directions of the horizontal edge from (row, col) to (row, col + 1).
  std::vector<SearchSeed> seedsAt(int row, int col) const {
    uint32_t e = uint32_t(row * (cols - 1) + col);
    return {{2 * e, 0}, {2 * e + 1, 0}};
  }
  // ref_route.py's total of the cheapest path of `type` for a car.
  int64_t reference(uint32_t type, const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends) const {
    auto seeds = [](const std::vector<SearchSeed>& list) {
      std::string text;
      for (const SearchSeed& s : list) {
        text += (text.empty() ? "" : ",") + std::to_string(s.node) + ":" + std::to_string(s.cost);
      }
      return text;
    };
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/ref_route.py") + " --grid " +
        testsupport::shellQuote(json) + " " + std::to_string(type) + " 0 " + seeds(starts) + " " + seeds(ends));
    EXPECT_EQ(r.exitCode, 0);
    return std::stoll(r.output);
  }
};

// Consecutive nodes are forward neighbours, from a start seed to an end seed.
void expectBasicPath(MultiGraphData& graph, uint32_t type, const std::vector<SearchSeed>& starts,
                     const std::vector<SearchSeed>& ends, const std::vector<uint32_t>& path) {
  ASSERT_FALSE(path.empty());
  auto isSeed = [](const std::vector<SearchSeed>& seeds, uint32_t node) {
    return std::any_of(seeds.begin(), seeds.end(), [node](const SearchSeed& s) { return s.node == node; });
  };
  EXPECT_TRUE(isSeed(starts, path.front()));
  EXPECT_TRUE(isSeed(ends, path.back()));
  BinGraph2 forward(&graph, int32_t(type), 0, 0);
  NodeList next;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    forward.neighbours(path[i], next);
    EXPECT_TRUE(std::find(next.nodes, next.nodes + next.count, path[i + 1]) != next.nodes + next.count)
        << "step " << i << ": " << path[i] << " -> " << path[i + 1];
  }
}

int64_t totalOf(MultiGraphData& graph, uint32_t type, const std::vector<uint32_t>& path) {
  int64_t total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += graph.cost(type, 0, path[i]);
  return total;
}

TEST(TransitSearchTest, PlainTypesAndNearEndsNeverOpenTheTransitGraph) {
  testsupport::TempDir dir;
  OverlayGrid grid(dir, 21, 121, 10);
  std::vector<uint32_t> result;
  DualMegaRouting fastest(grid.basic.get(), 0, 1, grid.transit.get(), &grid.tables, -1);
  EXPECT_TRUE(fastest.run(grid.seedsAt(3, 5), grid.seedsAt(3, 105), result));
  EXPECT_EQ(grid.transit->version(), -1);
  // Limits with a zero among them change nothing: the local search of
  // 266666 per side still reaches 5 km.
  const double limits[][3] = {{50000, 60, 10000}, {0, 60, 10000}, {2000, 0, 10000}, {2000, 60, 0}};
  for (const auto& limit : limits) {
    DualMegaRouting near(grid.basic.get(), 0, 4, grid.transit.get(), &grid.tables, -1);
    near.setSearchLimits(limit[0], limit[1], uint32_t(limit[2]));
    EXPECT_TRUE(near.run(grid.seedsAt(3, 5), grid.seedsAt(3, 55), result));
    EXPECT_EQ(grid.transit->version(), -1) << limit[0] << " " << limit[1] << " " << limit[2];
  }
}

TEST(TransitSearchTest, FarEndsRouteOverTheTransitNetwork) {
  testsupport::TempDir dir;
  OverlayGrid grid(dir, 21, 121, 10);
  std::vector<SearchSeed> starts = grid.seedsAt(3, 5);
  std::vector<SearchSeed> ends = grid.seedsAt(3, 105);

  std::vector<uint32_t> result;
  DualMegaRouting routing(grid.basic.get(), 0, 4, grid.transit.get(), &grid.tables, -1);
  routing.setSearchLimits(2000, 60, 10000);
  ASSERT_TRUE(routing.run(starts, ends, result));
  EXPECT_NE(grid.transit->version(), -1);
  expectBasicPath(*grid.basic, 1, starts, ends, result);
  EXPECT_GE(totalOf(*grid.basic, 1, result), grid.reference(1, starts, ends));
}

// Both ends on one run of the overlay, farther apart than the tiny local
// search reaches: the first repetition meets the same transit edge from both
// sides and the plain search runs on to the type-2 optimum.
TEST(TransitSearchTest, OneTransitEdgeFromBothSidesRunsThePlainSearch) {
  testsupport::TempDir dir;
  OverlayGrid grid(dir, 21, 41, 10);
  std::vector<SearchSeed> starts = grid.seedsAt(10, 11);
  std::vector<SearchSeed> ends = grid.seedsAt(10, 18);

  std::vector<uint32_t> result;
  DualMegaRouting routing(grid.basic.get(), 0, 5, grid.transit.get(), &grid.tables, -1);
  routing.setSearchLimits(100, 60, 10000);
  ASSERT_TRUE(routing.run(starts, ends, result));
  expectBasicPath(*grid.basic, 2, starts, ends, result);
  EXPECT_EQ(totalOf(*grid.basic, 2, result), grid.reference(2, starts, ends));
}

TEST(TransitSearchTest, TinyLimitsDoubleTheRadiusWithoutOverflow) {
  testsupport::TempDir dir;
  // The overlay lies 20 edges from both ends; one step per phase.
  OverlayGrid grid(dir, 41, 41, 40);
  std::vector<uint32_t> result;
  DualMegaRouting routing(grid.basic.get(), 0, 4, grid.transit.get(), &grid.tables, -1);
  routing.setSearchLimits(1, 60, 1);
  bool found = routing.run(grid.seedsAt(20, 19), grid.seedsAt(20, 20), result);
  EXPECT_EQ(found, !result.empty());
}

TEST(TransitSearchTest, FrontierThatNeverReachesTheNetworkFails) {
  testsupport::TempDir dir;
  // Two one-way chains apart from each other and from the one transit edge.
  atlas_fixture::writeAtlas(dir.file("a"), R"({"maps": [{"folder": "m0",
    "graph": {"version": 5, "edges": [
      {"from": 0, "to": 1, "length": 100, "attr": 6656}, {"from": 1, "to": 2, "length": 100, "attr": 6656},
      {"from": 10, "to": 11, "length": 100, "attr": 6656}, {"from": 11, "to": 12, "length": 100, "attr": 6656},
      {"from": 20, "to": 21, "length": 100, "attr": 67247616}]},
    "transit": {"version": 5, "edges": [{"from": 0, "to": 1, "length": 100, "attr": 67247616}]},
    "bas2tra": {"version": 3, "chains": [[8]]}}]})");
  MemPool2 pool(1 << 20, 4);
  MultiGraphData basic(&pool, false);
  MultiGraphData transit(&pool, false);
  basic.setGraphPath(0, atlas_fixture::wide(dir.file("a/m0/graph.bin")));
  transit.setGraphPath(0, atlas_fixture::wide(dir.file("a/m0/transit.bin")));
  BasicToTransitPacked tables(0);
  ASSERT_TRUE(tables.load(0, atlas_fixture::wide(dir.file("a/m0/bas2tra.bin"))));
  std::vector<uint32_t> result{99};
  DualMegaRouting routing(&basic, 0, 3, &transit, &tables, -1);
  EXPECT_FALSE(routing.run({{0, 0}}, {{6, 0}}, result));
  EXPECT_TRUE(result.empty());
}

}  // namespace
