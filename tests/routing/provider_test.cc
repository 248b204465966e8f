// The routing provider over small hand-made atlases: routes and their
// trimmed ends, the per-edge questions, blocking, settings with their log
// lines, opening and the page pool's fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "platform/text_codec.h"
#include "routing/GraphDamage.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "routing/MultiBasicToTransit.h"
#include "routing/MultiGraphData.h"
#include "routing/MultiRtgConvertor.h"
#include "routing/RoutingProvider.h"
#include "routing/provider_fixture.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using provider_fixture::keyText;
using provider_fixture::makeAtlas;
using provider_fixture::parseKey;
using routing::RoutingProvider;

constexpr uint32_t kTwoWay = 0x20000 | 1 << 11;  // both directions, function class 1

std::string edgeJson(int from, int to, unsigned length, uint32_t attr) {
  return "{\"from\": " + std::to_string(from) + ", \"to\": " + std::to_string(to) + ", \"length\": " +
         std::to_string(length) + ", \"attr\": " + std::to_string(attr) + "}";
}

// Map "germany_ta" (20), parcels of 2, 3 and 4 edges:
//   e0 0->1, e1 1->2, e2 0->3, e3 3->1: 1000 dm each, two-way
//   e4 2->4: 12345 dm; e5 2->5 one-way as stored; e6 2->6 one-way against;
//   e7 2->7 closed; e8 8->9 out of reach. Turns from e1 (node 2) only onto
//   e5 (node 10). A border point joins e4's end with "britain_ta"'s edge 0;
//   "france_ta" has a routing table but no graph. Transit edge 0 of
//   germany_ta is the chain e0, e1.
std::string standardAtlas(const std::string& more = "") {
  std::string edges = edgeJson(0, 1, 1000, kTwoWay) + ", " + edgeJson(1, 2, 1000, kTwoWay) + ", " +
                      edgeJson(0, 3, 1000, kTwoWay) + ", " + edgeJson(3, 1, 1000, kTwoWay) + ", " +
                      edgeJson(2, 4, 12345, kTwoWay) + ", " + edgeJson(2, 5, 1000, 1 << 11) + ", " +
                      edgeJson(2, 6, 1000, 0x10000 | 1 << 11) + ", " + edgeJson(2, 7, 1000, 0x30000 | 1 << 11) +
                      ", " + edgeJson(8, 9, 1000, kTwoWay);
  return R"({"maps": [
    {"folder": "m0", "name": "germany_ta", "parcels": [2, 3, 4],
     "graph": {"version": 5, "edges": [)" + edges + R"(], "allowed": [[2, 10]], "turn_bits": true},
     "transit": {"version": 5, "edges": [)" + edgeJson(0, 2, 2000, kTwoWay | 0x4000000) + R"(]},
     "bas2tra": {"version": 3, "chains": [[0, 2]]}},
    {"folder": "m1", "name": "britain_ta", "parcels": [1],
     "graph": {"version": 5, "edges": [)" + edgeJson(0, 1, 500, kTwoWay) + R"(]}},
    {"folder": "m2", "name": "france_ta", "parcels": [3]}],
   "borders": [{"key": [1, 2, 3], "arrive": [[0, 4, 0], [1, 0, 1]]}],
   "document": {})" + more + "}";
}

struct Opened {
  testsupport::TempDir dir;
  std::unique_ptr<AtlasTree> atlas;
  RoutingProvider provider;
  explicit Opened(const std::string& description = standardAtlas()) {
    atlas = makeAtlas(dir.file("atlas"), description);
    EXPECT_TRUE(provider.open(*atlas));
  }
  std::string route(const std::string& from, double fromFraction, bool both, const std::string& to,
                    double toFraction) {
    auto items = provider.computeRoute(parseKey(from), fromFraction, both, parseKey(to), toFraction);
    if (!items) return "null";
    std::string text;
    for (const RouteItem& item : *items) {
      text += (text.empty() ? "" : " ") + keyText(item.key()) + "@" + std::to_string(item.length) + "/" +
              std::to_string(item.time);
    }
    return text.empty() ? "empty" : text;
  }
};

