// Road graph files: headers of every version, plain, packed and extra
// records, refused files and malformed ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "routing/graph_fixture.h"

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
  testsupport::CommandResult r = testsupport::runCommand(devTool() + " graph " + testsupport::shellQuote(path) + " 10 11");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("node 10\n  record: length 120 attributes 0x00020000 next0 7 next1 14\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("node 11\n  record: length 120"), std::string::npos) << r.output;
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
      {"version 8", describe(8, edges)},
      {"wrong magic", describe(5, edges, "\"magic\": 2882340210")},
      {"more edges than the file holds", describe(4, edges, "\"counts\": {\"edges\": 9}")},
      {"more extra records", describe(5, edges, "\"counts\": {\"extra\": 1}")},
      {"more allowed turns", describe(6, edges, "\"counts\": {\"allowed\": 1}")},
      {"more forbidden turns", describe(7, edges, "\"allowed\": [[1, 2]], \"counts\": {\"forbidden\": 1}")},
      {"counts past 32 bits", describe(4, edges, "\"counts\": {\"edges\": 4294967295}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGraph g(writeGraph(dir, "bad", c.description));
    EXPECT_FALSE(g.opened);
    EXPECT_EQ(g.graph.version(), -1);
    EXPECT_EQ(plainErrorOf([&] { g.graph.readEdge(0); }), GraphData2::kPlainReadFailed);
  }
  OpenGraph missing(dir.file("nothing.bin"));
  EXPECT_FALSE(missing.opened);
  OpenGraph folder(dir.path());
  EXPECT_FALSE(folder.opened);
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
  for (int version : {4, 5}) {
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
  // each read, and records read before them stay kept.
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
}

TEST(GraphRecordsTest, RingThatNeverClosesStopsAtFourteen) {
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
  g.graph.successors(1, list);
  EXPECT_EQ(list.count, 14u);
  EXPECT_EQ(list.nodes[0], 2u);
  EXPECT_EQ(list.nodes[13], 4u);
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

}  // namespace
