// Road graph files: headers of every version, plain, packed and extra
// records, stored junction lists, refused files and malformed ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/file_io.h"
#include "routing/graph_fixture.h"
#include "support/counting_reads.h"

namespace {

using graph_fixture::describe;
using graph_fixture::edge;
using graph_fixture::listOf;
using graph_fixture::OpenGraph;
using graph_fixture::plainErrorOf;
using graph_fixture::writeGraph;

std::string devTool() { return AMBREL_DEV_TOOL; }

// Eight edges on a path of junctions 0-1-...-8, edge 5 with the given extra
// members.
std::vector<std::string> pathEdges(const std::string& edgeFive) {
  std::vector<std::string> edges;
  for (int e = 0; e < 8; ++e) edges.push_back(edge(e, e + 1, 100 + e, 0x20000 | e, e == 5 ? edgeFive : ""));
  return edges;
}

TEST(GraphRecordsTest, PackedRecordLinksAreOffsetsFromTheEdgesNode) {
  testsupport::TempDir dir;
  std::vector<std::string> edges = pathEdges("\"links\": [7, 14]");
  edges[5] = edge(5, 6, 120, 0x20000, "\"links\": [7, 14]");
  std::string path = writeGraph(dir, "g", describe(5, edges));
  // Links that far break the junction rings: the tool prints the record,
  // then names the damage its successors meet.
  for (const char* node : {" 10", " 11"}) {
    testsupport::CommandResult r = testsupport::runCommand(devTool() + " graph " + testsupport::shellQuote(path) + node);
    EXPECT_EQ(r.exitCode, 1);
    const std::string record = std::string("node") + node + "\n  record: length 120 attributes 0x00020000 next0 7 next1 14\n";
    EXPECT_NE(r.output.find(record), std::string::npos) << r.output;
  }
}

TEST(GraphRecordsTest, ZeroLengthPackedRecordReadsItsExtraRecord) {
  testsupport::TempDir dir;
  // Extra records start at index 65538, so edge 5's 10-byte record holds
  // the links 1 and 2.
  std::vector<std::string> edges = pathEdges("");
  edges[5] = edge(5, 6, 0, 0x8020000, "\"links\": [3, 40]");
  OpenGraph g(writeGraph(dir, "g", describe(5, edges, "\"extra_base\": 65538")));
  ASSERT_TRUE(g.opened);
  EdgeRecord record = g.graph.readEdge(11);
  EXPECT_EQ(record.length, 0u);
  EXPECT_EQ(record.next[0], 3u);
  EXPECT_EQ(record.next[1], 40u);
  EXPECT_EQ(record.attributes, 0x8020000u);

  // A record whose length does not fit 16 bits, and links beyond a signed
  // 16-bit offset, go to extra records too.
  std::vector<std::string> wide = pathEdges("");
  wide[2] = edge(2, 3, 70000, 0x20000, "\"links\": [9, 100000]");
  OpenGraph w(writeGraph(dir, "w", describe(7, wide)));
  ASSERT_TRUE(w.opened);
  EXPECT_EQ(w.graph.length(4), 70000u);
  EXPECT_EQ(w.graph.readEdge(5).next[1], 100000u);
  EXPECT_EQ(w.graph.length(6), 103u);
}

TEST(GraphRecordsTest, EveryVersionReadsItsEdgeArea) {
  testsupport::TempDir dir;
  for (int version : {4, 5, 6, 7}) {
    SCOPED_TRACE(version);
    std::vector<std::string> edges = pathEdges("");
    edges[3] = edge(3, 4, 4321, 0x12345678, "\"links\": [1, 12]");
    OpenGraph g(writeGraph(dir, "v" + std::to_string(version),
                           describe(version, edges, "\"extension\": 77")));
    ASSERT_TRUE(g.opened);
    EXPECT_EQ(g.graph.edgeCount(), 8u);
    EdgeRecord record = g.graph.readEdge(6);
    EXPECT_EQ(record.length, 4321u);
    EXPECT_EQ(record.attributes, 0x12345678u);
    EXPECT_EQ(record.next[0], 1u);
    EXPECT_EQ(record.next[1], 12u);
    EXPECT_EQ(g.graph.length(0), 100u);
    EXPECT_EQ(g.graph.length(15), 107u);
    EXPECT_EQ(g.graph.version(), version >= 6 ? 77 : 0);
  }
}

TEST(GraphRecordsTest, RefusedFilesLeaveTheGraphUnopened) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    std::string description;
  };
  std::vector<std::string> edges = pathEdges("");
  std::vector<Case> cases = {
      {"version 3", describe(3, edges)},
      {"version 9", describe(9, edges)},
      {"junction lists past the file's end", describe(8, edges, "\"counts\": {\"edges\": 9}")},
      {"wrong magic", describe(5, edges, "\"magic\": 2882340210")},
      {"more edges than the file holds", describe(4, edges, "\"counts\": {\"edges\": 9}")},
      {"more extra records", describe(5, edges, "\"counts\": {\"extra\": 1}")},
      {"more allowed turns", describe(6, edges, "\"counts\": {\"allowed\": 1}")},
      {"more forbidden turns", describe(7, edges, "\"allowed\": [[1, 2]], \"counts\": {\"forbidden\": 1}")},
      {"counts past 32 bits", describe(4, edges, "\"counts\": {\"edges\": 4294967295}")},
      {"fewer edges than the file holds", describe(8, edges, "\"counts\": {\"edges\": 7}")},
      {"fewer packed edges than the file holds", describe(7, edges, "\"counts\": {\"edges\": 7}")},
  };
  // Read from the file's mapping, and through the file calls while they
  // are replaced (nothing is mapped then).
  platform::FileCalls replaced;
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "through the file calls");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = writeGraph(dir, "bad", c.description);
      if (!mapped) platform::setFileCalls(&replaced);
      OpenGraph g(path);
      platform::setFileCalls(nullptr);
      EXPECT_FALSE(g.opened);
      EXPECT_NE(g.graph.refusal(), nullptr);
      EXPECT_EQ(g.graph.version(), -1);
      EXPECT_EQ(plainErrorOf([&] { g.graph.readEdge(0); }), GraphData2::kPlainReadFailed);
    }
  }
  OpenGraph missing(dir.file("nothing.bin"));
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.graph.refusal(), nullptr);
  OpenGraph folder(dir.path());
  EXPECT_FALSE(folder.opened);
}

