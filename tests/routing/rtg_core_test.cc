// The routing core over small atlases written by mkgraph.py and gridgen.py:
// routes leg by leg from routing points that carry their snapped road edge,
// the leaving direction, the records at a leg's ends, connector lines and
// the route's highlight, the table of routes and the catch sites.
#include "routing/RtgCore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/Route.h"
#include "routing/RouteLineProfile.h"
#include "routing/RoutePointInfo.h"
#include "routing/atlas_fixture.h"
#include "routing/provider_fixture.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/model_meat.h"
#include "userobjects/object.h"
#include "userobjects/recording_meat.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_core_profile.h"
#include "userobjects/user_entity_line_profile.h"
#include "userobjects/whole_simple.h"

namespace {

using P = TmPoint<int>;
using Points = std::vector<P>;

constexpr uint16_t kMap = 20;  // "germany_ta"
constexpr uint32_t kTwoWay = 0x20000 | 1 << 11;
constexpr uint32_t kOneWay = 1 << 11;  // driven as stored only

// An atlas whose routing files cannot be listed while `failing` is set.
class FailingAtlas : public AtlasTree {
 public:
  using AtlasTree::AtlasTree;
  std::vector<AtlasFile> filesOfKind(int kind, int sheetFilter) const override {
    if (failing) throw std::runtime_error("no files");
    return AtlasTree::filesOfKind(kind, sheetFilter);
  }
  bool failing = false;
};

// A core that counts its legs and can stop or break its searches.
class CountingCore : public rtg::RtgCore {
 public:
  using rtg::RtgCore::RtgCore;
  bool onSearchProgress() override {
    ++progressCalls;
    if (throwInSearch) throw std::runtime_error("boom");
    return false;
  }
  void onLegDone() override { ++legsDone; }
  int legsDone = 0;
  int progressCalls = 0;
  bool throwInSearch = false;
};

std::string edgeJson(int from, int to, unsigned length, uint32_t attr) {
  return "{\"from\": " + std::to_string(from) + ", \"to\": " + std::to_string(to) + ", \"length\": " +
         std::to_string(length) + ", \"attr\": " + std::to_string(attr) + "}";
}

// Nodes 0-1-2-3 along a road (e0 0->1, e1 1->2, e2 2->3), e3 3->0 closing
// a loop of 500 m; e4 3->4 one-way as stored, then e5 4->5; e6 2->6 a dead
// end; e7 8->9 out of reach. 100 m each but e3.
std::string roadAtlas() {
  std::string edges = edgeJson(0, 1, 1000, kTwoWay) + ", " + edgeJson(1, 2, 1000, kTwoWay) + ", " +
                      edgeJson(2, 3, 1000, kTwoWay) + ", " + edgeJson(3, 0, 5000, kTwoWay) + ", " +
                      edgeJson(3, 4, 1000, kOneWay) + ", " + edgeJson(4, 5, 1000, kTwoWay) + ", " +
                      edgeJson(2, 6, 1000, kTwoWay) + ", " + edgeJson(8, 9, 1000, kTwoWay);
  return R"({"maps": [{"folder": "m0", "name": "germany_ta", "parcels": [8],
     "graph": {"version": 5, "edges": [)" + edges + R"(]}}], "document": {}})";
}

// A point `east` and `north` metres (about) from 10 E 50 N.
P place(int east, int north) { return {10 * 3600000 + east * 50, 50 * 3600000 + north * 32}; }

// A routing point on edge `edge` at `ratio`, its edge parts drawn from the
// edge's first vertex `first` through the point `at` to its last vertex
// `last`.
kanagom::usrObject pointOn(uint16_t edge, double ratio, P first, P at, P last, uint16_t parcel = 0) {
  kanagom::usrObject point;
  point.attrOrCreate("name").setWstring(u"P");
  point.attrOrCreate("nearest_edge_map_id").setUint(kMap);
  point.attrOrCreate("nearest_edge_parcell_id").setUint(parcel);
  point.attrOrCreate("nearest_edge_edge_id").setUint(edge);
  point.attrOrCreate("ratio_part1_to_whole").setDouble(ratio);
  point.attrOrCreate("edge_coordinates_part1").setCoordArray({first, at});
  point.attrOrCreate("edge_coordinates_part2").setCoordArray({at, last});
  point.attrOrCreate("turn_back_disabled").setBool(false);
  point.attrOrCreate("nearest_edge_line_model_id").setUint(0);
  return point;
}

