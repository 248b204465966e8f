// The graph over several maps: global nodes, border successors (immediate
// and delayed), settings replayed on graphs opened later, binding
// information, and the tables between keys, nodes and transit edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "routing/BasicToTransitPacked.h"
#include "routing/GraphData2.h"
#include "routing/RtgParcConvertor.h"
#include "routing/atlas_fixture.h"
#include "routing/graph_fixture.h"

namespace {

using atlas_fixture::AtlasGraph;
using atlas_fixture::wide;
using atlas_fixture::writeAtlas;
using graph_fixture::listOf;

// Shorthand for the node numbers used below. A map's part of the node space is 33554432 (2 to the
// 25th) wide, and within it edge e has node 2e for its forward direction and 2e + 1 for the
// reverse, so flipping the lowest bit turns an edge round.
uint32_t global(uint32_t map, uint32_t local) { return MultiGraphData::globalNode(map, local); }

std::vector<uint32_t> successorsOf(MultiGraphData& graph, uint32_t node) {
  NodeList list;
  graph.successors(node, list);
  return listOf(list);
}

// successorPosition() of each of the node's successors, and of each
// beyond a limit one short of it.
std::vector<uint32_t> positionsOf(MultiGraphData& graph, uint32_t node) {
  // Positions count from 1, and 0 means the successor was not found within the limit, the last
  // argument. A successor at position 3 is therefore found with limit 14 and missed with limit 2,
  // and the one at position 1 is missed with limit 0.
  std::vector<uint32_t> positions;
  for (uint32_t successor : successorsOf(graph, node)) {
    const uint32_t position = graph.successorPosition(node, successor, 14);
    positions.push_back(position);
    EXPECT_EQ(graph.successorPosition(node, successor, position - 1), 0u);
  }
  return positions;
}

TEST(MultiGraphTest, GlobalNodesSplitIntoMapAndLocalNode) {
  // The map index fills the bits from the 25th up, so map 3 starts at 100663296 and this node is
  // 100663315.
  uint32_t node = 3 * 33554432u + 19;
  EXPECT_EQ(MultiGraphData::mapIndexOf(node), 3u);
  EXPECT_EQ(MultiGraphData::localOf(node), 19u);
  EXPECT_EQ(global(3, 19), node);
}

TEST(MultiGraphTest, ParcelIndexTurnsKeysIntoNodes) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), R"({"maps": [{"folder": "m0", "parcels": [10, 20, 5]},
                                         {"folder": "m1", "parcels": [10, 20, 5]}],
                                "counts": {"m1/hydra_tab.bin": 4}})");
  // The parcels hold 10, 20 and 5 edges, numbered through from the first parcel, so they start at
  // edges 0, 10 and 30 and the map has 35 edges, or 70 nodes.
  RtgParcConvertor parcels;
  ASSERT_TRUE(parcels.load(20, wide(dir.file("a/m0/hydra_tab.bin"))));
  struct Case {
    MapEdgeKey key;
    int32_t node;
  };
  // Parcel 1, edge 4, backward is edge 10 + 4 = 14 and so node 2 * 14 + 1 = 29. A direction of 7
  // counts as backward, giving 2 * 34 + 1 = 69. The answer is -1 for another map's id, for edge 20
  // in a parcel of 20 edges and for a fourth parcel.
  const Case cases[] = {
      {{20, 1, 4, 1}, 29}, {{20, 0, 0, 0}, 0},   {{20, 2, 4, 7}, 69}, {{21, 1, 4, 1}, -1},
      {{20, 1, 20, 0}, -1}, {{20, 3, 0, 0}, -1}, {{20, 0, 9, 0}, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parcels.mapToGraph(c.key), c.node) << c.key.parcel << "/" << c.key.edge;
  }
  EXPECT_EQ(parcels.graphToMap(29), (MapEdgeKey{20, 1, 4, 1}));
  // The way back gives direction 1 and not the 7 that led to node 69, so a key with an unusual
  // direction does not survive the round trip.
  EXPECT_EQ(parcels.graphToMap(69), (MapEdgeKey{20, 2, 4, 1}));
  // Nodes end at 69, and the first one past them answers a default key.
  EXPECT_EQ(parcels.graphToMap(70), MapEdgeKey{});
  // The header of m1 claims four parcels where three are written, and the folder m2 does not
  // exist. Each attempt uses a new convertor, so nothing loaded earlier can influence the result.
  EXPECT_FALSE(RtgParcConvertor().load(20, wide(dir.file("a/m1/hydra_tab.bin"))));
  EXPECT_FALSE(RtgParcConvertor().load(20, wide(dir.file("a/m2/hydra_tab.bin"))));
  EXPECT_FALSE(RtgParcConvertor().load(20, wide(dir.file("a/m0/graph.bin"))));
}