TEST(GraphRecordsTest, AGraphOpenedThroughTheFileCallsAnswersAsOneOpenedFromItsMapping) {
  // A graph whose file maps reads its header, speed table and turn lists
  // from the mapping; while the file calls are replaced it reads them
  // through the calls. Both answer alike, as the file says.
  testsupport::TempDir dir;
  std::vector<std::string> edges = pathEdges("");
  // Speed indexes 0x12 and 0x13 (bits 8-15 of the word).
  edges[3] = edge(3, 4, 103, 0x21203);
  edges[4] = edge(4, 5, 104, 0x21304);
  const std::string more = "\"allowed\": [[5, 9], [2, 7], [5, 3]], \"forbidden\": [[0, 2], [0, 14]], " +
                           graph_fixture::speeds({{0x12, 20}, {0x13, 90}});
  for (int version : {4, 5, 6, 7, 8}) {
    SCOPED_TRACE(version);
    const std::string path = writeGraph(dir, "g" + std::to_string(version), describe(version, edges, more));
    OpenGraph mapped(path);
    testsupport::CountingReads calls;
    platform::setFileCalls(&calls);
    OpenGraph read(path);
    platform::setFileCalls(nullptr);
    ASSERT_TRUE(mapped.opened);
    ASSERT_TRUE(read.opened);
    EXPECT_GT(calls.reads, 0);
    EXPECT_EQ(read.graph.version(), mapped.graph.version());
    EXPECT_EQ(mapped.graph.edgeCount(), 8u);
    EXPECT_EQ(read.graph.edgeCount(), 8u);
    for (GraphData2* g : {&mapped.graph, &read.graph}) {
      EXPECT_EQ(g->speed(0, 6), 20);
      EXPECT_EQ(g->speed(0, 9), 90);
      EXPECT_EQ(g->speed(0, 2), 50);
      EXPECT_EQ(g->cost(1, 0, 6), static_cast<int32_t>(((16384 / 20) * 103) >> 8));
      NodeList list;
      g->allowedTurns(5, list);
      EXPECT_EQ(listOf(list), (std::vector<uint32_t>{9, 3}));
      g->allowedTurns(2, list);
      EXPECT_EQ(listOf(list), (std::vector<uint32_t>{7}));
      g->forbiddenTurns(0, list);
      EXPECT_EQ(listOf(list), (std::vector<uint32_t>{2, 14}));
    }
    for (uint32_t node = 0; node < 16; ++node) {
      EXPECT_EQ(read.graph.length(node), mapped.graph.length(node)) << node;
      EXPECT_EQ(read.graph.attributes(node), mapped.graph.attributes(node)) << node;
    }
  }
}

