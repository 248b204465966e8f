// The vehicle adjacency expands a node of the graph over several maps
// straight from its map's junction list read in place, and any other node
// (turn lists, border, transit network) through the successor ring: both
// must give the same neighbours, costs and places. With the file calls
// replaced nothing is read in place, so every node takes the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "routing/BinGraph2.h"
#include "routing/atlas_fixture.h"

namespace {

using atlas_fixture::AtlasGraph;
using atlas_fixture::writeAtlas;

// Maps 0 and 2 hold the same roads with different words; hub junction 1
// with edges 1-3 leaving, a triangle 1-2-3, and edge 5 to a border point
// where map 0's edge 5 meets map 2's. Words: access-only (class 7),
// one-way, transit, prohibited (0x400000), truck closed, closed both ways
// (escape), urban (consumption cost), turn lists on map 2.
constexpr char kPathsAtlas[] = R"({
  "maps": [
    {"folder": "m0", "name": "germany_ta", "graph": {"version": 8, "edges": [
      {"from": 0, "to": 1, "length": 100, "attr": 137216},
      {"from": 1, "to": 2, "length": 210, "attr": 178176},
      {"from": 1, "to": 3, "length": 320, "attr": 67115008},
      {"from": 1, "to": 4, "length": 430, "attr": 138549248},
      {"from": 2, "to": 3, "length": 540, "attr": 1185792},
      {"from": 3, "to": 5, "length": 650, "attr": 67278848}]}},
    null,
    {"folder": "m2", "name": "france_ta", "graph": {"version": 8, "edges": [
      {"from": 5, "to": 1, "length": 110, "attr": 67278848},
      {"from": 1, "to": 2, "length": 220, "attr": 137216},
      {"from": 1, "to": 3, "length": 330, "attr": 178176},
      {"from": 1, "to": 4, "length": 440, "attr": 67180544},
      {"from": 2, "to": 3, "length": 550, "attr": 268605440},
      {"from": 3, "to": 4, "length": 660, "attr": 1185792}],
      "allowed": [[2, 8]], "forbidden": [[0, 4]], "turn_bits": true}}],
  "borders": [{"key": [7, 8, 9], "arrive": [[0, 5, 0], [2, 0, 1]]}],
  "binding_info": [["germany_ta", "france_ta"]]
})";

struct ExpansionOf {
  std::vector<uint32_t> nodes;
  std::vector<int32_t> costs;
  std::vector<uint32_t> places;
  bool operator==(const ExpansionOf&) const = default;
};

ExpansionOf expansionOf(VehicleAdjacency& adjacency, uint32_t node) {
  NodeList out;
  int32_t costs[NodeList::kCapacity];
  uint8_t places[NodeList::kCapacity];
  adjacency.expand(node, out, costs, places);
  ExpansionOf expansion;
  for (uint32_t i = 0; i < out.count; ++i) {
    expansion.nodes.push_back(out.nodes[i]);
    expansion.costs.push_back(costs[i]);
    expansion.places.push_back(places[i]);
  }
  return expansion;
}

TEST(ExpansionPathsTest, JunctionListsInPlaceExpandAsTheRing) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), kPathsAtlas);
  AtlasGraph atlas(dir.file("a"), 3);
  MultiGraphData& graph = *atlas.graph;
  graph.setConsumption(1.5, 1.0);
  struct Settings {
    int32_t routeType;
    int32_t vehicle;
    int32_t mode;
    bool access;
    uint32_t prohibited;
  };
  const Settings settings[] = {
      {0, 0, 0, false, 0},        {1, 0, 0, false, 0}, {2, 0, 0, false, 0},        {4, 0, 0, false, 0},
      {1, 1, 0, false, 0},        {1, 0, 0, true, 0},  {1, 0, 1, true, 0},         {1, 0, 0, false, 0x400000},
      {3, 1, 0, true, 0x400000},  {5, 0, 1, false, 0}, {4, 1, 0, true, 0x400000},
  };
  platform::FileCalls systemCalls;  // the system's calls, as replaced ones
  int expanded = 0;
  for (const Settings& s : settings) {
    for (uint32_t map : {0u, 2u}) {
      for (uint32_t local = 0; local < 12; ++local) {
        const uint32_t node = MultiGraphData::globalNode(map, local);
        SCOPED_TRACE(testing::Message() << "type " << s.routeType << " vehicle " << s.vehicle << " mode " << s.mode
                                        << " access " << s.access << " mask " << s.prohibited << " node " << map
                                        << "/" << local);
        BinGraph2 forward(&graph, s.routeType, s.vehicle, s.mode);
        BinGraph2Inverse backward(&graph, s.routeType, s.vehicle, s.mode);
        for (VehicleAdjacency* adjacency : {static_cast<VehicleAdjacency*>(&forward), static_cast<VehicleAdjacency*>(&backward)}) {
          adjacency->setAccessFlag(s.access);
          adjacency->setProhibitedMask(s.prohibited);
          const ExpansionOf inPlace = expansionOf(*adjacency, node);
          platform::setFileCalls(&systemCalls);
          const ExpansionOf throughRing = expansionOf(*adjacency, node);
          platform::setFileCalls(nullptr);
          EXPECT_EQ(inPlace, throughRing) << (adjacency == &forward ? "forward" : "backward");
          expanded += inPlace.nodes.empty() ? 0 : 1;
        }
      }
    }
  }
  // Most expansions have neighbours: the comparison is not between empty lists.
  EXPECT_GT(expanded, 300);
}

}  // namespace