// Maps 2 and 5 meet at border point K: map 2's edge 1 arrives there
// forward, its edge 3 backward, and map 5's edge 0 backward.
constexpr char kTwoMaps[] = R"({
  "maps": [null, null,
    {"folder": "m2", "name": "germany_ta", "graph": {"version": 5, "edges": [
      {"from": 0, "to": 1, "length": 10, "attr": 131072}, {"from": 1, "to": 2, "length": 10, "attr": 131072},
      {"from": 2, "to": 3, "length": 10, "attr": 131072}, {"from": 4, "to": 5, "length": 10, "attr": 131072}]}},
    null, null,
    {"folder": "m5", "name": "france_ta", "graph": {"version": 7, "edges": [
      {"from": 0, "to": 1, "length": 10, "attr": 131072}, {"from": 1, "to": 2, "length": 10, "attr": 131072}]}}],
  "borders": [{"key": [7, 8, 9], "arrive": [[2, 1, 0], [2, 3, 1], [5, 0, 1], [2, 3, 1]]},
              {"key": [7, 8, 10], "arrive": [[5, 1, 0]]}],
  "binding_info": [["germany_ta", "france_ta"], ["germany_ta", "spain_ta"]]
})";

// A border entry names an arriving edge, and the successor is that edge's opposite direction,
// leaving the point. At the first border point the arrivals are nodes 2 and 7 of map 2 and node 1
// of map 5, so the ways out are 3 and 6 of map 2 and 0 of map 5. The arrival written twice in the
// table must still give one successor.
TEST(MultiGraphTest, BorderSuccessorsFollowTheBindingTables) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), kTwoMaps);
  AtlasGraph atlas(dir.file("a"), 6);
  MultiGraphData& g = *atlas.graph;
  // Own successors first, then map 2's other arrival (edge 3 leaving) and
  // map 5's; never the node's own reverse, each once.
  EXPECT_EQ(successorsOf(g, global(2, 2)), (std::vector<uint32_t>{global(2, 4), global(2, 6), global(5, 0)}));
  // Map 5's edge 0 ends in a dead end of its own map: only the border.
  EXPECT_EQ(successorsOf(g, global(5, 1)), (std::vector<uint32_t>{global(2, 3), global(2, 6)}));
  // A border point only one node reaches adds nothing.
  EXPECT_EQ(successorsOf(g, global(5, 2)), std::vector<uint32_t>{});
  // Maps without a graph answer the neutral values.
  EXPECT_EQ(successorsOf(g, global(3, 0)), std::vector<uint32_t>{});
  // Neither a null entry in the map list nor an index past its end, such as 100 with six maps, may
  // be used to reach a graph. Both give zero, false or an empty list, so callers need no check of
  // their own.
  EXPECT_EQ(g.length(global(0, 0)), 0u);
  EXPECT_FALSE(g.passable(0, global(100, 0)));
  EXPECT_EQ(g.cost(1, 0, global(4, 0)), 0);
  EXPECT_EQ(g.attributes(global(2, 2)) & edge_attr::kBound, edge_attr::kBound);
  // Node 3 is edge 1 backward, and both directions share the edge's length.
  EXPECT_EQ(g.length(global(5, 3)), 10u);
}