TEST(ProviderTest, RoutesAndTheirTrimmedEnds) {
  Opened o;
  o.provider.setRouteType(0, 0);
  struct Case {
    const char* from;
    double fromFraction;
    bool both;
    const char* to;
    double toFraction;
    const char* items;
  };
  // e0 is 20:0:0, e1 20:0:1, e2 20:1:0, e3 20:1:1: 100 m and 7200 ms each.
  const Case cases[] = {
      {"20:0:1:0", 0.25, false, "20:0:1:0", 0.75, "20:0:1:0@50/3600"},
      {"20:0:0:0", 0.25, false, "20:0:1:0", 0.5, "20:0:0:0@75/5400 20:0:1:0@50/3600"},
      {"20:0:0:0", 0.5, false, "20:0:1:1", 0.25, "20:0:0:0@50/3600 20:0:1:0@25/1800"},
      // Direction 1 alone must go round by e2 and e3; with both
      // directions the start leaves forwards.
      {"20:0:0:1", 0.25, false, "20:0:1:0", 0.5,
       "20:0:0:1@25/1800 20:1:0:0@100/7200 20:1:1:0@100/7200 20:0:1:0@50/3600"},
      {"20:0:0:1", 0.25, true, "20:0:1:0", 0.5, "20:0:0:0@75/5400 20:0:1:0@50/3600"},
      // Reaching the end point against the edge's direction keeps 1 - fraction.
      {"20:0:1:1", 0.5, false, "20:0:0:0", 0.25, "20:0:1:1@50/3600 20:0:0:1@75/5400"},
      // A fraction outside the edge counts as its end.
      {"20:0:0:0", -3.0, false, "20:0:1:0", 7.0, "20:0:0:0@100/7200 20:0:1:0@100/7200"},
      {"20:0:0:0", 0.5, false, "20:2:3:0", 0.5, "empty"},   // e8 is out of reach
      {"20:0:0:0", 0.5, false, "20:2:9:0", 0.5, "null"},    // no such edge
      {"20:9:0:0", 0.5, false, "20:0:1:0", 0.5, "null"},    // no such parcel
      {"55:0:0:0", 0.5, false, "20:0:1:0", 0.5, "null"},    // no such map
  };
  for (const Case& c : cases) {
    EXPECT_EQ(o.route(c.from, c.fromFraction, c.both, c.to, c.toFraction), c.items)
        << c.from << " " << c.fromFraction << " -> " << c.to << " " << c.toFraction;
  }
}

// A grid of two rows of three junctions, 100 m apart, row 0 (0 1 2) south
// of row 1 (3 4 5): e0 0-1 one-way east, e1 1-2, e2 3-4, e3 4-5, e4 0-3 and
// e5 1-4 both ways; 2 and 5 are dead ends. Keys are 20:0:EDGE:DIRECTION,
// direction 0 running east or north.
TEST(ProviderTest, StartAndDestinationOnOneEdge) {
  const std::string edges = edgeJson(0, 1, 1000, 1 << 11) + ", " + edgeJson(1, 2, 1000, kTwoWay) + ", " +
                            edgeJson(3, 4, 1000, kTwoWay) + ", " + edgeJson(4, 5, 1000, kTwoWay) + ", " +
                            edgeJson(0, 3, 1000, kTwoWay) + ", " + edgeJson(1, 4, 1000, kTwoWay);
  Opened o(R"({"maps": [{"folder": "m0", "name": "germany_ta", "parcels": [6],
    "graph": {"version": 5, "edges": [)" + edges + R"(]}}], "borders": [], "document": {}})");
  o.provider.setRouteType(0, 0);
  struct Case {
    const char* from;
    double fromFraction;
    bool both;
    double toFraction;
    const char* items;
  };
  const char* lap = "20:0:0:0@30/2160 20:0:5:0@100/7200 20:0:2:1@100/7200 20:0:4:1@100/7200 20:0:0:0@30/2160";
  const Case cases[] = {
      {"20:0:0:0", 0.3, false, 0.7, "20:0:0:0@40/2880"},
      // Behind the start on a one-way edge: round the block, either way.
      {"20:0:0:0", 0.7, false, 0.3, lap},
      {"20:0:0:0", 0.7, true, 0.3, lap},
      // Against the one-way edge there is no way at all.
      {"20:0:0:1", 0.7, false, 0.3, "empty"},
      {"20:0:0:1", 0.5, false, 0.5, "20:0:0:1@0/0"},
      // Towards a dead end.
      {"20:0:1:0", 0.3, false, 0.7, "20:0:1:0@40/2880"},
      {"20:0:1:0", 0.7, false, 0.3, "empty"},
      {"20:0:1:0", 0.7, true, 0.3, "20:0:1:1@40/2880"},
      {"20:0:5:0", 0.7, false, 0.3,
       "20:0:5:0@30/2160 20:0:2:1@100/7200 20:0:4:1@100/7200 20:0:0:0@100/7200 20:0:5:0@30/2160"},
  };
  for (const Case& c : cases) {
    MapEdgeKey to = parseKey(c.from);
    to.direction = 0;
    EXPECT_EQ(o.route(c.from, c.fromFraction, c.both, keyText(to), c.toFraction), c.items)
        << c.from << " " << c.fromFraction << (c.both ? " both" : "") << " -> " << c.toFraction;
  }
}

