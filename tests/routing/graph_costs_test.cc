// Passability, costs, speeds and the settings that shape them.
#include <gtest/gtest.h>

#include "routing/graph_fixture.h"

namespace {

using graph_fixture::describe;
using graph_fixture::edge;
using graph_fixture::OpenGraph;
using graph_fixture::speeds;
using graph_fixture::writeGraph;

// A graph of one edge per attribute word, each between junctions of its own,
// with the given speed table entries.
struct Edges {
  testsupport::TempDir dir;
  OpenGraph g;
  Edges(const std::vector<std::pair<unsigned, unsigned>>& lengthAndWord,
        const std::vector<std::pair<int, int>>& speedEntries, int version = 5)
      : g(write(dir, lengthAndWord, speedEntries, version)) {
    EXPECT_TRUE(g.opened);
  }
  static std::string write(const testsupport::TempDir& dir, const std::vector<std::pair<unsigned, unsigned>>& edges,
                           const std::vector<std::pair<int, int>>& speedEntries, int version) {
    std::vector<std::string> list;
    for (size_t e = 0; e < edges.size(); ++e) {
      list.push_back(edge(int(2 * e), int(2 * e + 1), edges[e].first, edges[e].second));
    }
    return writeGraph(dir, "g", describe(version, list, speeds(speedEntries)));
  }
};

TEST(GraphCostsTest, PassabilityByDirectionClosureAndTruckBits) {
  struct Case {
    unsigned word;
    uint32_t vehicle;
    bool forward;
    bool backward;
  };
  const Case cases[] = {
      {0x00000, 0, true, false},       {0x10000, 0, false, true},      {0x20000, 0, true, true},
      {0x30000, 0, false, false},      {0x120000, 0, false, false},    {0x1020000, 0, false, false},
      {0x8020000, 1, false, true},     {0x18020000, 1, false, false},  {0x10020000, 1, true, false},
      {0x18020000, 0, true, true},     {0x18020000, 2, true, true},    {0x8000000, 1, false, false},
  };
  std::vector<std::pair<unsigned, unsigned>> edges;
  for (const Case& c : cases) edges.push_back({100, c.word});
  Edges graph(edges, {});
  for (size_t e = 0; e < std::size(cases); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(graph.g.graph.passable(cases[e].vehicle, uint32_t(2 * e)), cases[e].forward);
    EXPECT_EQ(graph.g.graph.passable(cases[e].vehicle, uint32_t(2 * e + 1)), cases[e].backward);
  }
}

TEST(GraphCostsTest, CostByRouteType) {
  // Edge 0: speed index 0x12 at 50 km/h, extra-urban; edge 1: index 0x92
  // (urban) at 50 km/h; edge 2: a speed of 0 in the file.
  Edges graph({{1000, 0x1200 | 0x20000}, {1000, 0x9200 | 0x20000}, {1000, 0x0300}}, {{0x12, 50}, {0x92, 50}, {3, 0}});
  GraphData2& g = graph.g.graph;
  g.setConsumption(12.5, 8.1);
  const int32_t urbanCheap = static_cast<int32_t>(1000 * (12.5 / 8.1));
  struct Case {
    uint32_t type;
    uint32_t node;
    int32_t cost;
  };
  const Case cases[] = {
      {0, 0, 1000}, {3, 1, 1000}, {1, 0, 1277},         {4, 1, 1277}, {9, 0, 1277},
      {2, 0, 1000}, {5, 1, 1000}, {2, 2, urbanCheap},   {5, 3, urbanCheap},
      {1, 4, (16384 * 1000) >> 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.cost(c.type, 0, c.node), c.cost) << "type " << c.type << " node " << c.node;
  }
  EXPECT_EQ(g.speed(0, 4), 1);

  // An override of another speed index leaves the time alone (the index is
  // the record's) but its urban bit changes the cheapest cost; restoring
  // brings back the file's word.
  g.overrideAttributes(0, 0x9700 | 0x20000);
  EXPECT_EQ(g.attributes(1), 0x9700u | 0x20000u);
  EXPECT_EQ(g.cost(1, 0, 0), 1277);
  EXPECT_EQ(g.cost(2, 0, 0), urbanCheap);
  g.overrideAttributes(1, AbstractGraphQuery::kFileAttributes);
  EXPECT_EQ(g.attributes(0), 0x1200u | 0x20000u);
  EXPECT_EQ(g.cost(2, 0, 0), 1000);
  g.overrideAttributes(0, 0x80000000);
  EXPECT_EQ(g.topBit(1), 1u);
  EXPECT_EQ(g.topBit(2), 0u);

  g.setConsumption(0.005, 8.1);
  EXPECT_EQ(g.cost(2, 0, 2), 1000);
  g.setConsumption(12.5, 0);
  EXPECT_EQ(g.cost(2, 0, 2), 1000);
}

TEST(GraphCostsTest, SpeedsClassSpeedsAndPreferences) {
  // Indexes: 0x12 class 2 category 2; 0x94 class 2 category 4 urban; 0x49
  // class 9; 0x1A class 3; 0x13 class 2 category 3 at 110 km/h.
  Edges graph({{256, 0x1200}, {256, 0x9400}, {256, 0x4900}, {256, 0x1A00}, {256, 0x1300}},
              {{0x12, 70}, {0x94, 70}, {0x49, 200}, {0x1A, 64}, {0x13, 110}});
  GraphData2& g = graph.g.graph;
  auto time = [&g](uint32_t node) { return g.cost(1, 0, node); };  // = time factor for 256 dm
  EXPECT_EQ(g.speed(0, 8), 110);
  EXPECT_EQ(g.speed(1, 8), 80);
  EXPECT_EQ(g.speed(2, 8), 5);
  EXPECT_EQ(g.speed(1, 0), 70);

  g.setClassSpeeds(2, 90, 50, true);
  EXPECT_EQ(g.speed(0, 0), 55);
  EXPECT_EQ(g.speed(0, 2), 50);
  EXPECT_EQ(g.speed(0, 8), 65);
  EXPECT_EQ(time(0), 16384 / 55);
  EXPECT_EQ(g.speed(0, 6), 64);  // another class is untouched
  g.setClassSpeeds(2, 90, 50, false);
  EXPECT_EQ(g.speed(0, 0), 90);
  EXPECT_EQ(g.speed(0, 2), 50);
  g.setClassSpeeds(9, 250, 250, true);
  EXPECT_EQ(g.speed(0, 4), 130);
  g.setClassSpeeds(9, 256, 0, false);  // taken as 8-bit values: 0 becomes 1
  EXPECT_EQ(g.speed(0, 4), 1);
  EXPECT_EQ(time(4), 16384);

  g.setPreference(3, 4);  // acts as 2
  EXPECT_EQ(time(6), (16384 / 64) / 2);
  g.setPreference(3, 0);  // acts as 0.01
  EXPECT_EQ(time(6), static_cast<int32_t>((16384 / 64) / 0.01));
  g.setPreference(3, 1.5);  // from the restored factor, not the preferred one
  EXPECT_EQ(time(6), static_cast<int32_t>((16384 / 64) / 1.5));
  g.setClassSpeeds(9, 255, 255, false);
  g.setPreference(9, 2);
  g.setPreference(9, 2);
  EXPECT_EQ(time(4), (16384 / 255) / 2);
  g.resetSpeeds();
  EXPECT_EQ(time(6), 16384 / 64);
  EXPECT_EQ(time(4), 16384 / 255);
  EXPECT_EQ(g.speed(0, 6), 64);
}

TEST(GraphCostsTest, MemoryUsageCountsTablesAndTurnPairs) {
  testsupport::TempDir dir;
  std::vector<std::string> edges = {edge(0, 1, 10, 0x20000), edge(1, 2, 10, 0x20000)};
  OpenGraph none(writeGraph(dir, "a", describe(5, edges)));
  OpenGraph three(writeGraph(dir, "b", describe(5, edges, "\"allowed\": [[0, 2], [1, 3]], \"forbidden\": [[2, 0]]")));
  EXPECT_EQ(three.graph.memoryUsage() - none.graph.memoryUsage(), 24);
  EXPECT_GE(none.graph.memoryUsage(), 2048);
  none.graph.overrideAttributes(0, 5);
  EXPECT_EQ(three.graph.memoryUsage() - none.graph.memoryUsage(), 24);
}

}  // namespace
