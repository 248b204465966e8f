// Routes over a fake routing core: the copies of the routing points in the
// tube, walking the items, totals, manoeuvre summaries and the highlight.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/logger.h"
#include "routing/Route.h"
#include "routing/RoutePosition.h"
#include "routing/real_point_core.h"
#include "routing/route_fixture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

namespace {

using route_fixture::FakeCore;
using route_fixture::RealPointCore;
using route_fixture::items;
using LegItem = std::pair<uint32_t, uint32_t>;

// Builds one source point for a route. checkCopies compares name, description and coordinate of
// each copy with these values, so all three are set here, and the description is derived from the
// name to differ between points.
kanagom::usrObject routingPoint(kanagom::profile* profile, const char* type, const std::u16string& name) {
  kanagom::usrObject point = kanagom::usrObject::build(
      profile, {{"type", 7, {std::string(FakeCore::kTypes), std::string(type)}},
                     {"name", 9, {name}},
                     {"description", 9, {name + u" text"}},
                     {"unsnapped_coordinate", 10, {std::int64_t{180000000}, std::int64_t{36000000}}}});
  return point;
}

// Routes made from points "home", "waypoint", "home" of the core's point
// profile: consecutive ids, the copies in the route's set with the copied
// attributes and types, and their removal with the route. `more` looks at
// the copies while the route lives.
void checkCopies(FakeCore& core, const std::function<void(const std::vector<kanagom::usrObject>&)>& more = {}) {
  kanagom::profile* profile = core.pointProfile();
  std::vector<kanagom::usrObject> points = {routingPoint(profile, "home", u"A"),
                                            routingPoint(profile, "waypoint", u"B"),
                                            routingPoint(profile, "home", u"C")};
  // The first route exists only to show that ids are consecutive. Deleting it before the tube is
  // searched also proves that a route removes its own copies alone, since the second route's three
  // must still be found.
  std::unique_ptr<rtg::Route> first = core.makeRoute({}, points);
  std::unique_ptr<rtg::Route> route = core.makeRoute({}, points);
  const uint32_t id = route->id();
  EXPECT_EQ(id, first->id() + 1);
  first.reset();
  const std::string digits = std::to_string(id);
  const std::u16string setName = u"__copy_for_route_" + std::u16string(digits.begin(), digits.end());
  EXPECT_EQ(route->pointSetName(), setName);

  std::vector<kanagom::usrObject> copies = core.objectsWith("rtg_points_set_name", setName);
  ASSERT_EQ(copies.size(), 3u);
  // The type of a copy follows from its place in the list, not from the source: home, waypoint,
  // home become departure, waypoint, destination.
  const char* types[] = {"departure", "waypoint", "destination"};
  for (size_t i = 0; i < copies.size(); ++i) {
    const kanagom::usrObject& copy = copies[i];
    // Copies and routing points are paired by index, so the search has to return the objects in
    // the order of the route's points.
    EXPECT_TRUE(copy.isSameObject(route->routingPoints()[i])) << i;
    EXPECT_EQ(copy.profileOf(), profile) << i;
    const kanagom::attribute& type = copy.attributeByName("type");
    EXPECT_EQ(type.valueString(""), types[i]) << i;
    EXPECT_EQ(type.allowedValues(),
              (std::vector<std::string>{"departure", "waypoint", "destination", "home", "invalid"}))
        << i;
    for (const char* name : {"name", "description", "unsnapped_coordinate"}) {
      EXPECT_TRUE(copy.attributeByName(name) == points[i].attributeByName(name)) << i << " " << name;
    }
  }
  // This has to run before the removal below, which deletes the copies from the tube.
  if (more) more(copies);
  // The sources are untouched.
  EXPECT_EQ(points[0].attributeByName("type").valueString(""), "home");

  // Leaving the table deletes the route, which then finds itself gone.
  core.routes[id] = std::move(route);
  EXPECT_TRUE(core.removeRoute(id));
  EXPECT_EQ(core.removals, 1);
  EXPECT_TRUE(core.objectsWith("rtg_points_set_name", setName).empty());
  // The id has left the table, so a second removal reports false and is not counted.
  EXPECT_FALSE(core.removeRoute(id));
  EXPECT_EQ(core.removals, 1);
}

TEST(RouteTest, CopiesOfTheRoutingPoints) {
  FakeCore core;
  checkCopies(core);
}

TEST(RouteTest, CopiesTakeTheRoutingPointProfile) {
  RealPointCore core;
  // A road about 15 m north of the points' unsnapped coordinate.
  core.polylines[7] = {{179990000, 36000500}, {180010000, 36000500}};
  core.descriptions[7] = {u"High St", u"A1", u"road", u"Vaduz"};
  // Edge 7 links the polyline, the description and the nearest-edge answer. All three must be set
  // before checkCopies creates the points, because the copies are expected to carry values taken
  // from them.
  core.nearest = {7};
  checkCopies(core, [](const std::vector<kanagom::usrObject>& copies) {
    const char16_t* icons[] = {u"routing-start.png", u"routing-waypoint.png", u"routing-end.png"};
    for (size_t i = 0; i < copies.size(); ++i) {
      const kanagom::usrObject& copy = copies[i];
      EXPECT_EQ(copy.attributeByName("icon_file_path").valueWstring(u""), icons[i]) << i;
      EXPECT_EQ(copy.attributeByName("nearest_edge_edge_id").valueUint(0), 7u) << i;
      // The y value has moved from the unsnapped 36000000 to the road at 36000500, give or take 17
      // units.
      EXPECT_NEAR(copy.attributeByName("position").valueCoord({0, 0}).y, 36000500, 17) << i;
      EXPECT_EQ(copy.attributeByName("town").valueWstring(u""), u"Vaduz") << i;
      EXPECT_TRUE(copy.attributeByName("hidden").valueBool(false)) << i;
    }
    // The fallback 99 differs from the expected 0, so an order that was never set cannot pass.
    EXPECT_EQ(copies[1].attributeByName("order").valueUint(99), 0u) << "the waypoint is numbered";
  });
  // The core's edge questions reach the map through the profile.
  geometry::Vector out;
  // The last number of the key is the direction. With 1 the polyline comes back reversed, so its
  // stored end, 180010000, is the first point.
  ASSERT_TRUE(core.edgePoints({20, 0, 7, 1}, out));
  EXPECT_EQ(out[0], (TmPoint<int>{180010000, 36000500}));
  rtg::EdgeTexts texts;
  ASSERT_TRUE(core.edgeDescription({20, 0, 7, 0}, texts));
  EXPECT_EQ(texts, (rtg::EdgeTexts{u"High St", u"A1", u"road", u"Vaduz"}));
  EXPECT_FALSE(core.edgeDescription({20, 0, 8, 0}, texts));
}

TEST(RouteTest, Walking) {
  FakeCore core;
  rtg::Route& route = core.addRoute({items({10, 20}), items({30}), items({40})});
  rtg::Route& gapped = core.addRoute({items({10}), {}, items({40})});
  struct Case {
    rtg::Route* route;
    bool forward;
    LegItem from;
    bool moved;
    LegItem to;
  };
  // A step that would leave the route returns false and keeps the place. Stepping back from leg 2
  // of the gapped route enters its empty leg 1, where the last index, 0 - 1, wraps to 0xFFFFFFFF.
  // The step still returns true, so callers must not use the item index unchecked.
  const Case cases[] = {
      {&route, true, {0, 0}, true, {0, 1}},
      {&route, true, {0, 1}, true, {1, 0}},
      {&route, true, {2, 0}, false, {2, 0}},
      {&route, false, {0, 1}, true, {0, 0}},
      {&route, false, {2, 0}, true, {1, 0}},
      {&route, false, {0, 0}, false, {0, 0}},
      {&gapped, false, {2, 0}, true, {1, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    LegItem at = c.from;
    bool moved = c.forward ? c.route->nextPoint(at.first, at.second) : c.route->previousPoint(at.first, at.second);
    EXPECT_EQ(moved, c.moved) << c.forward << " " << c.from.first << ":" << c.from.second;
    EXPECT_EQ(at, c.to) << c.forward << " " << c.from.first << ":" << c.from.second;
  }
  EXPECT_TRUE(route.isLastPoint(2, 0));
  EXPECT_FALSE(route.isLastPoint(1, 0));
  EXPECT_EQ(route.pointInfo(0, 2), nullptr);  // the item count
  EXPECT_EQ(route.pointInfo(3, 0), nullptr);
  EXPECT_EQ(route.pointInfo(0, 1)->edge, 1);
  // The end of a leg is its last item at full length, offset 20 of item 1, and not the start of
  // the next leg.
  rtg::RoutePosition last = route.leg(0).endPosition();
  EXPECT_EQ(std::make_tuple(last.leg(), last.item(), last.offset()), std::make_tuple(0u, 1u, 20u));
}

TEST(RouteTest, TotalsAreSummedOnce) {
  FakeCore core;
  // This leg has 0 m and 500 + 499 = 999 ms, yet it reports 1 m and 1 s. The route totals add up
  // these leg values: 1 + 300 = 301 and 1 + 30 = 31.
  std::vector<RouteItem> fast = items({0, 0});
  fast[0].time = 500;
  fast[1].time = 499;
  rtg::Route& route = core.addRoute({fast, items({100, 200})});
  EXPECT_EQ(route.leg(0).length(), 1u);
  EXPECT_EQ(route.leg(0).durationSeconds(), 1u);
  EXPECT_EQ(route.leg(1).length(), 300u);
  EXPECT_EQ(route.leg(1).durationSeconds(), 30u);
  EXPECT_EQ(route.totalLength(), 301u);
  EXPECT_EQ(route.totalSeconds(), 31u);
  // The totals were fixed by the first request, so the 50 m of this later leg do not turn 301 into
  // 351. Legs have to be appended before anyone asks for totals.
  route.appendLeg(std::make_unique<rtg::Leg>(route, 2, std::make_unique<std::vector<RouteItem>>(items({50}))));
  EXPECT_EQ(route.totalLength(), 301u);
  EXPECT_EQ(route.totalSeconds(), 31u);
}

ManoeuvreRecord turn(uint32_t weight) { return ManoeuvreRecord{2, 1, 0, weight}; }

// Only the street varies, so it tells which edge a summary took its texts from.
rtg::EdgeTexts texts(const std::u16string& street) { return rtg::EdgeTexts{street, u"A1", u"local road", u"Town"}; }

TEST(RouteTest, ManoeuvresAhead) {
  FakeCore core;
  // Leg 0: 10 m / 1499 ms, 20 m / 700 ms (weight 170), 30 m / 500 ms,
  // 40 m / 3000 ms (weight 255); leg 1: 50 m / 5000 ms (weight 85).
  std::vector<RouteItem> first = items({10, 20, 30, 40});
  first[0].time = 1499;
  first[1].time = 700;
  first[2].time = 500;
  first[3].time = 3000;
  // Starting at edge 4 continues the numbering of leg 0, so every item of the route has its own
  // street.
  rtg::Route& route = core.addRoute({first, items({50}, 4)});
  route.pointInfo(0, 1)->setManeuver(turn(170));
  route.pointInfo(0, 3)->setManeuver(turn(255));
  route.pointInfo(1, 0)->setManeuver(turn(85));
  for (uint16_t edge = 0; edge < 5; ++edge) core.descriptions[edge] = texts(u"Street " + std::u16string(1, u'0' + edge));

  struct Summary {
    uint32_t distance, time, weight;
    std::u16string street;
  };
  struct Case {
    const char* name;
    LegItem from;
    uint32_t maximum;
    int32_t minimum;
    std::vector<Summary> expected;
    LegItem end;
  };
  // A summary runs to the end of the item carrying the manoeuvre: 10 + 20 = 30 m and 1499 + 700 =
  // 2199 ms, cut to 2 s. Its texts come from the following item, across legs if needed; the last
  // item has none and uses its own. With minimum 200 the skipped items still count, 10 + 20 + 30 +
  // 40 = 100 m. A maximum of 0 looks at the first item only.
  const Case cases[] = {
      {"all of weight 85",
       {0, 0},
       10,
       85,
       {{30, 2, 170, u"Street 2"}, {70, 3, 255, u"Street 4"}, {50, 5, 85, u"Street 4"}},
       {1, 1}},
      {"the first only", {0, 0}, 1, 85, {{30, 2, 170, u"Street 2"}}, {0, 2}},
      {"weight 200", {0, 0}, 10, 200, {{100, 5, 255, u"Street 4"}}, {1, 1}},
      {"first item with a manoeuvre, maximum 0", {0, 1}, 0, 85, {{20, 0, 170, u"Street 2"}}, {0, 2}},
      {"first item below the minimum, maximum 0", {0, 1}, 0, 200, {}, {0, 2}},
      {"outside the route", {0, 4}, 10, 0, {}, {0, 4}},
  };
  for (const Case& c : cases) {
    LegItem at = c.from;
    // The call moves the pair it is given to the item after the last one examined, which is
    // checked below; a start outside the route is left as it was.
    std::vector<rtg::ManeuverSummary> got = route.distanceToManeuver(at.first, at.second, c.maximum, c.minimum);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].distance, c.expected[i].distance) << c.name << " " << i;
      EXPECT_EQ(got[i].time, c.expected[i].time) << c.name << " " << i;
      EXPECT_EQ(got[i].maneuver.weight, c.expected[i].weight) << c.name << " " << i;
      EXPECT_EQ(got[i].texts, texts(c.expected[i].street)) << c.name << " " << i;
    }
    EXPECT_EQ(at, c.end) << c.name;
  }

