// Successors follow the junction rings: compared with the writer's own model
// of the rings on random graphs.
#include <gtest/gtest.h>

#include <cctype>

#include "routing/graph_fixture.h"

namespace {

using graph_fixture::describe;
using graph_fixture::edge;
using graph_fixture::listOf;
using graph_fixture::OpenGraph;
using graph_fixture::writeGraph;

// Parses a JSON list of lists of non-negative integers.
std::vector<std::vector<uint32_t>> parseLists(const std::string& text) {
  // Each inner list must keep its place, since its index is the node number. The outer bracket
  // adds no list and an empty pair adds an empty one, so "[[],[3]]" gives {} at 0 and {3} at 1.
  std::vector<std::vector<uint32_t>> lists;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '[') {
      if (++depth == 2) lists.emplace_back();
    } else if (c == ']') {
      --depth;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      uint64_t value = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
      // The digit loop stops one past the number. Without this step back, the loop's own ++i would
      // skip a closing bracket and the depth would go wrong.
      --i;
      lists.back().push_back(static_cast<uint32_t>(value));
    }
  }
  return lists;
}

TEST(GraphRingsTest, SuccessorsMatchTheWritersRingModel) {
  testsupport::TempDir dir;
  constexpr int kGraphs = 200;
  ASSERT_TRUE(graph_fixture::generate("random_graphs.py", dir.path(), kGraphs, 51));
  size_t deadEnds = 0;
  for (int i = 0; i < kGraphs; ++i) {
    std::string path = dir.file("g" + std::to_string(i) + ".bin");
    std::vector<std::vector<uint32_t>> model = parseLists(testsupport::readFile(path + ".successors.json"));
    OpenGraph g(path);
    ASSERT_TRUE(g.opened) << path;
    ASSERT_EQ(model.size(), 2 * g.graph.edgeCount()) << path;
    NodeList list;
    // The same list is reused for each node, so entries left over from the previous call would
    // also fail the comparison.
    for (uint32_t node = 0; node < model.size(); ++node) {
      g.graph.successors(node, list);
      ASSERT_EQ(listOf(list), model[node]) << path << " node " << node;
      deadEnds += model[node].empty();
    }
  }
  // Without a node that has no successors, the random graphs would leave the dead-end case
  // untested.
  EXPECT_GT(deadEnds, 0u);
}

TEST(GraphRingsTest, DeadEndAndSelfLoop) {
  testsupport::TempDir dir;
  // Junction 0 is a dead end; edge 2 is a loop at junction 2.
  OpenGraph g(writeGraph(dir, "g", describe(7, {edge(0, 1, 10, 0x20000), edge(1, 2, 10, 0x20000), edge(2, 2, 10, 0x20000)})));
  ASSERT_TRUE(g.opened);
  NodeList list;
  // Edge e gives node 2e along the edge and 2e + 1 against it. Node 1 therefore arrives at
  // junction 0, where nothing continues.
  g.graph.successors(1, list);
  EXPECT_EQ(list.count, 0u);
  g.graph.successors(0, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{2}));
  g.graph.successors(2, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{4, 5}));
  // Going round the loop again (4) is allowed, but turning back on it (5) is not.
  g.graph.successors(4, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{3, 4}));
}

}  // namespace