// Checks that successorPosition() agrees with the order in which successors() lists the nodes,
// border nodes included, and that successorRing() counts only the nodes at the map's own junction.
TEST(MultiGraphTest, SuccessorsHaveTheirPlacesInTheListWithTheBorder) {
  // Map 2 as rings (version 5) and as stored junction lists (8), whose
  // graph finds positions in place.
  for (const char* version : {"5", "8"}) {
    SCOPED_TRACE(version);
    const std::string five = "\"version\": 5";
    std::string atlasText = kTwoMaps;
    // Only the first match is replaced, which is map 2's version. Map 5 keeps version 7 in both
    // rounds.
    atlasText.replace(atlasText.find(five), five.size(), std::string("\"version\": ") + version);
    testsupport::TempDir dir;
    writeAtlas(dir.file("a"), atlasText.c_str());
    AtlasGraph atlas(dir.file("a"), 6);
    MultiGraphData& g = *atlas.graph;
    EXPECT_EQ(positionsOf(g, global(2, 2)), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(positionsOf(g, global(5, 1)), (std::vector<uint32_t>{1, 2}));
    // The own successor leads the ring: the junction's count covers it
    // alone (the node's reverse and node 4), and the node's reverse has its
    // place among its successors.
    SuccessorRing ring;
    g.successorRing(0, 0, global(2, 2), ring);
    ASSERT_EQ(ring.junctionNodes, 2u);
    for (uint32_t i = 1; i < ring.junctionNodes; ++i) {
      // The ring starts with node 4, whose reverse, node 5, arrives at the same junction. From
      // there node 3 is the first successor, and the formula gives 2 - 1 = 1.
      EXPECT_EQ(g.successorPosition(ring.nodes.nodes[i - 1] ^ 1, global(2, 3), 14), ring.junctionNodes - i);
    }
    // Map 5's node 1 ends at a dead end, so only its own reverse is counted. The two border
    // successors found above do not add to the junction's count.
    g.successorRing(0, 0, global(5, 1), ring);
    EXPECT_EQ(ring.junctionNodes, 1u);
    // The ring still holds the previous answer here, so a map without a graph has to reset the
    // count to 0.
    g.successorRing(0, 0, global(3, 0), ring);
    EXPECT_EQ(ring.junctionNodes, 0u);
    // The node's reverse, and a node of a map without a graph.
    EXPECT_EQ(g.successorPosition(global(2, 2), global(2, 3), 14), 0u);
    EXPECT_EQ(g.successorPosition(global(3, 0), global(3, 2), 14), 0u);
  }
}

// With delayed loading, the border tables are read by the first successors() call that reaches a
// bound edge. The binding information tells which partner tables have to be loaded along with a
// map's own.
TEST(MultiGraphTest, DelayedBindingsLoadWhenABoundEdgeIsFirstReached) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), kTwoMaps);
  // One id per map index, with -1 where the atlas has no map: map 2 has id 20 and map 5 has id 30.
  atlas_fixture::IdList ids({-1, -1, 20, -1, -1, 30});
  struct Case {
    const char* name;
    bool removeBefore;  // map 5's table removed before the first call
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      // A partner's table that cannot load leaves the map not ready: no
      // border successors at all.
      {"removed before", true, {global(2, 4)}},
      {"removed after", false, {global(2, 4), global(2, 6), global(5, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case deleted map 5's table, so the atlas is written afresh for each case.
    writeAtlas(dir.file("a"), kTwoMaps);
    AtlasGraph atlas(dir.file("a"), 6, true);
    MultiGraphData& g = *atlas.graph;
    ASSERT_TRUE(g.loadBindingInfo(wide(dir.file("a/binding_info.bin")), ids));
    // The file has to go before the first query, since that query is what loads it. Map 2's own
    // table is still present, yet its successor node 6 is withheld too, because the partner's
    // table is missing.
    if (c.removeBefore) std::remove(dir.file("a/m5/maptie.bin").c_str());
    EXPECT_EQ(successorsOf(g, global(2, 2)), c.expected);
    // With the file gone, the second query can only repeat the full answer from what the first one
    // loaded. In the other case there is nothing left to delete and the failed result stays as it
    // was.
    std::remove(dir.file("a/m5/maptie.bin").c_str());
    EXPECT_EQ(successorsOf(g, global(2, 2)), c.expected);
  }

  // Without binding information map 5's table never loads with map 2's;
  // a map without a delayed path never becomes ready.
  writeAtlas(dir.file("a"), kTwoMaps);
  AtlasGraph alone(dir.file("a"), 6, true);
  // Node 6 comes from map 2's own table. Node 0 of map 5 is absent because nothing names map 5 as
  // a partner.
  EXPECT_EQ(successorsOf(*alone.graph, global(2, 2)), (std::vector<uint32_t>{global(2, 4), global(2, 6)}));
  // This graph gets a path for map 2's graph but none for its border table, so only the successor
  // inside the map is left. It borrows the pool of the atlas above, which must outlive it.
  MultiGraphData none(alone.pool.get(), true);
  none.setGraphPath(2, wide(dir.file("a/m2/graph.bin")));
  EXPECT_EQ(successorsOf(none, global(2, 2)), (std::vector<uint32_t>{global(2, 4)}));
}

// A pair naming spain_ta, which no map of this atlas carries, does not make the load fail. A file
// that is cut short, or whose count disagrees with its contents, does.
TEST(MultiGraphTest, BindingInformationKeepsPairsOfListedMaps) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), kTwoMaps);
  writeAtlas(dir.file("b"), R"({"maps": [], "binding_info": [["germany_ta", "france_ta"]], "truncate": {"binding_info.bin": 1}})");
  writeAtlas(dir.file("c"), R"({"maps": [], "binding_info": [["germany_ta", "france_ta"]], "counts": {"binding_info.bin": 2}})");
  // The count here is vastly larger than the single pair in the file, so it has to be refused
  // instead of being used as a size to read.
  writeAtlas(dir.file("d"), R"({"maps": [], "binding_info": [["germany_ta", "france_ta"]], "counts": {"binding_info.bin": 4000000000}})");
  atlas_fixture::IdList ids({20, 30});
  MemPool2 pool(16384, 1);
  MultiGraphData g(&pool, true);
  EXPECT_TRUE(g.loadBindingInfo(wide(dir.file("a/binding_info.bin")), ids));
  EXPECT_FALSE(g.loadBindingInfo(wide(dir.file("b/binding_info.bin")), ids));
  EXPECT_FALSE(g.loadBindingInfo(wide(dir.file("c/binding_info.bin")), ids));
  EXPECT_FALSE(g.loadBindingInfo(wide(dir.file("d/binding_info.bin")), ids));
  EXPECT_FALSE(g.loadBindingInfo(wide(dir.file("a/m2/graph.bin")), ids));
  // One unreadable file makes the whole call answer false, even though the first file in the list
  // is good.
  EXPECT_FALSE(g.loadBindingInfos({wide(dir.file("a/binding_info.bin")), wide(dir.file("nothing"))}, ids));
  // A missing file is reported when its path is set, also on a graph with delayed loading, and not
  // at the first query.
  EXPECT_FALSE(g.setBinding(0, wide(dir.file("nothing")), false));
  EXPECT_FALSE(g.setGraphPath(0, wide(dir.file("nothing"))));
}