TEST(ProviderTest, RouteTypesAndVehicles) {
  Opened o;
  struct Case {
    int32_t type, vehicle, storedType, storedVehicle;
  };
  for (const Case& c : {Case{1, 2, 0, 2}, Case{3, 1, 3, 1}, Case{7, 5, 7, 5}}) {
    o.provider.setRouteType(c.type, c.vehicle);
    EXPECT_EQ(o.provider.routeType(), c.storedType);
    EXPECT_EQ(o.provider.vehicle(), c.storedVehicle);
  }
  // A stored type 7 is searched as 4 and a vehicle 5 as the car.
  std::string unknown = o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5);
  o.provider.setRouteType(4, 0);
  EXPECT_EQ(unknown, o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5));
  EXPECT_EQ(unknown, "20:0:0:0@50/3600 20:0:1:0@50/3600");
  // The pedestrian walks at 5 km/h.
  o.provider.setRouteType(1, 2);
  EXPECT_EQ(o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5), "20:0:0:0@50/36000 20:0:1:0@50/36000");
}

TEST(ProviderTest, EdgeQuestions) {
  Opened o;
  RoutingProvider& p = o.provider;
  EXPECT_EQ(p.edgeLength(parseKey("20:1:2:1")), 1235u);  // 12345 dm
  EXPECT_EQ(p.edgeTime(0, parseKey("20:0:0:0")), 7200u);  // 1000 dm at 50 km/h
  EXPECT_EQ(p.edgeTime(9, parseKey("20:0:0:0")), 7200u);  // an unknown vehicle drives a car
  EXPECT_EQ(p.edgeTime(2, parseKey("20:0:0:0")), 72000u);
  EXPECT_EQ(p.edgeTime(0, parseKey("30:0:1:0")), 0u);     // france_ta has no graph
  EXPECT_EQ(p.edgeLength(parseKey("30:0:1:0")), 0u);
  EXPECT_EQ(p.edgeTime(0, parseKey("30:5:0:0")), 0u);
  // e4 leaves the junction of e1's turn list and arrives at the border.
  EXPECT_EQ(p.edgeAttributes(parseKey("20:1:2:1")), kTwoWay | 0x80000000u | 0x2000000u);

  struct Turn {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Turn turns[] = {
      {"20:0:0:0", "20:0:1:0", true},
      {"20:1:2:1", "20:2:0:0", true},   // one-way as stored, entered forwards
      {"20:1:2:1", "20:2:0:1", false},  // ... and against it
      {"20:1:2:1", "20:2:1:1", true},   // one-way against, entered backwards
      {"20:1:2:1", "20:2:1:0", false},
      {"20:1:2:1", "20:2:2:0", false},  // closed
      {"20:0:1:0", "20:2:0:0", true},   // in e1's allowed list
      {"20:0:1:0", "20:1:2:0", false},  // not in it
  };
  for (const Turn& t : turns) EXPECT_EQ(p.turnAllowed(parseKey(t.from), parseKey(t.to)), t.allowed) << t.from << " " << t.to;

  auto successors = [&](const char* key) {
    std::string text;
    for (const MapEdgeKey& k : p.successors(parseKey(key))) text += (text.empty() ? "" : " ") + keyText(k);
    return text;
  };
  EXPECT_EQ(successors("20:0:0:0"), "20:0:1:0 20:1:1:1");
  EXPECT_EQ(successors("20:1:2:0"), "10:0:0:0");  // across the border
  EXPECT_EQ(successors("20:7:0:0"), "");

  // Before open every question has its empty answer.
  RoutingProvider closed;
  EXPECT_EQ(closed.edgeLength(parseKey("20:0:0:0")), 0u);
  EXPECT_EQ(closed.edgeTime(0, parseKey("20:0:0:0")), 0u);
  EXPECT_EQ(closed.edgeAttributes(parseKey("20:0:0:0")), 0u);
  EXPECT_TRUE(closed.turnAllowed(parseKey("20:0:0:0"), parseKey("20:2:2:0")));
  EXPECT_TRUE(closed.successors(parseKey("20:0:0:0")).empty());
  EXPECT_EQ(closed.computeRoute(parseKey("20:0:0:0"), 0.5, false, parseKey("20:0:1:0"), 0.5), nullptr);
}

TEST(ProviderTest, BlockingIsCountedAndReachesTheTransitGraph) {
  Opened o;
  RoutingProvider& p = o.provider;
  const MapEdgeKey e0 = parseKey("20:0:0:0");
  const MapEdgeKey e0back = parseKey("20:0:0:1");
  const MapEdgeKey e1 = parseKey("20:0:1:0");
  auto code = [&](const MapEdgeKey& key) { return (p.edgeAttributes(key) >> 16) & 3; };
  auto transitCode = [&] { return (p.transitGraph()->attributes(0) >> 16) & 3; };

  p.blockEdge(e0);
  p.blockEdge(e0back);  // the direction does not matter
  EXPECT_EQ(code(e0), 3u);
  EXPECT_FALSE(p.turnAllowed(parseKey("20:1:0:1"), e0));
  p.unblockEdge(e0);
  EXPECT_EQ(code(e0), 3u);
  p.unblockEdge(e0back);
  EXPECT_EQ(code(e0), 2u);
  p.unblockEdge(e0);  // nothing left to undo
  p.blockEdge(e0);
  EXPECT_EQ(code(e0), 3u);
  p.unblockEdge(e0);
  EXPECT_EQ(code(e0), 2u);

  // The transit edge of the chain e0, e1 opens only when both are open.
  p.blockEdge(e0);
  p.blockEdge(e1);
  EXPECT_EQ(transitCode(), 3u);
  p.unblockEdge(e0);
  EXPECT_EQ(transitCode(), 3u);
  EXPECT_EQ(code(e0), 2u);
  p.unblockEdge(e1);
  EXPECT_EQ(transitCode(), 2u);

  // A blocked edge is avoided: the route goes round by e3.
  p.setRouteType(0, 0);
  EXPECT_EQ(o.route("20:0:1:1", 0.5, false, "20:1:0:0", 0.25), "20:0:1:1@50/3600 20:0:0:1@100/7200 20:1:0:0@25/1800");
  p.blockEdge(e0);
  EXPECT_EQ(o.route("20:0:1:1", 0.5, false, "20:1:0:0", 0.25), "20:0:1:1@50/3600 20:1:1:1@100/7200 20:1:0:1@75/5400");
}

TEST(ProviderTest, CacheAndMemory) {
  Opened o;
  RoutingProvider& p = o.provider;
  int32_t before = p.memoryUsage();
  EXPECT_GT(before, 4 << 20);  // the pool's four chunks count
  p.setRouteType(1, 0);
  std::string route = o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5);
  EXPECT_GT(p.memoryUsage(), before);  // the graphs opened
  p.releaseCache();
  EXPECT_EQ(o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5), route);
}

