// The bidirectional search against ref_route.py (networkx over the same
// atlas descriptions) on random graphs of one to three maps.
#include <gtest/gtest.h>

#include <sstream>

#include "routing/BinGraph2.h"
#include "routing/DualMegaRouting.h"
#include "routing/DualRouting.h"
#include "routing/DualSearchStores.h"
#include "routing/PackedRepository.h"
#include "routing/atlas_fixture.h"
#include "routing/graph_fixture.h"

namespace {

// One line of a .cases file: five numbers, then the start seeds and the end seeds, the three parts
// separated by bars.
struct RouteCase {
  uint32_t type = 0;
  uint32_t vehicle = 0;
  uint32_t mask = 0;
  double urban = 0;
  double extra = 0;
  std::vector<SearchSeed> starts;
  std::vector<SearchSeed> ends;
};

// Reads blank-separated node:cost words: "12:30 13:0" gives node 12 at cost 30 and node 13 at cost
// 0. Empty text gives no seeds; a word without a number makes stoul or stoi throw.
std::vector<SearchSeed> parseSeeds(const std::string& text) {
  std::vector<SearchSeed> seeds;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    size_t colon = word.find(':');
    seeds.push_back({static_cast<uint32_t>(std::stoul(word.substr(0, colon))), std::stoi(word.substr(colon + 1))});
  }
  return seeds;
}

RouteCase parseCase(const std::string& line) {
  RouteCase c;
  size_t bar1 = line.find('|');
  size_t bar2 = line.find('|', bar1 + 1);
  std::istringstream head(line.substr(0, bar1));
  head >> c.type >> c.vehicle >> c.mask >> c.urban >> c.extra;
  c.starts = parseSeeds(line.substr(bar1 + 1, bar2 - bar1 - 1));
  c.ends = parseSeeds(line.substr(bar2 + 1));
  return c;
}

// A node may be listed more than once, in which case the cheapest entry counts: 4:10 4:6 gives 6
// for node 4. INT64_MAX means that the node is not a seed.
int64_t seedCost(const std::vector<SearchSeed>& seeds, uint32_t node) {
  int64_t best = INT64_MAX;
  for (const SearchSeed& seed : seeds) {
    if (seed.node == node) best = std::min<int64_t>(best, seed.cost);
  }
  return best;
}

// What the search answers, in the reference's form (without the
// uniqueness word).
std::string searched(MultiGraphData& graph, const RouteCase& c) {
  // Changes the graph itself, which all cases of an atlas share, so it has to be set again for
  // each case before searching.
  graph.setConsumption(c.urban, c.extra);
  BinGraph2 forward(&graph, int32_t(c.type), int32_t(c.vehicle), 0);
  BinGraph2Inverse backward(&graph, int32_t(c.type), int32_t(c.vehicle), 0);
  // Both directions need the same mask, or one half of the search could use edges that the other
  // half avoids.
  forward.setProhibitedMask(c.mask);
  backward.setProhibitedMask(c.mask);
  DualSearchStores stores(&graph);
  DualRouting routing(&forward, &stores.forwardStore, &stores.forwardQueue, &backward, &stores.backwardStore,
                      &stores.backwardQueue, 0, DualRouting::kNoStepLimit);
  std::vector<uint32_t> path;
  // A false result must come with an empty path. The odd texts here and below match no reference
  // line, so such a fault appears in the failed comparison.
  if (!routing.run(c.starts, c.ends, path)) return path.empty() ? "no path" : "false with a path";
  int64_t startCost = seedCost(c.starts, path.front());
  int64_t endCost = seedCost(c.ends, path.back());
  if (startCost == INT64_MAX || endCost == INT64_MAX) return "a path not from a start to an end";
  std::string text = "path";
  int64_t total = startCost + endCost;
  for (size_t i = 0; i < path.size(); ++i) {
    text += " " + std::to_string(path[i]);
    // The first node is not charged, since its seed cost stands for it. For path 4 7 9 with seed
    // costs 10 and 5 and node costs 20 for 7 and 30 for 9, the total is 65.
    if (i > 0) total += graph.cost(c.type, c.vehicle, path[i]);
  }
  return text + " | " + std::to_string(total);
}