// Settings have to reach graphs that are already open as well as those opened afterwards. Map 0
// opens before the reset and map 1 after it, so comparing their costs shows which settings were
// replayed. The speed index is the second byte of the attributes: 135680 is 0x21200 and 170496 is
// 0x29A00.
TEST(MultiGraphTest, SettingsReplayOnGraphsOpenedLater) {
  testsupport::TempDir dir;
  // Two maps of one edge: speed index 0x12 (class 2), 0x9A (class 3, urban).
  std::string map = R"({"version": 5, "edges": [{"from": 0, "to": 1, "length": 256, "attr": 135680},
                                                {"from": 1, "to": 2, "length": 256, "attr": 170496}]})";
  writeAtlas(dir.file("a"), R"({"maps": [{"folder": "m0", "graph": )" + map + R"(}, {"folder": "m1", "graph": )" + map + "}]}");
  AtlasGraph atlas(dir.file("a"), 2);
  MultiGraphData& g = *atlas.graph;
  // Nothing has been opened yet. A graph is opened by the first query about its map, and until
  // then the version is -1.
  EXPECT_EQ(g.version(), -1);
  g.setClassSpeeds(2, 64, 64, false);
  g.setPreference(2, 2);
  g.setConsumption(10, 5);
  // Map 0 opens now and gets all three.
  EXPECT_EQ(g.cost(1, 0, global(0, 0)), 128);
  EXPECT_EQ(g.cost(2, 0, global(0, 2)), 512);
  EXPECT_EQ(g.version(), 0);
  g.resetSpeeds();
  // The cost is back to 16384 / 64 without the halving, so the reset dropped the preference.
  EXPECT_EQ(g.cost(1, 0, global(0, 0)), 256);
  // Map 1 opens after the reset: class speeds, no preference, consumption.
  EXPECT_EQ(g.speed(0, global(1, 0)), 64);
  EXPECT_EQ(g.cost(1, 0, global(1, 0)), 256);
  // The same value as on map 0 before the reset, so the consumption setting outlives resetSpeeds()
  // and reaches a graph opened after it.
  EXPECT_EQ(g.cost(2, 0, global(1, 2)), 512);
  g.setPreference(3, 2);
  // Map 1 is already open, so the new preference takes effect at once. The node is urban class 3
  // at speed 50, and both divisions are whole-number ones: 16384 / 50 = 327, then 327 / 2 = 163.
  EXPECT_EQ(g.cost(1, 0, global(1, 2)), (16384 / 50) / 2);
}