std::unique_ptr<beacon::Doc> settingsDoc(const testsupport::TempDir& dir, const std::string& body) {
  std::string path = dir.file("settings.xml");
  testsupport::writeFile(path, "<?xml version=\"1.0\"?><settings>" + body + "</settings>");
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  doc->open(platform::utf8ToUtf16(path));
  return doc;
}

std::string funcClass(int id, const std::string& preference, bool withUrban = true) {
  return "<func_class><id>" + std::to_string(id) + "</id><speed_nonurban>50</speed_nonurban>" +
         (withUrban ? "<speed_urban>50</speed_urban>" : "") + "<speed_restrictions>0</speed_restrictions>" +
         "<preference>" + preference + "</preference></func_class>";
}

TEST(ProviderTest, SettingsAndTheirLogLines) {
  Opened o;
  RoutingProvider& p = o.provider;
  p.setRouteType(0, 0);
  struct Case {
    const char* rtg;
    const char* line;
  };
  const Case cases[] = {
      {"<RTG><computation_precision>4</computation_precision></RTG>", "Routing: limits(18394.0, 60.0, 3678)."},
      {"<RTG><computation_precision>6</computation_precision></RTG>", "Routing: limits(135914.1, 60.0, 27182)."},
      {"<RTG><limit_meters>1000</limit_meters><limit_speed>30</limit_speed><limit_expansion>7</limit_expansion></RTG>",
       "Routing: limits(1000.0, 30.0, 7)."},
      // Without "/RTG" nothing changes.
      {"<ROUTING>" "<func_class><id>1</id></func_class>" "</ROUTING>", "Routing: limits(1000.0, 30.0, 7)."},
  };
  for (const Case& c : cases) {
    testsupport::LogFileCapture log(o.dir);
    p.loadSettings(nullptr, *settingsDoc(o.dir, c.rtg));
    o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5);
    EXPECT_NE(log.text().find(c.line), std::string::npos) << c.rtg << "\n" << log.text();
  }
}