TEST(RouteOracleTest, SearchFindsTheReferencesCheapestPath) {
  testsupport::TempDir dir;
  constexpr int kAtlases = 200;
  ASSERT_TRUE(graph_fixture::generate("random_routes.py", dir.path(), kAtlases, 53));
  int compared = 0;
  int unreachable = 0;
  for (int i = 0; i < kAtlases; ++i) {
    std::string folder = dir.file("r" + std::to_string(i));
    atlas_fixture::AtlasGraph atlas(folder, 3);
    std::istringstream cases(testsupport::readFile(folder + ".cases"));
    std::istringstream expected(testsupport::readFile(folder + ".expected"));
    std::string line;
    std::string want;
    while (std::getline(cases, line) && std::getline(expected, want)) {
      // With several equally cheap paths the search may rightly choose another one than the
      // reference, so such cases are left out.
      if (want.find("not unique") != std::string::npos) continue;
      const std::string unique = " | unique";
      // The suffix has 9 characters and "no path" has 7; the size test keeps the subtraction from
      // wrapping around. "path 4 7 9 | 65 | unique" becomes "path 4 7 9 | 65".
      if (want.size() > unique.size() && want.compare(want.size() - unique.size(), unique.size(), unique) == 0) {
        want.resize(want.size() - unique.size());
      }
      EXPECT_EQ(searched(*atlas.graph, parseCase(line)), want) << folder << ": " << line;
      ++compared;
      unreachable += want == "no path";
    }
  }
  // Missing or short case files would end the loop early without an error; these floors make sure
  // that enough reachable and unreachable cases were really compared.
  EXPECT_GT(compared, 400);
  EXPECT_GT(unreachable, 10);
  EXPECT_GT(compared - unreachable, 200);
}

// Corner to corner of a 300 x 300 grid (no access-only roads, no closed
// edges, every function class at least 1): the totals against scipy, and
// the whole two-level search against the plain one.
TEST(RouteOracleTest, BigGridCornerToCorner) {
  testsupport::TempDir dir;
  const int rows = 300;
  std::string folder = dir.file("grid");
  std::string json = folder + ".json";  // the description gridgen.py printed
  atlas_fixture::writeGridAtlas(folder, "--rows 300 --cols 300 --maps 1 --no-access --no-closed --min-class 1 --seed 7");
  // Edge k has the nodes 2k and 2k + 1. A row of 300 has 299 horizontal edges, so the last one is
  // 300 * 299 - 1 = 89699 and its nodes are 179398 and 179399.
  const uint32_t last = 2 * uint32_t(rows * (rows - 1) - 1);  // the last row's last horizontal edge
  RouteCase c;
  c.starts = {{0, 0}, {1, 0}};
  c.ends = {{last, 0}, {last + 1, 0}};
  testsupport::CommandResult reference = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/ref_route.py") + " --grid " +
      testsupport::shellQuote(json) + " 0,1 0 0:0,1:0 " + std::to_string(last) + ":0," + std::to_string(last + 1) + ":0");
  ASSERT_EQ(reference.exitCode, 0);
  std::istringstream distances(reference.output);
  atlas_fixture::AtlasGraph atlas(folder, 1);
  std::string plainType0;
  // The types must run in the order of the "0,1" given to the reference, because its output is
  // read one line per type.
  for (uint32_t type : {0u, 1u}) {
    SCOPED_TRACE(type);
    std::string distance;
    std::getline(distances, distance);
    c.type = type;
    std::string got = searched(*atlas.graph, c);
    ASSERT_NE(got.find(" | "), std::string::npos) << got;
    // Compares the total alone, so an equally cheap path through other nodes passes: "path 0 6 |
    // 42" leaves "42".
    EXPECT_EQ(got.substr(got.rfind(" | ") + 3), distance);
    if (type == 0) plainType0 = got.substr(0, got.rfind(" | "));
  }
  std::vector<uint32_t> path;
  // Runs on the same graph, with the consumption values the last plain search set. The node
  // sequence must equal the plain path of type 0, not merely cost the same.
  DualMegaRouting mega(atlas.graph.get(), 0, 0, nullptr, nullptr, -1);
  ASSERT_TRUE(mega.run(c.starts, c.ends, path));
  std::string megaText = "path";
  for (uint32_t node : path) megaText += " " + std::to_string(node);
  EXPECT_EQ(megaText, plainType0);
}

}  // namespace