// A kept expansion holds successors and costs worked out from the graph's current state, so every
// change listed here must empty the memo. Otherwise a later search would be given outdated costs
// or successors.
TEST(MultiGraphTest, KeptExpansionsAreForgottenWhenTheGraphChanges) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), kTwoMaps);
  AtlasGraph atlas(dir.file("a"), 6);
  MultiGraphData& g = *atlas.graph;
  atlas_fixture::IdList ids({-1, -1, 20, -1, -1, 30});
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"override", [&] { g.overrideAttributes(global(2, 2), AbstractGraphQuery::kFileAttributes); }},
      {"class speeds", [&] { g.setClassSpeeds(2, 64, 64, false); }},
      {"preference", [&] { g.setPreference(2, 2); }},
      {"speeds reset", [&] { g.resetSpeeds(); }},
      {"consumption", [&] { g.setConsumption(10, 5); }},
      {"records released", [&] { g.releaseRecords(); }},
      {"graph path", [&] { g.setGraphPath(2, wide(dir.file("a/m2/graph.bin"))); }},
      {"binding", [&] { g.setBinding(5, wide(dir.file("a/m5/maptie.bin")), true); }},
      {"binding information", [&] { g.loadBindingInfo(wide(dir.file("a/binding_info.bin")), ids); }},
  };
  // The pointer is fetched once and used again after each change, so emptying the memo must leave
  // its tables in place.
  ExpansionMemo::Table* table = g.expansions().table({.routeType = 1});
  NodeList list;
  list.append(global(2, 4));
  // The cost is made up and need not match the graph, since keep() and find() are called directly
  // and no search is run.
  const int32_t kept[NodeList::kCapacity] = {7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The memo keeps from the second search since it was cleared.
    g.expansions().beginSearch();
    g.expansions().beginSearch();
    table->keep(global(2, 2), list, kept);
    int32_t costs[NodeList::kCapacity];
    NodeList found;
    // Shows that the entry was really stored. Without this, the check after the change would also
    // pass for a memo that had kept nothing.
    ASSERT_TRUE(table->find(global(2, 2), found, costs));
    EXPECT_EQ(listOf(found), listOf(list));
    EXPECT_EQ(costs[0], 7);
    c.change();
    EXPECT_FALSE(table->find(global(2, 2), found, costs));
    EXPECT_EQ(g.expansions().bytes(), 0u);
  }
}

// One expansion (node 2 leads to node 4 at cost 7) kept in and looked up in
// a memo's table.
struct OneExpansion {
  OneExpansion() { list.append(4); }
  void keep(ExpansionMemo& memo) { memo.table({})->keep(2, list, costs); }
  // The lists are compared only after a hit, because find() fills the output on success. The costs
  // are not compared.
  bool kept(ExpansionMemo& memo) { return memo.table({})->find(2, out, found) && listOf(out) == listOf(list); }

  NodeList list;
  const int32_t costs[NodeList::kCapacity] = {7};
  int32_t found[NodeList::kCapacity];
  NodeList out;
};