TEST(GraphRecordsTest, ReadsThePoolCannotServeRaiseTheirTexts) {
  testsupport::TempDir dir;
  std::vector<std::string> edges = pathEdges("");
  edges[1] = edge(1, 2, 0, 0x20000, "\"extra\": true, \"extra_index\": 5");
  edges[2] = edge(2, 3, 10, 0x20000, "\"links\": [40, 5]");
  for (int version : {4, 5}) {
    OpenGraph g(writeGraph(dir, "g" + std::to_string(version), describe(version, edges)));
    ASSERT_TRUE(g.opened);
    const char* outside = version == 5 ? GraphData2::kPackedReadFailed : GraphData2::kPlainReadFailed;
    // Node 40 is edge 20 of an 8-edge file.
    EXPECT_EQ(plainErrorOf([&] { g.graph.readEdge(40); }), outside);
    NodeList list;
    EXPECT_EQ(plainErrorOf([&] { g.graph.successors(5, list); }), outside);
    if (version == 5) {
      EXPECT_EQ(plainErrorOf([&] { g.graph.length(2); }), GraphData2::kExtraReadFailed);
    }
  }
}

TEST(GraphRecordsTest, AFileCutShortAfterOpeningRefusesTheRecordsItLost) {
  // A path of 1000 edges: the records span three pages and more; the file
  // is cut at the end of its first page after opening. A record read before
  // the cut is kept; one beyond the cut throws the read-failure text instead
  // of ending the process with SIGBUS or answering zeros.
  testsupport::TempDir dir;
  std::vector<std::string> edges;
  for (int e = 0; e < 1000; ++e) edges.push_back(edge(e, e + 1, 100 + e, 0x20000));
  for (int version : {4, 5, 8}) {
    SCOPED_TRACE(version);
    const std::string path = writeGraph(dir, "cut" + std::to_string(version), describe(version, edges));
    OpenGraph g(path);
    ASSERT_TRUE(g.opened);
    EXPECT_EQ(g.graph.length(2), 101u);
    std::filesystem::resize_file(path, 4096);
    EXPECT_EQ(g.graph.length(2), 101u);
    const char* failed = version == 5 ? GraphData2::kPackedReadFailed : GraphData2::kPlainReadFailed;
    EXPECT_EQ(plainErrorOf([&] { g.graph.readEdge(2 * 900); }), failed);
  }
}