TEST(ProviderTest, FunctionClassPreferences) {
  Opened o;
  RoutingProvider& p = o.provider;
  MultiGraphData& graph = *p.basicGraph();
  // Type 1 at 50 km/h over 1000 dm: (327 x 1000) >> 8, and with the
  // preference doubled to 2, (163 x 1000) >> 8.
  EXPECT_EQ(graph.cost(1, 0, 0), 1277);
  const std::string rtg = "<RTG/>";
  p.loadSettings(nullptr, *settingsDoc(o.dir, rtg + "<ROUTING>" + funcClass(1, "0.5") + "</ROUTING>"));
  EXPECT_EQ(graph.cost(1, 0, 0), 1277);
  p.loadSettings(nullptr, *settingsDoc(o.dir, rtg + "<ROUTING>" + funcClass(1, "1") + "</ROUTING>"));
  EXPECT_EQ(graph.cost(1, 0, 0), 636);
  // Each load starts from the file's preferences.
  p.loadSettings(nullptr, *settingsDoc(o.dir, rtg + "<ROUTING>" + funcClass(2, "1") + "</ROUTING>"));
  EXPECT_EQ(graph.cost(1, 0, 0), 1277);
  // Without "/RTG" the classes are skipped too.
  p.loadSettings(nullptr, *settingsDoc(o.dir, "<ROUTING>" + funcClass(1, "1") + "</ROUTING>"));
  EXPECT_EQ(graph.cost(1, 0, 0), 1277);
  // A class without a value throws after the classes before it applied.
  std::unique_ptr<beacon::Doc> broken =
      settingsDoc(o.dir, rtg + "<ROUTING>" + funcClass(1, "1") + funcClass(2, "1", false) + "</ROUTING>");
  std::string text = testsupport::errorOf<nolt::exception>([&] { p.loadSettings(nullptr, *broken); });
  EXPECT_NE(text.find("Can't read."), std::string::npos) << text;
  EXPECT_EQ(graph.cost(1, 0, 0), 636);
}

TEST(ProviderTest, ProhibitedMaskWithoutExtensionWord) {
  Opened o;
  RoutingProvider& p = o.provider;
  testsupport::LogFileCapture log(o.dir);
  const uint32_t mask = 0x00400001;
  p.setProhibited(&mask);
  p.setRouteType(0, 0);
  o.route("20:0:0:0", 0.5, false, "20:0:1:0", 0.5);
  EXPECT_NE(log.text().find("Routing: using prohibited flags (0x00400000)."), std::string::npos) << log.text();
  EXPECT_EQ(p.prohibited(), 0x00400000u);
}

TEST(ProviderTest, DelayedBindingsLine) {
  for (bool binding : {false, true}) {
    testsupport::TempDir logDir;
    testsupport::LogFileCapture log(logDir);
    Opened o(standardAtlas(binding ? R"(, "binding_info": [["germany_ta", "britain_ta"]])" : ""));
    EXPECT_NE(log.text().find(binding ? "Routing: using delayed bindings." : "Routing: not using delayed bindings."),
              std::string::npos)
        << log.text();
    // Border successors come either way.
    std::vector<MapEdgeKey> next = o.provider.successors(parseKey("20:1:2:0"));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0], parseKey("10:0:0:0"));
  }
}