// Two tables of one memo are filled with the same nodes under different keys. The nodes come in no
// particular order and with lists of one to four entries, so an entry stored at a wrong offset
// would show up as another node's successors or costs.
TEST(MultiGraphTest, AMemoKeepsEachExpansionsPlacesBesideItsCosts) {
  ExpansionMemo memo;
  memo.beginSearch();
  memo.beginSearch();
  ExpansionMemo::Table* expansions = memo.table({});
  ExpansionMemo::Table* index = memo.table({.index = true});
  // Nodes of one block and of another, kept with lists of different
  // lengths; node n's expansion lists n + 1 .. n + n % 4 + 1, at costs
  // 10 n + i and places i + 1 (none known for every fifth node).
  auto expansionOf = [](uint32_t node, NodeList& list, int32_t* costs, uint8_t* places) {
    list.clear();
    for (uint32_t i = 0; i <= node % 4; ++i) {
      list.append(node + 1 + i);
      costs[i] = static_cast<int32_t>(10 * node + i);
      places[i] = node % 5 == 0 ? 0 : static_cast<uint8_t>(i + 1);
    }
  };
  const uint32_t nodes[] = {3, 0, 7, 2, 5, 4096, 1, 9, 4099};
  for (uint32_t node : nodes) {
    NodeList list;
    int32_t costs[NodeList::kCapacity];
    uint8_t places[NodeList::kCapacity];
    expansionOf(node, list, costs, places);
    // Without places the table has to answer 0 for each successor, which is what the expected data
    // holds for nodes 0 and 5.
    expansions->keep(node, list, costs, node % 5 == 0 ? nullptr : places);
    index->keep(node, list, costs, places);
  }
  for (uint32_t node : nodes) {
    SCOPED_TRACE(node);
    NodeList expected;
    int32_t expectedCosts[NodeList::kCapacity];
    uint8_t expectedPlaces[NodeList::kCapacity];
    expansionOf(node, expected, expectedCosts, expectedPlaces);
    NodeList found;
    int32_t costs[NodeList::kCapacity];
    uint8_t places[NodeList::kCapacity];
    ASSERT_TRUE(expansions->find(node, found, costs, places));
    EXPECT_EQ(listOf(found), listOf(expected));
    for (uint32_t i = 0; i < found.count; ++i) {
      EXPECT_EQ(costs[i], expectedCosts[i]);
      EXPECT_EQ(places[i], expectedPlaces[i]);
    }
    // An index keeps neither costs nor places.
    ASSERT_TRUE(index->find(node, found, costs, places));
    EXPECT_EQ(listOf(found), listOf(expected));
    // The array still holds the places from the lookup in the other table, so find() has to write
    // the zeros itself for this to pass.
    for (uint32_t i = 0; i < found.count; ++i) EXPECT_EQ(places[i], 0);
  }
}

// A single search gains nothing from keeping expansions, so keep() is ignored during the first
// search. What the second one keeps stays available to the third. The second round shows that
// clear() also restarts the count.
TEST(MultiGraphTest, AMemoKeepsFromTheSecondSearchSinceItWasCleared) {
  OneExpansion expansion;
  ExpansionMemo memo;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    memo.beginSearch();
    expansion.keep(memo);
    EXPECT_FALSE(expansion.kept(memo));
    EXPECT_EQ(memo.bytes(), 0u);
    memo.beginSearch();
    expansion.keep(memo);
    memo.beginSearch();
    EXPECT_TRUE(expansion.kept(memo));
    memo.clear();
    EXPECT_FALSE(expansion.kept(memo));
  }
}

TEST(MultiGraphTest, AMemoPastItsBoundKeepsNothing) {
  OneExpansion expansion;
  ExpansionMemo roomy;
  // With a bound of one byte, even a single expansion is too much. The memo then holds no memory
  // at all, while the one with the default bound keeps the same entry.
  ExpansionMemo tight(1);
  for (ExpansionMemo* memo : {&roomy, &tight}) {
    memo->beginSearch();
    memo->beginSearch();
    expansion.keep(*memo);
  }
  EXPECT_TRUE(expansion.kept(roomy));
  EXPECT_FALSE(expansion.kept(tight));
  EXPECT_EQ(tight.bytes(), 0u);
}

