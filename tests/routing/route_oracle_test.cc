// The bidirectional search against ref_route.py (networkx over the same
// atlas descriptions) on random graphs of one to three maps.
#include <gtest/gtest.h>

#include <sstream>

#include "routing/BinGraph2.h"
#include "routing/DualRouting.h"
#include "routing/PackedRepository.h"
#include "routing/atlas_fixture.h"
#include "routing/graph_fixture.h"

namespace {

struct RouteCase {
  uint32_t type = 0;
  uint32_t vehicle = 0;
  uint32_t mask = 0;
  double urban = 0;
  double extra = 0;
  std::vector<SearchSeed> starts;
  std::vector<SearchSeed> ends;
};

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
  graph.setConsumption(c.urban, c.extra);
  BinGraph2 forward(&graph, int32_t(c.type), int32_t(c.vehicle), 0);
  BinGraph2Inverse backward(&graph, int32_t(c.type), int32_t(c.vehicle), 0);
  forward.setProhibitedMask(c.mask);
  backward.setProhibitedMask(c.mask);
  PackedRepository::BackwardGraph forwardIndex(&graph);
  PackedRepository::ForwardGraph backwardIndex(&graph);
  PackedRepository forwardStore(&forwardIndex);
  PackedRepository backwardStore(&backwardIndex);
  FastPriorityQueue forwardQueue;
  FastPriorityQueue backwardQueue;
  DualRouting routing(&forward, &forwardStore, &forwardQueue, &backward, &backwardStore, &backwardQueue, 0,
                      DualRouting::kNoStepLimit);
  std::vector<uint32_t> path;
  if (!routing.run(c.starts, c.ends, path)) return path.empty() ? "no path" : "false with a path";
  int64_t startCost = seedCost(c.starts, path.front());
  int64_t endCost = seedCost(c.ends, path.back());
  if (startCost == INT64_MAX || endCost == INT64_MAX) return "a path not from a start to an end";
  std::string text = "path";
  int64_t total = startCost + endCost;
  for (size_t i = 0; i < path.size(); ++i) {
    text += " " + std::to_string(path[i]);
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
      if (want.find("not unique") != std::string::npos) continue;
      const std::string unique = " | unique";
      if (want.size() > unique.size() && want.compare(want.size() - unique.size(), unique.size(), unique) == 0) {
        want.resize(want.size() - unique.size());
      }
      EXPECT_EQ(searched(*atlas.graph, parseCase(line)), want) << folder << ": " << line;
      ++compared;
      unreachable += want == "no path";
    }
  }
  EXPECT_GT(compared, 400);
  EXPECT_GT(unreachable, 10);
  EXPECT_GT(compared - unreachable, 200);
}

}  // namespace