  // seekManeuver compares signed: a weight of 0xFFFFFFFF is -1.
  route.pointInfo(0, 0)->setManeuver(turn(0xFFFFFFFF));
  struct Seek {
    LegItem from;
    int32_t minimum;
    bool found;
    LegItem at;
  };
  // The search includes the starting item, so -1 stops at once, while 0 passes over it and finds
  // 170 on item 1. When nothing reaches 256, the pair is not restored but stays on the route's
  // last item.
  const Seek seeks[] = {
      {{0, 0}, 200, true, {0, 3}}, {{0, 0}, 0, true, {0, 1}}, {{0, 0}, -1, true, {0, 0}}, {{0, 0}, 256, false, {1, 0}},
  };
  for (const Seek& s : seeks) {
    LegItem at = s.from;
    EXPECT_EQ(route.seekManeuver(at.first, at.second, s.minimum), s.found) << s.minimum;
    EXPECT_EQ(at, s.at) << s.minimum;
  }
}

TEST(RouteTest, HighlightNeedsALayer) {
  FakeCore core;
  rtg::Route& route = core.addRoute({items({10, 20, 30})});
  // No layer is set on this core, unlike in the tests below, so drawing fails and removal reports
  // false as well.
  EXPECT_FALSE(route.drawHighlight(u"g", u"h", u"00C0A0", true));
  EXPECT_FALSE(route.removeHighlight());
  EXPECT_FALSE(route.hasHighlight());
}