// Map 0's graph has version 3, which is refused, and the map then answers as if it had no graph.
// The other map must remain usable.
TEST(MultiGraphTest, RefusedGraphLeavesItsMapWithoutAGraphForGood) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), R"({"maps": [{"folder": "m0", "graph": {"version": 3, "edges": [
      {"from": 0, "to": 1, "length": 10, "attr": 131072}]}},
    {"folder": "m1", "graph": {"version": 6, "extension": 9, "edges": [
      {"from": 0, "to": 1, "length": 10, "attr": 131072}]}}]})");
  AtlasGraph atlas(dir.file("a"), 2);
  MultiGraphData& g = *atlas.graph;
  EXPECT_EQ(g.length(global(0, 0)), 0u);
  EXPECT_EQ(g.graphFor(0), nullptr);
  EXPECT_EQ(g.version(), -1);
  EXPECT_EQ(g.length(global(1, 1)), 10u);
  // The answer is the graph's extension, not its file version 6, and it comes from map 1 because
  // map 0 has no graph to ask.
  EXPECT_EQ(g.version(), 9);
  // The total covers more than the one open graph, so it has to be strictly larger than that
  // graph's own usage.
  EXPECT_GT(g.memoryUsage(), atlas.graph->graphFor(1)->memoryUsage());
}

// The file stores turns between local nodes, such as 0 to 2. The lists must return them with the
// map index added, since callers work with global nodes.
TEST(MultiGraphTest, TurnListsCarryTheMapIndex) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), R"({"maps": [null, {"folder": "m1", "graph": {"version": 4, "edges": [
      {"from": 0, "to": 1, "length": 10, "attr": 131072}, {"from": 1, "to": 2, "length": 10, "attr": 131072}],
      "allowed": [[0, 2]], "forbidden": [[3, 1]]}}]})");
  AtlasGraph atlas(dir.file("a"), 2);
  NodeList list;
  atlas.graph->allowedTurns(global(1, 0), list);
  EXPECT_EQ(listOf(list), std::vector<uint32_t>{global(1, 2)});
  atlas.graph->forbiddenTurns(global(1, 3), list);
  EXPECT_EQ(listOf(list), std::vector<uint32_t>{global(1, 1)});
  // The list still holds the entry from the call before, so a map without a graph has to clear it
  // and not merely leave it alone.
  atlas.graph->allowedTurns(global(0, 0), list);
  EXPECT_EQ(list.count, 0u);
}

// The file stores each chain for the forward transit node only. The reverse is derived by walking
// the chain backwards and flipping each node's lowest bit: 10, 12, 14 becomes 15, 13, 11, and 20,
// 23 becomes 22, 21. Both versions must give the same answers, with or without a pool.
TEST(BasicToTransitTest, ChainsInBothDirectionsAndBothVersions) {
  testsupport::TempDir dir;
  // Transit edge 0: basic nodes 10, 12, 14; edge 1: 20, 23.
  writeAtlas(dir.file("a"), R"({"maps": [
      {"folder": "m0", "bas2tra": {"version": 2, "chains": [[10, 12, 14], [20, 23]]}},
      {"folder": "m1", "bas2tra": {"version": 3, "chains": [[10, 12, 14], [20, 23]]}}]})");
  MemPool2 pool(16384, 1);
  struct Case {
    const char* name;
    const char* file;
    bool paged;
  };
  const Case cases[] = {{"v2", "a/m0/bas2tra.bin", false}, {"v2 given a pool", "a/m0/bas2tra.bin", true},
                        {"v3", "a/m1/bas2tra.bin", false}, {"v3 paged", "a/m1/bas2tra.bin", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicToTransitPacked table(0);
    table.setPool(c.paged ? &pool : nullptr);
    ASSERT_TRUE(table.load(4, wide(dir.file(c.file))));
    EXPECT_EQ(table.transitToBasic(global(4, 1)), (std::vector<uint32_t>{global(4, 15), global(4, 13), global(4, 11)}));
    EXPECT_EQ(table.transitToBasic(global(4, 0)), (std::vector<uint32_t>{global(4, 10), global(4, 12), global(4, 14)}));
    EXPECT_EQ(table.transitToBasic(global(4, 3)), (std::vector<uint32_t>{global(4, 22), global(4, 21)}));
    EXPECT_EQ(table.basicToTransit(global(4, 12)), int32_t(global(4, 0)));
    // Node 13 is in no stored chain, but its opposite 12 belongs to transit node 0, so the answer
    // is the opposite transit node 1.
    EXPECT_EQ(table.basicToTransit(global(4, 13)), int32_t(global(4, 1)));
    EXPECT_EQ(table.basicToTransit(global(4, 22)), int32_t(global(4, 3)));
    // Node 16 is in no chain in either direction. The table was loaded for map 4, so nodes of map
    // 3 find nothing either, and transit node 4 lies past the two edges' nodes 0 to 3.
    EXPECT_EQ(table.basicToTransit(global(4, 16)), -1);
    EXPECT_EQ(table.basicToTransit(global(3, 12)), -1);
    EXPECT_TRUE(table.transitToBasic(global(3, 0)).empty());
    EXPECT_TRUE(table.transitToBasic(global(4, 4)).empty());
  }
}