TEST(GraphRecordsTest, ReplacedFileCallsSeeEveryRecordRead) {
  // Records are read in place from a mapping only while the system's own
  // file calls are in force: replaced calls (failing media played out) see
  // each read, and records read before them stay kept. Stored junction
  // lists are read through the replaced calls too, with the same answers.
  class CountedGraphReads : public platform::FileCalls {
   public:
    int reads = 0;
    int64_t readAt(int descriptor, void* buffer, size_t count, int64_t offset) override {
      ++reads;
      return FileCalls::readAt(descriptor, buffer, count, offset);
    }
  };
  testsupport::TempDir dir;
  std::vector<std::string> edges;
  for (int e = 0; e < 1000; ++e) edges.push_back(edge(e, e + 1, 100 + e, 0x20000));
  OpenGraph g(writeGraph(dir, "g", describe(5, edges)));
  ASSERT_TRUE(g.opened);
  EXPECT_EQ(g.graph.length(2), 101u);
  CountedGraphReads calls;
  platform::setFileCalls(&calls);
  EXPECT_EQ(g.graph.length(2 * 900), 1000u);
  EXPECT_EQ(g.graph.length(2), 101u);
  platform::setFileCalls(nullptr);
  EXPECT_EQ(calls.reads, 1);

  OpenGraph lists(writeGraph(dir, "lists", describe(8, edges)));
  ASSERT_TRUE(lists.opened);
  NodeList inPlace;
  lists.graph.successors(2 * 500, inPlace);
  platform::setFileCalls(&calls);
  NodeList throughCalls;
  lists.graph.successors(2 * 500, throughCalls);
  platform::setFileCalls(nullptr);
  EXPECT_EQ(listOf(throughCalls), listOf(inPlace));
  EXPECT_EQ(listOf(inPlace), (std::vector<uint32_t>{2 * 501}));
  EXPECT_GT(calls.reads, 1);
}

// Turn pairs out of order: the writer sorts them, so the file's last two
// pairs are swapped here.
TEST(GraphRecordsTest, TurnListOutOfOrderIsRefused) {
  testsupport::TempDir dir;
  const std::string path = writeGraph(dir, "g", describe(8, pathEdges(""), "\"forbidden\": [[1, 2], [3, 4]]"));
  std::string bytes = testsupport::readFile(path);
  ASSERT_GE(bytes.size(), 16u);
  std::string last = bytes.substr(bytes.size() - 8);
  bytes.replace(bytes.size() - 8, 8, bytes.substr(bytes.size() - 16, 8));
  bytes.replace(bytes.size() - 16, 8, last);
  testsupport::writeFile(path, bytes);
  OpenGraph g(path);
  EXPECT_FALSE(g.opened);
  EXPECT_STREQ(g.graph.refusal(), "a turn list is out of order");
}

TEST(GraphRecordsTest, RingThatNeverClosesIsDamage) {
  testsupport::TempDir dir;
  // Node 0 leads to 2, 2 to 4 and 4 back to 2: the walk from node 0 never
  // returns to it.
  std::vector<std::string> edges = pathEdges("");
  edges[0] = edge(0, 1, 100, 0x20000, "\"links\": [2, 1]");
  edges[1] = edge(1, 2, 100, 0x20000, "\"links\": [4, 3]");
  edges[2] = edge(2, 3, 100, 0x20000, "\"links\": [2, 5]");
  OpenGraph g(writeGraph(dir, "g", describe(5, edges)));
  ASSERT_TRUE(g.opened);
  NodeList list;
  EXPECT_FALSE(g.graph.isDamaged());
  EXPECT_EQ(plainErrorOf([&] { g.graph.successors(1, list); }), GraphData2::kPlainReadFailed);
  EXPECT_TRUE(g.graph.isDamaged());
}

// Junctions of 1 to 5 leaving nodes, rings in a given order, an edge with
// bit 31 and a long one.
std::string junctionsGraph(int version) {
  const std::vector<std::string> edges = {
      edge(0, 1, 100, 0x20000),       edge(1, 2, 70000, 0x2A000),    edge(1, 3, 300, 0x80010000),
      edge(3, 1, 400, 0x30000),       edge(1, 4, 500, 0x18A00 | 1u), edge(4, 4, 600, 0x20000),
      edge(2, 3, 700, 0x8000 | 0x20000)};
  return describe(version, edges, "\"order\": {\"1\": [7, 1, 4, 8, 2]}, " + graph_fixture::speeds({{0, 20}, {10, 90}}));
}