// Node k of roadAtlas lies k x 100 m east.
P node(int k) { return place(100 * k, 0); }
// A point on e0, e1 or e2 at `ratio`.
kanagom::usrObject onRoad(uint16_t edge, double ratio) {
  return pointOn(edge, ratio, node(edge), place(static_cast<int>(100 * (edge + ratio)), 0), node(edge + 1));
}

class RtgCoreTest : public ::testing::Test {
 protected:
  RtgCoreTest() {
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    tube.registerEffector(&whole);
    tube.registerEffector(&meat);
    tube.registerEffector(&find);
  }
  ~RtgCoreTest() override { core.reset(); }

  void open(const std::string& description = roadAtlas()) {
    atlas = provider_fixture::makeAtlas(dir.file("atlas"), description);
    core = std::make_unique<CountingCore>(tube, *atlas);
    settings = beacon::createDoc(1);
    core->init(true, 0, 0, *settings, nullptr);
    ASSERT_TRUE(core->opened());
  }
  // Copies left in the tube by routes.
  size_t copiesInTube() {
    size_t n = 0;
    for (const kanagom::usrObject& object : tube.findMatching(kanagom::usrObjectLoose())) {
      if (object.hasAttribute("rtg_points_set_name") &&
          object.attpByName("rtg_points_set_name").valueWstring(u"").starts_with(u"__copy_for_route_")) {
        ++n;
      }
    }
    return n;
  }
  rtg::Route& routeOf(uint32_t id) {
    rtg::Route* route = core->routeById(id);
    if (route == nullptr) throw std::runtime_error("no route");
    return *route;
  }
  Points geometryOf(rtg::Route& route, uint32_t leg, uint32_t item) {
    Points out;
    route.pointInfo(leg, item)->geometry.toVector(out);
    return out;
  }

  testsupport::TempDir dir;
  kanagom::tube tube;
  kanagom::wholeSimple whole;
  uotest::lineModelMeat meat;
  uotest::modelFinder find{meat};
  std::unique_ptr<AtlasTree> atlas;
  std::unique_ptr<beacon::Doc> settings;
  std::unique_ptr<CountingCore> core;
};