TEST(ProviderTest, AGraphCutShortWhileMappedFailsItsSearchesAsAnUnreadableGraph) {
  // A path of 1000 edges of 10 m: its records fill three pages and more.
  std::string edges;
  for (int e = 0; e < 1000; ++e) edges += (e == 0 ? "" : ", ") + edgeJson(e, e + 1, 100, kTwoWay);
  Opened o(R"({"maps": [{"folder": "m0", "name": "germany_ta", "parcels": [1000],
    "graph": {"version": 5, "edges": [)" + edges + R"(]}}], "borders": [], "document": {}})");
  o.provider.setRouteType(0, 0);
  ASSERT_NE(o.route("20:0:990:0", 0.5, false, "20:0:999:0", 0.5).find("20:0:999:0@"), std::string::npos);
  o.provider.releaseCache();

  // Another process cuts the file to its first page: the records past it
  // read as zeros, and the search reports the graph's read failure instead
  // of a route, or of ending the process.
  std::filesystem::resize_file(o.dir.file("atlas/m0/graph.bin"), 4096);
  std::string failure = "no error";
  try {
    o.route("20:0:990:0", 0.5, false, "20:0:999:0", 0.5);
  } catch (const GraphDamage& e) {
    failure = e.failure();
  }
  EXPECT_EQ(failure, GraphData2::kPackedReadFailed);
}