// A ring that gives its junction's count promises each successor's reverse
// a place: the node's reverse stands there among its successors.
void expectJunctionPlaces(GraphData2& graph, uint32_t node) {
  SuccessorRing ring;
  graph.successorRing(0, 0, node, ring);
  ASSERT_EQ(ring.junctionNodes, ring.nodes.count + 1);
  for (uint32_t i = 1; i <= ring.nodes.count; ++i) {
    EXPECT_EQ(graph.successorPosition(ring.nodes.nodes[i - 1] ^ 1, node ^ 1, 14), ring.junctionNodes - i) << i;
  }
}

TEST(GraphRecordsTest, EveryVersionAnswersTheSameRecordsAndRings) {
  // The same description written as rings of next links (4-7) and as stored
  // junction lists (8): records, successors and the rings' words and costs
  // agree node by node, and with what attributes() and cost() answer.
  testsupport::TempDir dir;
  OpenGraph reference(writeGraph(dir, "v4", junctionsGraph(4)));
  ASSERT_TRUE(reference.opened);
  for (int version : {5, 6, 7, 8}) {
    SCOPED_TRACE(version);
    OpenGraph g(writeGraph(dir, "v" + std::to_string(version), junctionsGraph(version)));
    ASSERT_TRUE(g.opened);
    // Asked only for words and costs, which version 8 reads in place
    // without keeping the records.
    OpenGraph unkept(writeGraph(dir, "u" + std::to_string(version), junctionsGraph(version)));
    ASSERT_TRUE(unkept.opened);
    for (uint32_t node = 0; node < 2 * g.graph.edgeCount(); ++node) {
      SCOPED_TRACE(node);
      EXPECT_EQ(unkept.graph.attributes(node), reference.graph.attributes(node));
      for (uint32_t routeType : {0u, 1u, 2u}) {
        EXPECT_EQ(unkept.graph.cost(routeType, 0, node), reference.graph.cost(routeType, 0, node));
      }
      const EdgeRecord expected = reference.graph.readEdge(node);
      const EdgeRecord record = g.graph.readEdge(node);
      EXPECT_EQ(record.length, expected.length);
      EXPECT_EQ(record.attributes, expected.attributes);
      EXPECT_EQ(record.next[0], expected.next[0]);
      EXPECT_EQ(record.next[1], expected.next[1]);
      NodeList expectedList;
      NodeList list;
      reference.graph.successors(node, expectedList);
      g.graph.successors(node, list);
      EXPECT_EQ(listOf(list), listOf(expectedList));
      // Positions count from 1 up to the limit; the reverse is none.
      for (uint32_t i = 0; i < expectedList.count; ++i) {
        EXPECT_EQ(g.graph.successorPosition(node, expectedList.nodes[i], 14), i + 1);
        EXPECT_EQ(g.graph.successorPosition(node, expectedList.nodes[i], i), 0u);
      }
      EXPECT_EQ(g.graph.successorPosition(node, node ^ 1, 14), 0u);
      expectJunctionPlaces(g.graph, node);
      if (version == 5) expectJunctionPlaces(reference.graph, node);
      for (uint32_t routeType : {0u, 1u, 2u}) {
        SuccessorRing ring;
        g.graph.successorRing(routeType, 0, node, ring);
        EXPECT_EQ(listOf(ring.nodes), listOf(expectedList));
        EXPECT_EQ(ring.word, reference.graph.attributes(node));
        EXPECT_EQ(ring.cost, reference.graph.cost(routeType, 0, node));
        for (uint32_t i = 0; i < ring.nodes.count; ++i) {
          EXPECT_EQ(ring.words[i], reference.graph.attributes(ring.nodes.nodes[i]));
          EXPECT_EQ(ring.costs[i], reference.graph.cost(routeType, 0, ring.nodes.nodes[i]));
        }
      }
    }
  }
}

