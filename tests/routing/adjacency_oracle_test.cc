// The search adjacency against adjacency.py, the rules read a second time
// from the atlas descriptions, on random multi-map graphs.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "routing/BinGraph2.h"
#include "routing/PedestrianMode.h"
#include "routing/atlas_fixture.h"
#include "routing/graph_fixture.h"

namespace {

// The space goes before each node but the first, so an empty list gives empty text and leaves no
// stray blank to upset the exact line comparison.
std::string joined(const NodeList& list) {
  std::string text;
  for (uint32_t i = 0; i < list.count; ++i) text += (i ? " " : "") + std::to_string(list.nodes[i]);
  return text;
}

// The line adjacency.py prints for one node and option row.
std::string line(MultiGraphData& graph, int type, int vehicle, int mode, int access, uint32_t mask, uint32_t node) {
  NodeList forward;
  NodeList backward;
  // The pedestrian graphs take nothing but the graph, so here type, mode, access and mask reach
  // the printed prefix but not the neighbour lists.
  if (vehicle == 2) {
    PedestrianMode::Forward(&graph).neighbours(node, forward);
    PedestrianMode::Backward(&graph).neighbours(node, backward);
  } else {
    BinGraph2 f(&graph, type, vehicle, mode);
    BinGraph2Inverse b(&graph, type, vehicle, mode);
    for (VehicleAdjacency* adjacency : {static_cast<VehicleAdjacency*>(&f), static_cast<VehicleAdjacency*>(&b)}) {
      adjacency->setProhibitedMask(mask);
      adjacency->setAccessFlag(access != 0);
    }
    f.neighbours(node, forward);
    b.neighbours(node, backward);
  }
  // Four signed and two unsigned 32-bit numbers take at most 64 characters, the separators 7 and
  // the terminator 1, so 72 of the 96 bytes suffice.
  char head[96];
  std::snprintf(head, sizeof head, "%d %d %d %d %u %u: ", type, vehicle, mode, access, mask, node);
  return head + joined(forward) + " | " + joined(backward);
}

TEST(AdjacencyOracleTest, NeighboursMatchTheReferenceOnRandomAtlases) {
  testsupport::TempDir dir;
  constexpr int kAtlases = 200;
  ASSERT_TRUE(graph_fixture::generate("random_atlases.py", dir.path(), kAtlases, 52));
  size_t compared = 0;
  size_t bordered = 0;
  for (int i = 0; i < kAtlases; ++i) {
    std::string folder = dir.file("a" + std::to_string(i));
    atlas_fixture::AtlasGraph atlas(folder, 3);
    std::istringstream expected(testsupport::readFile(folder + ".adj"));
    for (std::string want; std::getline(expected, want);) {
      int type, vehicle, mode, access;
      uint32_t mask, node;
      // Only the six option fields are parsed; the comparison below then covers the whole line,
      // prefix and both lists, so the order of neighbours counts too.
      ASSERT_EQ(std::sscanf(want.c_str(), "%d %d %d %d %u %u:", &type, &vehicle, &mode, &access, &mask, &node), 6);
      ASSERT_EQ(line(*atlas.graph, type, vehicle, mode, access, mask, node), want) << folder;
      ++compared;
      bordered += (atlas.graph->attributes(node) & edge_attr::kBound) != 0;
    }
  }
  // With empty reference files the inner loop would compare nothing and still pass, so these
  // floors demand real coverage, including lines whose node carries kBound.
  EXPECT_GT(compared, 100000u);
  EXPECT_GT(bordered, 100u);
}

}  // namespace