TEST(BasicToTransitTest, MalformedTablesFailToLoad) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* table;
  };
  // Each record pairs a transit node with its chain. The nodes have to be even and follow each
  // other without gaps, so 6 is refused where 2 is due, although it is larger than 0. 33554432 is
  // the first value that no longer fits a local node.
  const Case cases[] = {
      {"out of order", R"({"version": 2, "records": [[0, [10]], [6, [12]]]})"},
      {"odd transit node", R"({"version": 2, "records": [[1, [10]]]})"},
      {"empty chain", R"({"version": 2, "records": [[0, []]]})"},
      {"first node past 25 bits", R"({"version": 2, "records": [[0, [33554432]]]})"},
      {"later node past 25 bits", R"({"version": 2, "records": [[0, [10, 33554432]]]})"},
      {"transit node past 25 bits", R"({"version": 2, "records": [[33554434, [10]]]})"},
      {"decreasing ends", R"({"version": 3, "ends": [3, 2], "values": [1, 2, 3]})"},
      {"version 4", R"({"version": 4, "records": [[0, [10]]]})"},
  };
  std::string maps;
  // Case i is written to folder m followed by i, and the loop below finds it by the same number.
  for (size_t i = 0; i < std::size(cases); ++i) {
    maps += std::string(i ? ", " : "") + R"({"folder": "m)" + std::to_string(i) + R"(", "bas2tra": )" + cases[i].table + "}";
  }
  writeAtlas(dir.file("a"), R"({"maps": [)" + maps + R"(,
      {"folder": "c2", "bas2tra": {"version": 2, "chains": [[10]]}},
      {"folder": "c3", "bas2tra": {"version": 3, "chains": [[10]]}},
      {"folder": "v3", "bas2tra": {"version": 3, "chains": [[10, 12]]}}],
    "counts": {"c2/bas2tra.bin": 2, "c3/bas2tra.bin": 2}, "truncate": {"v3/bas2tra.bin": 4}})");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    BasicToTransitPacked table(0);
    EXPECT_FALSE(table.load(0, wide(dir.file("a/m" + std::to_string(i) + "/bas2tra.bin"))));
    // Several of these tables hold a readable record for node 10 ahead of the bad value. A failed
    // load must not leave that part behind.
    EXPECT_EQ(table.basicToTransit(10), -1);
  }
  // The first two claim two chains where one is written, and the third is cut short, so counts and
  // contents disagree in both versions.
  for (const char* folder : {"c2", "c3", "v3"}) {
    SCOPED_TRACE(folder);
    BasicToTransitPacked table(0);
    EXPECT_FALSE(table.load(0, wide(dir.file(std::string("a/") + folder + "/bas2tra.bin"))));
  }
  BasicToTransitPacked missing(0);
  EXPECT_FALSE(missing.load(0, wide(dir.file("a/none.bin"))));
}

// One border point is written but the count says two, and the second attempt passes a graph file
// as a border table. This graph does not delay loading, so setBinding() itself reports the
// failure.
TEST(GraphBindingTest, MalformedTablesFailToLoad) {
  testsupport::TempDir dir;
  writeAtlas(dir.file("a"), R"({"maps": [
      {"folder": "m0", "graph": {"version": 5, "edges": [{"from": 0, "to": 1, "length": 10, "attr": 131072}]}}],
    "borders": [{"key": [1, 2, 3], "arrive": [[0, 0, 0]]}],
    "counts": {"m0/maptie.bin": 2}})");
  MemPool2 pool(16384, 1);
  MultiGraphData g(&pool, false);
  EXPECT_FALSE(g.setBinding(0, wide(dir.file("a/m0/maptie.bin")), false));
  EXPECT_FALSE(g.setBinding(0, wide(dir.file("a/m0/graph.bin")), true));
}

}  // namespace