TEST(RouteTest, HighlightGroup) {
  for (bool flag : {true, false}) {
    FakeCore core;
    core.layer = &core.ownLayer;
    // Leg 0 edges 0-3, leg 1 edges 10-11, leg 2 edges 20-22.
    rtg::Route& route = core.addRoute({items({10, 20, 30, 40}), items({5, 6}, 10), items({7, 8, 9}, 20)});
    ASSERT_TRUE(route.drawHighlight(u"route", u"current", u"00C0A0", flag));
    ASSERT_TRUE(route.hasHighlight());
    std::vector<kanagom::usrObject> group;
    for (kanagom::usrObject& object : core.tube.findMatching(kanagom::usrObjectLoose())) {
      if (object.hasAttribute("group_name")) group.push_back(object);
    }
    ASSERT_EQ(group.size(), 1u);
    const kanagom::usrObject& object = group.front();
    EXPECT_EQ(object.attributeByName("group_name").valueWstring(u""), u"route");
    EXPECT_EQ(object.attributeByName("highlight_name").valueWstring(u""), u"current");
    EXPECT_FALSE(object.attributeByName("expandable").valueBool(true));
    EXPECT_EQ(core.ownLayer.commits, 1);
    // Two entries: edges 1 and 2 of leg 0, edge 21 of leg 2 (entry,
    // entry, category, sheet, plot, entity, element category).
    std::vector<uint16_t> data = object.attributeByName("highlight_data").ushortArray();
    ASSERT_EQ(data.size(), 21u);
    for (size_t r = 0; r < 3; ++r) data[r * 7 + 2] = 0;  // the highlight categories handed out
    EXPECT_EQ(data, (std::vector<uint16_t>{0, 0, 0, 20, 0, 1, 1, 0, 0, 0, 20, 0, 2, 1, 0, 1, 0, 20, 0, 21, 1}));
    // The group flag went three times; the colour as the fill.
    for (const auto& call : core.meat.callsOf("show_highlight_partial")) {
      // The fallback is the opposite of the expected flag, so an argument without a value fails
      // for both settings.
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(call.args.at(i).valueBool(!flag), flag);
    }
    bool coloured = false;
    for (const auto& call : core.meat.callsOf("set_model_param")) {
      coloured |= call.args.at(3).valueWstring(u"") == u"00C0A0";
    }
    EXPECT_TRUE(coloured);

    // Drawn already: nothing more.
    uint32_t id = object.attributeByName("_id").valueUint(0);
    EXPECT_TRUE(route.drawHighlight(u"route", u"current", u"00C0A0", flag));
    EXPECT_EQ(core.ownLayer.commits, 1);
    EXPECT_TRUE(route.removeHighlight());
    EXPECT_TRUE(core.objectsWithId(id).empty());
    EXPECT_FALSE(route.hasHighlight());
    // With a layer present and nothing drawn, removal counts as a success. It reports false when
    // the object was expected but had vanished, as the next test shows.
    EXPECT_TRUE(route.removeHighlight());
  }
}