TEST(GraphRecordsTest, MalformedJunctionListsRaiseTheReadFailure) {
  // Edge 0's list of node 0 (the junction it leaves) is rewritten in the
  // file: node 1's successors are read from it.
  testsupport::TempDir dir;
  const std::string path = writeGraph(dir, "g", junctionsGraph(8));
  const std::string bytes = testsupport::readFile(path);
  constexpr size_t kFirstListWord = 24;  // after the header of six words
  struct Case {
    const char* name;
    uint32_t list;
  };
  const Case cases[] = {
      {"no entries", 0u << 4 | 0},
      {"entries past the lists", 13u << 4 | 2},
      {"a list without the node", 1u << 4 | 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = bytes;
    for (int i = 0; i < 4; ++i) changed[kFirstListWord + i] = static_cast<char>(c.list >> (8 * i));
    const std::string bad = dir.file(std::string("bad") + std::to_string(&c - cases) + ".bin");
    testsupport::writeFile(bad, changed);
    OpenGraph g(bad);
    ASSERT_TRUE(g.opened);
    NodeList list;
    EXPECT_EQ(graph_fixture::plainErrorOf([&] { g.graph.successors(1, list); }), GraphData2::kPlainReadFailed);
    SuccessorRing ring;
    EXPECT_EQ(graph_fixture::plainErrorOf([&] { g.graph.successorRing(0, 0, 1, ring); }), GraphData2::kPlainReadFailed);
    EXPECT_EQ(graph_fixture::plainErrorOf([&] { g.graph.readEdge(0); }), GraphData2::kPlainReadFailed);
    // Node 0 ends at junction 1, whose list is whole.
    g.graph.successors(0, list);
    EXPECT_EQ(listOf(list), (std::vector<uint32_t>{4, 8, 2, 7}));
  }
}

TEST(GraphRecordsTest, TurnListsAnswerTheirPairsInFileOrder) {
  testsupport::TempDir dir;
  OpenGraph g(writeGraph(dir, "g",
                         describe(6, pathEdges(""),
                                  "\"allowed\": [[5, 9], [2, 7], [5, 3], [4294967295, 1]], "
                                  "\"forbidden\": [[0, 2], [0, 14]]")));
  ASSERT_TRUE(g.opened);
  NodeList list;
  g.graph.allowedTurns(5, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{9, 3}));
  g.graph.allowedTurns(0xFFFFFFFF, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{1}));
  g.graph.allowedTurns(3, list);
  EXPECT_EQ(list.count, 0u);
  g.graph.forbiddenTurns(0, list);
  EXPECT_EQ(listOf(list), (std::vector<uint32_t>{2, 14}));
  g.graph.forbiddenTurns(5, list);
  EXPECT_EQ(list.count, 0u);
}

TEST(GraphRecordsTest, AJunctionListFindsTheFirstEntryOfANode) {
  // Lists of one entry up to the most a list word counts, the node asked
  // for at the front, the back, twice, or missing (count).
  struct Case {
    std::vector<uint32_t> nodes;
    uint32_t node, position;
  };
  std::vector<uint32_t> full;
  for (uint32_t i = 0; i < GraphData2::JunctionList::kCapacity; ++i) full.push_back(100 + i);
  const std::vector<Case> cases = {
      {{7}, 7, 0},          {{7}, 8, 1},          {{3, 5, 9}, 9, 2},    {{3, 5, 9}, 3, 0},
      {{3, 5, 3, 5}, 5, 1}, {{3, 5, 9}, 4, 3},    {full, 114, 14},      {full, 100, 0},
      {full, 99, 15},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    for (uint32_t node : c.nodes) {
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(node >> (8 * b)));
      bytes.insert(bytes.end(), 8, 0xEE);  // length and word: never a node
    }
    GraphData2::JunctionList list;
    list.count = static_cast<uint32_t>(c.nodes.size());
    list.entries = bytes.data();
    EXPECT_EQ(list.find(c.node), c.position) << c.node << " among " << c.nodes.size();
  }
}

}  // namespace