TEST_F(RtgCoreTest, ConstructionInitAndDestruction) {
  open();
  EXPECT_EQ(rtg::currentCore(), core.get());
  ASSERT_NE(rtg::routeLineProfile(), nullptr);
  ASSERT_NE(core->pointProfile(), nullptr);
  EXPECT_EQ(core->pointProfile()->profileName(), "routing_point");
  EXPECT_NE(core->navigationData(), nullptr);
  // The manoeuvre analysis reads traffic side and data vendor from here.
  EXPECT_EQ(core->atlas(), static_cast<const AtlasComposer*>(atlas.get()));
  EXPECT_EQ(core->pointTypeValues(), "departure,waypoint,destination,home,invalid");
  kanagom::HighlightsProfile layer(&tube);
  core->setHighlights(&layer);
  EXPECT_EQ(core->highlights(), &layer);

  uint32_t first = core->computeRoute({onRoad(0, 0.5), onRoad(2, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading);
  uint32_t second = core->computeRoute({onRoad(2, 0.5), onRoad(0, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(first, 0u);
  ASSERT_EQ(second, first + 1);
  EXPECT_GT(copiesInTube(), 0u);
  core.reset();
  EXPECT_EQ(copiesInTube(), 0u);
  EXPECT_EQ(rtg::routeLineProfile(), nullptr);
  EXPECT_EQ(rtg::currentCore(), nullptr);
}

TEST_F(RtgCoreTest, LegsAreThePathsOfTheProvider) {
  // A 60 x 60 grid of two-way roads; points on three of its edges.
  std::string folder = dir.file("grid");
  atlas_fixture::writeGridAtlas(folder, "--rows 60 --cols 60 --two-way --maps 1 --names germany_ta --routing-table");
  atlas = provider_fixture::loadAtlas(folder);
  core = std::make_unique<CountingCore>(tube, *atlas);
  settings = beacon::createDoc(1);
  core->init(true, 0, 0, *settings, nullptr);
  ASSERT_TRUE(core->opened());

  struct Stop {
    uint16_t edge;
    double ratio;
  };
  const std::vector<Stop> stops{{3, 0.25}, {70, 0.5}, {200, 0.75}};
  std::vector<kanagom::usrObject> points;
  for (const Stop& s : stops) points.push_back(pointOn(s.edge, s.ratio, place(0, 0), place(1, 0), place(2, 0)));
  uint32_t id = core->computeRoute(points, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_GE(id, 1u);
  rtg::Route& route = routeOf(id);
  ASSERT_EQ(route.legCount(), 2u);
  for (uint32_t leg = 0; leg < 2; ++leg) {
    core->provider()->setRouteType(0, 0);
    auto expected = core->provider()->computeRoute(MapEdgeKey{kMap, 0, stops[leg].edge, 0}, stops[leg].ratio, true,
                                                   MapEdgeKey{kMap, 0, stops[leg + 1].edge, 0}, stops[leg + 1].ratio);
    ASSERT_TRUE(expected);
    EXPECT_EQ(route.leg(leg).items(), *expected) << leg;
  }
  EXPECT_EQ(core->legsDone, 2);
  EXPECT_TRUE(core->removeRoute(id));
  EXPECT_EQ(core->routeById(id), nullptr);
  EXPECT_FALSE(core->removeRoute(id));

  // One routing point: a route without legs.
  uint32_t single = core->computeRoute({points[0]}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_GT(single, id);
  EXPECT_EQ(routeOf(single).legCount(), 0u);

  // A long search broken by an exception: logged at the leg, no route.
  core->throwInSearch = true;
  testsupport::LogFileCapture log(dir);
  size_t routes = core->routeCount();
  kanagom::usrObject farCorner = pointOn(60 * 59 - 1, 0.5, place(0, 0), place(1, 0), place(2, 0));
  EXPECT_EQ(core->computeRoute({points[0], farCorner}, 0, 0, rtg::RtgCore::kNoHeading), 0u);
  EXPECT_GT(core->progressCalls, 0);
  EXPECT_EQ(core->routeCount(), routes);
  std::string text = log.text();
  EXPECT_NE(text.find("ERR"), std::string::npos) << text;
  EXPECT_NE(text.find("Exception  caught: "), std::string::npos) << text;
  EXPECT_NE(text.find("RtgCore.cc("), std::string::npos) << text;
  EXPECT_NE(text.find("message:'boom'"), std::string::npos) << text;
  // The provider is not left in the middle of the broken search.
  core->throwInSearch = false;
  EXPECT_NE(core->computeRoute({points[0], farCorner}, 0, 0, rtg::RtgCore::kNoHeading), 0u);
}

TEST_F(RtgCoreTest, AFailedLegLeavesNoRoute) {
  open();
  kanagom::usrObject away = pointOn(7, 0.5, place(900, 0), place(950, 0), place(1000, 0));
  EXPECT_EQ(core->computeRoute({onRoad(0, 0.5), away, onRoad(2, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading), 0u);
  EXPECT_EQ(core->routeCount(), 0u);
  EXPECT_EQ(copiesInTube(), 0u);
  EXPECT_EQ(core->legsDone, 1);
}

TEST_F(RtgCoreTest, LeavingDirection) {
  // The point with its edge's first vertex due south and the next due north.
  const Points part1{place(0, -100), place(0, 0)};
  const Points part2{place(0, 0), place(0, 100)};
  struct Case {
    uint16_t heading;
    uint8_t direction;
  };
  for (const Case& c : std::vector<Case>{{90, 0}, {170, 1}, {0, 0}, {190, 1}, {270, 0}, {359, 0}}) {
    EXPECT_EQ(rtg::RtgCore::leavingDirection(part1, part2, c.heading), c.direction) << c.heading;
  }
  // Without points towards one side the other is taken.
  EXPECT_EQ(rtg::RtgCore::leavingDirection({}, part2, 180), 0);
  EXPECT_EQ(rtg::RtgCore::leavingDirection(part1, {place(0, 0)}, 0), 1);
}

TEST_F(RtgCoreTest, AHeadingAgainstAOneWayStreetIsDroppedForASecondTry) {
  open();
  // e4 runs north from node 3; heading south points against it.
  kanagom::usrObject start = pointOn(4, 0.5, place(300, 0), place(300, 50), place(300, 100));
  kanagom::usrObject end = pointOn(5, 0.5, place(300, 100), place(300, 150), place(300, 200));
  testsupport::LogFileCapture log(dir);
  uint32_t id = core->computeRoute({start, end}, 0, 0, 180);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(log.count("Routing: limits"), 2u) << log.text();
  EXPECT_EQ(routeOf(id).item(0, 0).direction, 0);
  // Heading north is taken at once.
  EXPECT_NE(core->computeRoute({start, end}, 0, 0, 10), 0u);
  EXPECT_EQ(log.count("Routing: limits"), 3u);
}

TEST_F(RtgCoreTest, AWaypointThatMustNotTurnBack) {
  open();
  // Arriving on e1 eastwards, then back to e0: turning back is the short
  // way; without turning back the route goes round the loop e2, e3.
  for (bool disabled : {false, true}) {
    kanagom::usrObject waypoint = onRoad(1, 0.5);
    waypoint.attrOrCreate("turn_back_disabled").setBool(disabled);
    uint32_t id = core->computeRoute({onRoad(0, 0.2), waypoint, onRoad(0, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading);
    ASSERT_NE(id, 0u);
    const RouteItem& leaving = routeOf(id).item(1, 0);
    EXPECT_EQ(leaving.edge, 1);
    EXPECT_EQ(leaving.direction, disabled ? 0 : 1) << disabled;
    EXPECT_EQ(routeOf(id).leg(1).itemCount(), disabled ? 4u : 2u) << disabled;
  }
  // A dead end ahead: the leg is computed again with both directions.
  kanagom::usrObject deadEnd = pointOn(6, 0.5, node(2), place(200, 50), place(200, 100));
  deadEnd.attrOrCreate("turn_back_disabled").setBool(true);
  testsupport::LogFileCapture log(dir);
  uint32_t id = core->computeRoute({onRoad(1, 0.5), deadEnd, onRoad(1, 0.2)}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(log.count("Routing: limits"), 3u) << log.text();
  EXPECT_EQ(routeOf(id).item(1, 0).direction, 1);

  // A previous leg whose last record has no travelled part gives no
  // arrival heading: the next leg is computed once, either way.
  kanagom::usrObject bare = onRoad(1, 0.5);
  bare.attrOrCreate("edge_coordinates_part1").setCoordArray({});
  bare.attrOrCreate("turn_back_disabled").setBool(true);
  EXPECT_NE(core->computeRoute({onRoad(0, 0.2), bare, onRoad(0, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading), 0u);
  EXPECT_EQ(log.count("Routing: limits"), 5u) << log.text();
}

TEST_F(RtgCoreTest, TheEndRecordsHoldTheTravelledParts) {
  open();
  const P a = place(20, 0), b = place(250, 0);
  kanagom::usrObject from = pointOn(0, 0.2, node(0), a, node(1));
  kanagom::usrObject to = pointOn(2, 0.5, node(2), b, node(3));
  uint32_t id = core->computeRoute({from, to}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(id, 0u);
  rtg::Route& route = routeOf(id);
  const uint32_t last = route.leg(0).itemCount() - 1;
  ASSERT_EQ(last, 2u);
  EXPECT_EQ(geometryOf(route, 0, 0), (Points{a, node(1)}));
  EXPECT_EQ(geometryOf(route, 0, last), (Points{node(2), b}));
  EXPECT_TRUE(route.isPointLocked(0, 0));
  EXPECT_TRUE(route.isPointLocked(0, last));

  // The other way round: both ends travelled against their edge.
  id = core->computeRoute({to, from}, 0, 0, rtg::RtgCore::kNoHeading);
  rtg::Route& back = routeOf(id);
  ASSERT_EQ(back.item(0, 0).direction, 1);
  EXPECT_EQ(geometryOf(back, 0, 0), (Points{b, node(2)}));
  EXPECT_EQ(geometryOf(back, 0, 2), (Points{node(1), a}));

  // Both points on one edge, the second further on: one item from the one
  // to the other, and no end connector.
  id = core->computeRoute({onRoad(1, 0.2), onRoad(1, 0.7)}, 0, 0, rtg::RtgCore::kNoHeading);
  rtg::Route& one = routeOf(id);
  ASSERT_EQ(one.leg(0).itemCount(), 1u);
  EXPECT_EQ(geometryOf(one, 0, 0), (Points{place(120, 0), place(170, 0)}));
  EXPECT_TRUE(one.isPointLocked(0, 0));
  EXPECT_EQ(one.leg(0).endConnector(tube), 0u);
}

TEST(RtgCoreMergeTest, TwoPartsOfOneEdge) {
  // V0 (0,0), V1 (0,100), V2 (100,200), V3 (100,300).
  const P v0{0, 0}, v1{0, 100}, v2{100, 200}, v3{100, 300};
  auto rev = [](Points p) { return Points(p.rbegin(), p.rend()); };
  struct Case {
    Points a, b, want;
  };
  const P f1{0, 20}, t1{0, 80}, f2{0, 50}, t2{50, 150}, f3{100, 250}, t3{0, 50};
  for (const Case& c : std::vector<Case>{
           // Direction 0: A2 of the from point, B1 of the to point.
           {{f1, v1, v2, v3}, {v0, t1}, {f1, t1}},
           {{f2, v1, v2, v3}, {v0, v1, t2}, {f2, v1, t2}},
           // Direction 1: A1 and B2, both reversed.
           {rev({v0, v1, v2, f3}), rev({t3, v1, v2, v3}), {f3, v2, v1, t3}},
           {{}, {}, {}},
       }) {
    EXPECT_EQ(rtg::RtgCore::merge(c.a, c.b), c.want);
  }
}

TEST_F(RtgCoreTest, ConnectorLinesAndTheHighlight) {
  open();
  kanagom::HighlightsProfile layer(&tube);
  core->setHighlights(&layer);
  uint32_t id = core->computeRoute({onRoad(0, 0.2), onRoad(2, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(id, 0u);
  rtg::Route& route = routeOf(id);
  // The copies carry the line model their snapping found.
  for (uint32_t i : {0u, 1u}) {
    kanagom::usrObject copy = route.routingPoints()[i];
    copy.attrOrCreate("nearest_edge_line_model_id").setUint(i == 0 ? 7 : 9);
  }
  rtg::Leg& leg = route.leg(0);
  meat.calls.clear();
  uint32_t start = leg.startConnector(tube);
  ASSERT_NE(start, 0u);
  EXPECT_EQ(leg.startConnector(tube), start) << "made once";
  std::vector<uotest::recordingMeat::call> models = meat.callsOf("model_param");
  ASSERT_FALSE(models.empty());
  for (const auto& call : models) EXPECT_EQ(call.args.at(1).valueUint(0), 7u);
  kanagom::usrObjectLoose byId;
  byId.attrOrCreate("_id").setUint(start);
  std::vector<kanagom::usrObject> found = tube.findMatching(byId);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attpByName("status").valueInt(0), 1);
  EXPECT_EQ(found[0].attpByName("coordinates").coordArray(), geometryOf(route, 0, 0));
  EXPECT_EQ(found[0].profileOf(), rtg::routeLineProfile());

  // The highlight: both connectors' map elements beside the inner item.
  ASSERT_TRUE(route.drawHighlight(u"route", u"current", u"00C0A0", true));
  uint32_t end = leg.endConnector(tube);
  ASSERT_NE(end, 0u);
  std::vector<magma::MpvIds> connectors;
  for (uint32_t c : {start, end}) {
    byId.attrOrCreate("_id").setUint(c);
    for (const magma::MpvIds& ids : tube.findMatching(byId).at(0).attpByName("map_ids_array").mpvArray()) {
      connectors.push_back(ids);
    }
  }
  ASSERT_EQ(connectors.size(), 2u);
  std::vector<kanagom::usrObject> groups;
  for (kanagom::usrObject& object : tube.findMatching(kanagom::usrObjectLoose())) {
    if (object.hasAttribute("group_name")) groups.push_back(object);
  }
  ASSERT_EQ(groups.size(), 1u);
  // Records of 7 words: entry, entry, highlight category, then the element.
  std::vector<uint16_t> data = groups[0].attpByName("highlight_data").ushortArray();
  ASSERT_EQ(data.size(), 21u);
  const auto element = [&](size_t r) {
    return std::vector<uint16_t>{data[r * 7 + 3], data[r * 7 + 4], data[r * 7 + 5], data[r * 7 + 6]};
  };
  EXPECT_EQ(element(0), (std::vector<uint16_t>{connectors[0].sheet, connectors[0].plot, connectors[0].entity,
                                               connectors[0].category}));
  EXPECT_EQ(element(1), (std::vector<uint16_t>{connectors[1].sheet, connectors[1].plot, connectors[1].entity,
                                               connectors[1].category}));
  EXPECT_EQ(element(2), (std::vector<uint16_t>{kMap, 0, 1, 1})) << "the inner item e1";

  // The route's removal takes both connectors along.
  ASSERT_TRUE(core->removeRoute(id));
  for (uint32_t c : {start, end}) {
    byId.attrOrCreate("_id").setUint(c);
    EXPECT_TRUE(tube.findMatching(byId).empty()) << c;
  }
}

// A highlight reads the style of each line model its connectors use once,
// however many connectors use it, and every connector line gets the style
// of its own model; connectors made after the highlight read it again.
TEST_F(RtgCoreTest, AHighlightReadsEachConnectorModelOnce) {
  open();
  kanagom::HighlightsProfile layer(&tube);
  core->setHighlights(&layer);
  uint32_t id = core->computeRoute({onRoad(0, 0.2), onRoad(1, 0.5), onRoad(2, 0.5)}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(id, 0u);
  rtg::Route& route = routeOf(id);
  ASSERT_EQ(route.legCount(), 2u);
  const uint32_t models[] = {7, 9, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    kanagom::usrObject copy = route.routingPoints()[i];
    copy.attrOrCreate("nearest_edge_line_model_id").setUint(models[i]);
  }
  meat.calls.clear();
  ASSERT_TRUE(route.drawHighlight(u"route", u"current", u"00C0A0", true));
  std::map<uint32_t, size_t> readsByModel;
  for (const auto& call : meat.callsOf("model_param")) ++readsByModel[call.args.at(1).valueUint(0)];
  EXPECT_EQ(readsByModel, (std::map<uint32_t, size_t>{{7, 9}, {9, 9}}));
  std::vector<uint32_t> connectors;
  for (uint32_t leg : {0u, 1u}) {
    for (uint32_t c : {route.leg(leg).startConnector(tube), route.leg(leg).endConnector(tube)}) {
      if (c != 0) connectors.push_back(c);
    }
  }
  ASSERT_GE(connectors.size(), 3u);
  kanagom::usrObjectLoose byId;
  for (uint32_t c : connectors) {
    byId.attrOrCreate("_id").setUint(c);
    const kanagom::usrObject line = tube.findMatching(byId).at(0);
    EXPECT_EQ(line.attpByName("line_width").valueUint(0), 3u) << c;
    EXPECT_EQ(line.attpByName("end_type").valueString(""), "round") << c;
  }

  uint32_t other = core->computeRoute({onRoad(0, 0.3), onRoad(2, 0.6)}, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(other, 0u);
  meat.calls.clear();
  ASSERT_NE(routeOf(other).leg(0).startConnector(tube), 0u);
  EXPECT_EQ(meat.callsOf("model_param").size(), 9u) << "read afresh after the highlight";
  // Gone before the layer is.
  EXPECT_TRUE(core->removeRoute(other));
  EXPECT_TRUE(core->removeRoute(id));
}

TEST_F(RtgCoreTest, AnInitWhoseOpenThrowsIsLogged) {
  provider_fixture::makeAtlas(dir.file("atlas"), roadAtlas());
  FailingAtlas failing(platform::utf8ToUtf16(dir.file("atlas") + "/atlas.xml"));
  failing.setSelectionById(u"allmaps", 1);
  failing.selectAll(AtlasSheet::kOn);
  rtg::RtgCore broken(tube, failing);
  settings = beacon::createDoc(1);
  failing.failing = true;
  {
    testsupport::LogFileCapture log(dir);
    broken.init(true, 0, 0, *settings, nullptr);
    EXPECT_NE(log.text().find("message:'no files'"), std::string::npos) << log.text();
  }
  EXPECT_FALSE(broken.opened());
  EXPECT_NE(broken.pointProfile(), nullptr);
  failing.failing = false;
  broken.init(true, 0, 0, *settings, nullptr);
  EXPECT_TRUE(broken.opened());
  // A later failing open leaves the graphs open.
  failing.failing = true;
  broken.init(true, 0, 0, *settings, nullptr);
  EXPECT_TRUE(broken.opened());
}

}  // namespace