TEST(RouteTest, HighlightRemovalAndFailures) {
  FakeCore core;
  core.layer = &core.ownLayer;
  rtg::Route& route = core.addRoute({items({10, 20, 30})});

  // A highlight object that went behind the route's back: nothing deleted.
  ASSERT_TRUE(route.drawHighlight(u"g", u"h", u"00C0A0", true));
  kanagom::usrObjectLoose all;
  core.tube.deleteMatching(all);
  // Removal reports false because the object was already gone, but the route forgets the highlight
  // all the same.
  EXPECT_FALSE(route.removeHighlight());
  EXPECT_FALSE(route.hasHighlight());

  // An exception while drawing is logged and the partial group removed.
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(std::u16string(logPath.begin(), logPath.end())));
  core.ownLayer.throwOnCommit = true;
  EXPECT_FALSE(route.drawHighlight(u"g", u"h", u"00C0A0", true));
  // The logger is shared by the whole process, so it has to leave the file before the log is read
  // and the temporary directory goes away.
  Logger::instance().useStandardError();
  EXPECT_FALSE(route.hasHighlight());
  // The commit fails after drawing has begun, so an empty tube shows that no half-made object
  // stays behind.
  EXPECT_TRUE(core.tube.findMatching(all).empty());
  std::string log = testsupport::readFile(logPath);
  EXPECT_NE(log.find("Exception  caught: "), std::string::npos) << log;
  EXPECT_NE(log.find("Route.cc("), std::string::npos) << log;
  EXPECT_NE(log.find("message:'layer failed'"), std::string::npos) << log;

  // A drawn route takes its highlight along when it goes.
  core.ownLayer.throwOnCommit = false;
  std::unique_ptr<rtg::Route> other = core.makeRoute({items({10, 20, 30})});
  ASSERT_TRUE(other->drawHighlight(u"g", u"h", u"00C0A0", true));
  EXPECT_EQ(core.tube.findMatching(all).size(), 1u);
  // The route is deleted while the core still lives, since its destruction has to reach the tube
  // to take the object out.
  other.reset();
  EXPECT_TRUE(core.tube.findMatching(all).empty());
}

}  // namespace