TEST(ProviderTest, Opening) {
  testsupport::TempDir dir;
  RoutingProvider p;
  // Without any routing table: false, nothing changed.
  std::unique_ptr<AtlasTree> none = makeAtlas(dir.file("none"), R"({"maps": [
      {"folder": "m0", "name": "germany_ta", "graph": {"version": 5, "edges": [)" + edgeJson(0, 1, 10, kTwoWay) +
                                                                     R"(]}}], "document": {}})");
  EXPECT_FALSE(p.open(*none));
  EXPECT_EQ(p.convertor(), nullptr);
  std::unique_ptr<AtlasTree> standard = makeAtlas(dir.file("standard"), standardAtlas());
  ASSERT_TRUE(p.open(*standard));
  const MultiRtgConvertor* opened = p.convertor();
  EXPECT_FALSE(p.open(*none));
  EXPECT_EQ(p.convertor(), opened);
  // Map indexes in store order: germany_ta, britain_ta, france_ta.
  EXPECT_EQ(opened->maps().mapIdAt(0), 20);
  EXPECT_EQ(opened->maps().mapIdAt(1), 10);
  EXPECT_EQ(opened->maps().mapIdAt(2), 30);

  // A routing table that fails to load leaves its map out of the list.
  std::unique_ptr<AtlasTree> gap =
      makeAtlas(dir.file("gap"), standardAtlas(R"(, "counts": {"m1/hydra_tab.bin": 9})"));
  ASSERT_TRUE(p.open(*gap));
  EXPECT_EQ(p.convertor()->maps().size(), 2u);
  EXPECT_EQ(p.convertor()->maps().mapIdAt(1), 30);
  EXPECT_EQ(p.edgeLength(parseKey("10:0:0:0")), 0u);

  // All of them failing: open, but no route.
  std::unique_ptr<AtlasTree> broken = makeAtlas(
      dir.file("broken"),
      standardAtlas(R"(, "counts": {"m0/hydra_tab.bin": 9, "m1/hydra_tab.bin": 9, "m2/hydra_tab.bin": 9})"));
  ASSERT_TRUE(p.open(*broken));
  p.setRouteType(0, 0);
  EXPECT_EQ(p.computeRoute(parseKey("20:0:0:0"), 0.5, false, parseKey("20:0:1:0"), 0.5), nullptr);

  // Blocked-edge counts outlive a second open; the closures do not.
  p.open(*standard);
  p.blockEdge(parseKey("20:0:0:0"));
  p.open(*standard);
  EXPECT_EQ((p.edgeAttributes(parseKey("20:0:0:0")) >> 16) & 3, 2u);
  p.blockEdge(parseKey("20:0:0:0"));
  EXPECT_EQ((p.edgeAttributes(parseKey("20:0:0:0")) >> 16) & 3, 2u);
}

TEST(ProviderTest, TransitTablesStayInMemoryWithTheWholeEuropeSet) {
  testsupport::TempDir dir;
  int32_t usage[2];
  for (bool poland : {false, true}) {
    std::string sheets = poland ? R"({"sheets": [{"id": "poland_em", "level": 2, "folder": "pl"}]})" : "{}";
    std::string description = standardAtlas();
    description.replace(description.rfind("\"document\": {}"), 14, "\"document\": " + sheets);
    std::unique_ptr<AtlasTree> atlas = makeAtlas(dir.file(poland ? "pl" : "pa"), description);
    RoutingProvider p;
    ASSERT_TRUE(p.open(*atlas));
    EXPECT_EQ(p.basicToTransit()->basicToTransit(2), 0);
    usage[poland] = p.basicToTransit()->memoryUsage();
  }
  EXPECT_EQ(usage[1] - usage[0], 2 * 4);  // the chain's two values
}

int chunkTablesToFail = 0;
void failChunkTables(PoolAllocation what) {
  if (what == PoolAllocation::kChunkTable && chunkTablesToFail > 0) {
    --chunkTablesToFail;
    throw std::bad_alloc();
  }
}

TEST(ProviderTest, PoolFallbacks) {
  const char* lines[] = {"MemPool2 - 4MB allocation failed - trying 2MB", "MemPool2 - 2MB allocation failed - trying 1MB",
                         "MemPool2 - 1MB allocation failed - trying 16kB"};
  int32_t usage[4] = {};
  for (int failures = 0; failures <= 4; ++failures) {
    SCOPED_TRACE(failures);
    testsupport::TempDir dir;
    testsupport::LogFileCapture log(dir);
    chunkTablesToFail = failures;
    setPoolAllocationHook(failChunkTables);
    RoutingProvider* made = nullptr;
    bool threw = false;
    try {
      made = routing::createRoutingProvider();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    setPoolAllocationHook(nullptr);
    EXPECT_EQ(threw, failures == 4);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(log.text().find(std::string("WRN ")) != std::string::npos &&
                    log.text().find(lines[i]) != std::string::npos,
                i < failures);
    }
    if (threw) {
      EXPECT_EQ(routing::currentRoutingProvider(), nullptr);
    } else {
      EXPECT_EQ(routing::currentRoutingProvider(), made);
      usage[failures] = made->memoryUsage();
    }
  }
  // 4, 2 and 1 MiB, then 16 KiB of chunks, and 8 bytes per 4096-byte slot.
  EXPECT_EQ(usage[0] - usage[1], (2 << 20) + 8 * 512);
  EXPECT_EQ(usage[1] - usage[2], (1 << 20) + 8 * 256);
  EXPECT_EQ(usage[2] - usage[3], (1 << 20) - 16384 + 8 * (256 - 4));
  routing::destroyRoutingProvider();
  EXPECT_EQ(routing::currentRoutingProvider(), nullptr);
}

}  // namespace

namespace {

TEST(ProviderToolTest, RouteCompute) {
  Opened o;
  auto run = [&](const std::string& words) {
    return testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " route compute --atlas " +
                                   testsupport::shellQuote(o.dir.file("atlas/atlas.xml")) + " " + words + " 2>/dev/null");
  };
  const std::string pairs = o.dir.file("pairs.txt");
  testsupport::writeFile(pairs, "20:0:0:1@0.25 20:0:1:0@0.5\n\n20:0:0:0@0.5 20:2:3:0@0.5\n");
  struct Case {
    std::string words;
    int exitCode;
    const char* output;
  };
  const Case cases[] = {
      {"--type 0 --vehicle 0 20:0:0:1@0.25 20:0:1:0@0.5", 0,
       "20 0 0 1 25 1800\n20 1 0 0 100 7200\n20 1 1 0 100 7200\n20 0 1 0 50 3600\n"},
      {"--type 1 --vehicle 2 20:0:0:0@0.5 20:0:1:0@0.5", 0, "20 0 0 0 50 36000\n20 0 1 0 50 36000\n"},
      {"--type 0 --vehicle 0 20:0:0:0@0.5 20:2:3:0@0.5", 1, "route: no route\n"},  // out of reach
      {"--type 0 --vehicle 0 --pairs " + testsupport::shellQuote(pairs) + " --both", 1,
       "20 0 0 0 75 5400\n20 0 1 0 50 3600\nend\nroute: no route\nend\n"},
      {"--type 0 --vehicle 0 --pairs " + testsupport::shellQuote(o.dir.file("missing")), 2, ""},
      {"--type 0 --vehicle 0 55:0:0:0@0.5 20:0:1:0@0.5", 1, ""},  // no such map
      {"--type 0 --vehicle 0 20:0:0@0.5 20:0:1:0@0.5", 2, ""},
      {"--type 0 --vehicle 0 20:0:0:0@x 20:0:1:0@0.5", 2, ""},
  };
  for (const Case& c : cases) {
    testsupport::CommandResult r = run(c.words);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.words;
    EXPECT_EQ(r.output, c.output) << c.words;
  }
}

}  // namespace
