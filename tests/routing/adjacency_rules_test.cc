// The rules of the search adjacency, one small graph per case: node 0 (edge
// 0 from junction 0) arrives at junction 1, where edges 1, 2 and 3 leave as
// nodes 2, 4 and 6 (so the predecessors of node 2 are 5, 7 and 0).
#include <gtest/gtest.h>

#include "routing/BinGraph2.h"
#include "routing/PackedRepository.h"
#include "routing/PedestrianMode.h"
#include "routing/graph_fixture.h"

namespace {

using graph_fixture::describe;
using graph_fixture::edge;
using graph_fixture::listOf;
using graph_fixture::OpenGraph;
using graph_fixture::writeGraph;

// Edge words as the cases build them: 0x10000 and 0x20000 select the direction, and neither bit
// means forward only. An edge without kBoth is therefore one-way, as the bare cls(7) in two of the
// cases shows.
constexpr unsigned kBoth = 0x20000;
constexpr unsigned kForwardOnly = 0x00000;
constexpr unsigned kBackwardOnly = 0x10000;
constexpr unsigned kClosed = 0x100000;
constexpr unsigned kTransit = 0x4000000;
constexpr unsigned kTurns = 0x80000000;
// Puts the class at bit 11, so cls(3) is 0x1800 and cls(7) is 0x3800. In the cases class 7 is the
// access-only one and class 0 is the one pedestrians may not use.
unsigned cls(unsigned c) { return c << 11; }

struct Case {
  const char* name;
  std::vector<unsigned> words;  // edges 0..3
  // Raw text handed to describe(); each pair is from-node, to-node, both in travel direction. When
  // empty, it also tells expectPlacesOfTheIndex that the junction has no turn lists.
  std::string more;             // turn lists
  int routeType = 1;
  // 0 is a car, 1 a truck and 2 a pedestrian; 2 goes to PedestrianMode, which receives none of
  // routeType, mode, mask or access.
  int vehicle = 0;
  int mode = 0;
  bool access = false;
  uint32_t mask = 0;
  uint32_t node = 0;
  bool backward = false;
  // Compared as a vector, so the order matters: vehicles list the last edge of the ring first, as
  // in 6, 4, 2, while the forward pedestrian cases give 2, 4, 6.
  std::vector<uint32_t> expected;
};

std::vector<uint32_t> neighboursOf(GraphData2& graph, const Case& c) {
  NodeList out;
  if (c.vehicle == 2) {
    if (c.backward) {
      PedestrianMode::Backward(&graph).neighbours(c.node, out);
    } else {
      PedestrianMode::Forward(&graph).neighbours(c.node, out);
    }
    return listOf(out);
  }
  BinGraph2 forward(&graph, c.routeType, c.vehicle, c.mode);
  BinGraph2Inverse backward(&graph, c.routeType, c.vehicle, c.mode);
  // The cast gives both arms the type VehicleAdjacency&, so the reference binds to one of the two
  // local objects and the settings below reach the object that is queried.
  VehicleAdjacency& adjacency = c.backward ? static_cast<VehicleAdjacency&>(backward) : forward;
  adjacency.setProhibitedMask(c.mask);
  adjacency.setAccessFlag(c.access);
  adjacency.neighbours(c.node, out);
  return listOf(out);
}

// An expansion's places are where the index of the store its neighbours go
// to finds the expanded node: among each neighbour's predecessors (forward)
// or successors (backward), before any filter. They are known on a junction
// without turn lists off the transit route types.
void expectPlacesOfTheIndex(GraphData2& graph, const Case& c) {
  BinGraph2 forward(&graph, c.routeType, c.vehicle, c.mode);
  BinGraph2Inverse backward(&graph, c.routeType, c.vehicle, c.mode);
  PackedRepository::BackwardGraph forwardStoreIndex(&graph);
  PackedRepository::ForwardGraph backwardStoreIndex(&graph);
  VehicleAdjacency& adjacency = c.backward ? static_cast<VehicleAdjacency&>(backward) : forward;
  PackedRepository::AGraphIndex& index =
      c.backward ? static_cast<PackedRepository::AGraphIndex&>(backwardStoreIndex) : forwardStoreIndex;
  adjacency.setProhibitedMask(c.mask);
  adjacency.setAccessFlag(c.access);
  NodeList out;
  int32_t costs[NodeList::kCapacity];
  uint8_t places[NodeList::kCapacity];
  // Costs and places run parallel to out.nodes, entry i belonging to neighbour i, so both arrays
  // need the list's full capacity. The costs are not checked here.
  adjacency.expand(c.node, out, costs, places);
  for (uint32_t i = 0; i < out.count; ++i) {
    // Zero means that the place is unknown, which is accepted only with turn lists or from route
    // type 3 up; a nonzero place must match the index in every case.
    if (c.more.empty() && c.routeType < 3) {
      EXPECT_NE(places[i], 0u) << out.nodes[i];
    }
    if (places[i] != 0) {
      EXPECT_EQ(places[i], index.position(out.nodes[i], c.node, 255)) << out.nodes[i];
    }
  }
}

TEST(AdjacencyRulesTest, EachRuleOnItsOwnJunction) {
  const unsigned b3 = kBoth | cls(3);
  // Edge e gives node 2e along its direction and 2e + 1 against it. In the truck predecessor case,
  // node 1 leaves junction 1 over edge 0, so its candidates are 7, 5 and 3: bit 0x10000000 on edge
  // 2 closes node 5, while 0x8000000 on edge 3 closes node 6 and leaves 7, giving {7, 3}. Turn
  // lists differ by direction: forward, a successor must pass both lists; backward, predecessor 0
  // stays although [0, 2] is forbidden, because its allowed list names node 2.
  const std::vector<Case> cases = {
      {"forward survivors in reverse ring order", {b3, b3, b3, b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"predecessors in reverse ring order", {b3, b3, b3, b3}, "", 1, 0, 0, false, 0, 2, true, {0, 7, 5}},
      {"one-way against the node, usable the other way", {kBackwardOnly | cls(3), b3, b3, b3}, "", 1, 0, 0, false, 0, 0, false, {}},
      {"one-way successor dropped", {b3, kBackwardOnly | cls(3), kForwardOnly | cls(3), b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4}},
      {"closed both ways: leaves onto usable edges, access-only ones too",
       {kClosed | cls(3), kClosed | cls(3), cls(7), b3}, "", 1, 0, 0, false, 0x1, 0, false, {6, 4}},
      {"closed both ways: usable predecessors only",
       {kClosed | cls(3), kClosed | cls(3), b3, b3}, "", 1, 0, 0, false, 0, 2, true, {7, 5}},
      {"closed both ways with the access flag: no access-only edge",
       {kClosed | cls(3), b3, cls(7), b3}, "", 1, 0, 0, true, 0, 0, false, {6, 2}},
      {"access-only onto access-only and normal", {kBoth | cls(7), kBoth | cls(7), b3, b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"normal never onto access-only", {b3, kBoth | cls(7), b3, b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4}},
      {"access flag: access-only node has none", {kBoth | cls(7), b3, b3, b3}, "", 1, 0, 0, true, 0, 0, false, {}},
      {"access flag: never entered", {b3, kBoth | cls(7), b3, b3}, "", 1, 0, 0, true, 0, 0, false, {6, 4}},
      {"mode 1: no access rule", {b3, kBoth | cls(7), b3, b3}, "", 1, 0, 1, true, 0, 0, false, {6, 4, 2}},
      {"mode 1 on access-only with the flag", {kBoth | cls(7), b3, b3, b3}, "", 1, 0, 1, true, 0, 0, false, {6, 4, 2}},
      {"type 4 on transit keeps transit", {b3 | kTransit, b3 | kTransit, b3, b3 | kTransit}, "", 4, 0, 0, false, 0, 0, false, {6, 2}},
      {"type 4 off transit keeps all", {b3, b3 | kTransit, b3, b3}, "", 4, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"type 1 ignores the transit bit", {b3 | kTransit, b3 | kTransit, b3, b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"backward transit rule", {b3 | kTransit, b3 | kTransit, b3, b3}, "", 5, 0, 0, false, 0, 2, true, {0}},
      {"allowed list restricts beyond the forbidden one", {b3 | kTurns, b3, b3, b3},
       R"("allowed": [[0, 2]], "forbidden": [[0, 6]])", 1, 0, 0, false, 0, 0, false, {2}},
      {"forward applies both lists", {b3 | kTurns, b3, b3, b3},
       R"("allowed": [[0, 2], [0, 4]], "forbidden": [[0, 2]])", 1, 0, 0, false, 0, 0, false, {4}},
      {"turn lists need bit 31", {b3, b3, b3, b3}, R"("allowed": [[0, 2]])", 1, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"backward: allowed list of the predecessor decides",
       {b3, b3 | kTurns, b3, b3}, R"("allowed": [[0, 2]], "forbidden": [[0, 2]])", 1, 0, 0, false, 0, 2, true, {0, 7, 5}},
      {"backward: forbidden list of the predecessor", {b3, b3 | kTurns, b3, b3},
       R"("forbidden": [[0, 2], [5, 2]])", 1, 0, 0, false, 0, 2, true, {7}},
      {"prohibited successor dropped", {b3, b3 | 0x400000, b3, b3}, "", 1, 0, 0, false, 0x400000, 0, false, {6, 4}},
      {"prohibited edge: unusable both ways, escapes onto usable edges", {b3 | 0x800000, b3 | 0x800000, b3, b3}, "", 1, 0, 0, false, 0x800000, 0, false, {6, 4}},
      {"truck closed forward", {b3, b3 | 0x8000000, b3 | 0x10000000, b3}, "", 1, 1, 0, false, 0, 0, false, {6, 4}},
      {"truck bits per direction, predecessors", {b3, b3, b3 | 0x10000000, b3 | 0x8000000}, "", 1, 1, 0, false, 0, 1, true, {7, 3}},
      {"car ignores truck bits", {b3, b3 | 0x8000000, b3, b3}, "", 1, 0, 0, false, 0, 0, false, {6, 4, 2}},
      {"pedestrian on class 0", {kBoth | cls(0), b3, b3, b3}, "", 0, 2, 0, false, 0, 0, false, {}},
      {"pedestrian leaves class 0 out", {b3, kBoth | cls(0), b3, b3}, "", 0, 2, 0, false, 0, 0, false, {4, 6}},
      {"pedestrian: only class 0 ahead", {b3, kBoth | cls(0), kBoth | cls(0), kBoth | cls(0)}, "", 0, 2, 0, false, 0, 0, false, {}},
      {"pedestrian walks one-way backwards", {kBackwardOnly | cls(3) | kTurns, kClosed | cls(3), b3, b3},
       R"("allowed": [[0, 4]])", 0, 2, 0, false, 0, 0, false, {2, 4, 6}},
      {"pedestrian predecessors", {b3, b3, kBoth | cls(0), b3}, "", 0, 2, 0, false, 0, 2, true, {7, 0}},
  };
  testsupport::TempDir dir;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edge 0 joins junctions 0 and 1, and edge e joins junction 1 to 1 + e, which makes five
    // junctions. The lengths 100, 200, 300 and 400 all differ.
    std::vector<std::string> edges = {edge(0, 1, 100, c.words[0])};
    for (int e = 1; e < 4; ++e) edges.push_back(edge(1, 1 + e, 100 * (e + 1), c.words[e]));
    // The cases share one temporary directory, so the running index gives each graph a name of its
    // own.
    OpenGraph g(writeGraph(dir, "g" + std::to_string(index++), describe(5, edges, c.more)));
    ASSERT_TRUE(g.opened);
    EXPECT_EQ(neighboursOf(g.graph, c), c.expected);
    // The helper builds only the vehicle adjacencies, so a pedestrian case would be checked
    // against the wrong rules.
    if (c.vehicle != 2) expectPlacesOfTheIndex(g.graph, c);
  }
}

// The edge words are kBoth plus the speed index shifted left by eight: 0x20000 | 0x12 << 8 is
// 0x21200. Bits 11 and up then read as class 2 for both edges, so neither is access-only or closed
// to pedestrians.
TEST(AdjacencyRulesTest, StepCostsByDirection) {
  testsupport::TempDir dir;
  // Edge 0: 1000 dm at speed index 0x12 (50 km/h); edge 1: 2000 dm at 0x13 (100 km/h).
  OpenGraph g(writeGraph(dir, "g", describe(5, {edge(0, 1, 1000, 0x21200), edge(1, 2, 2000, 0x21300)},
                                            graph_fixture::speeds({{0x12, 50}, {0x13, 100}}))));
  ASSERT_TRUE(g.opened);
  BinGraph2 forward(&g.graph, 1, 0, 0);
  BinGraph2Inverse backward(&g.graph, 1, 0, 0);
  PedestrianMode::Forward walkForward(&g.graph);
  PedestrianMode::Backward walkBackward(&g.graph);
  // The cost is a factor for the speed times the length, shifted right by 8: 327000 >> 8 is 1277
  // and 326000 >> 8 is 1273. The two are close but distinct, so charging the wrong edge still
  // fails the test.
  const int32_t time0 = (327 * 1000) >> 8;
  const int32_t time1 = (163 * 2000) >> 8;
  // A forward step pays for the node it enters, the second argument. The backward search passes
  // the expanded node first and pays for that one, so the step from 0 to 2 costs the same in both
  // searches.
  EXPECT_EQ(forward.stepCost(0, 2), time1);
  EXPECT_EQ(backward.stepCost(2, 0), time1);
  // With the arguments swapped the charge moves to node 0, which shows that the backward cost
  // follows the first argument and not a fixed edge.
  EXPECT_EQ(backward.stepCost(0, 2), time0);
  // Walking costs the plain length of the same edge, 2000 dm, whatever its speed index, so
  // pedestrian and vehicle costs are in different units and cannot be compared.
  EXPECT_EQ(walkForward.stepCost(0, 2), 2000);
  EXPECT_EQ(walkBackward.stepCost(2, 0), 2000);
}

}  // namespace
