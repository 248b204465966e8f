// The route tracker on a fake local clock, with a routing-point profile
// whose snapping answers the nearest road edge the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "gps_core/GpsFixRecord.h"
#include "routing/RouteTracker.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/real_point_core.h"
#include "routing/route_fixture.h"
#include "routing_core/MapEdgeKey.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/profile.h"
#include "userobjects/rtg_point_profile.h"

namespace {

using navigation::SnappedRoutePosition;
using route_fixture::FakeCore;
using route_fixture::RealPointCore;
using route_fixture::items;

const kanagom::profile::attrTableEntry kPointAttributes[] = {
    {"type", 7, nullptr, nullptr, 16, "departure,waypoint,destination,home,invalid", 0, nullptr, 1},
    {"unsnapped_coordinate", 10, nullptr, nullptr, -1, nullptr, 0, nullptr, 1},
    {"prefered_direction", 2, nullptr, nullptr, -1, nullptr, 0, u"2147483647", 0},
    {"conversion", 8, nullptr, nullptr, 16, nullptr, 0, nullptr, 0},
    {"rtg_points_set_name", 9, nullptr, nullptr, 128, nullptr, 0, nullptr, 1},
    {"nearest_edge_map_id", 1, nullptr, nullptr, -1, nullptr, 0, u"0", 0},
    {"nearest_edge_parcell_id", 1, nullptr, nullptr, -1, nullptr, 0, u"0", 0},
    {"nearest_edge_edge_id", 1, nullptr, nullptr, -1, nullptr, 0, u"0", 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};
const kanagom::profile::actTableEntry kNoActions[] = {{nullptr, nullptr, nullptr, nullptr}};

// Snaps every new point to `nearest` (no edge: no "position", the edge
// words left at their defaults) and remembers what it was asked.
class SnappingProfile : public kanagom::profile {
 public:
  SnappingProfile() { defineFromTable(kPointAttributes, kNoActions, false); }
  std::string profileName() const override { return "routing_point"; }
  bool reservedQuery(const kanagom::attribute&, kanagom::attribute&) override { return false; }
  bool applyAction(kanagom::usrObject&, std::int32_t, kanagom::usrObject*) override { return false; }
  bool isActionAvailable(kanagom::usrObject&, std::int32_t) override { return false; }

  bool attach(kanagom::usrObject& point) override {
    ++snaps;
    type = point.attributeByName("type").valueString("");
    setName = point.attributeByName("rtg_points_set_name").valueWstring(u"");
    direction = point.attributeByName("prefered_direction").valueInt(0);
    if (!nearest) return true;
    point.attrOrCreate("position").setCoord(point.attributeByName("unsnapped_coordinate").valueCoord(kMissingPoint));
    point.attrOrCreate("nearest_edge_map_id").setUint(nearest->mapId);
    point.attrOrCreate("nearest_edge_parcell_id").setUint(nearest->parcel);
    point.attrOrCreate("nearest_edge_edge_id").setUint(nearest->edge);
    return true;
  }

  std::optional<MapEdgeKey> nearest;
  int snaps = 0;
  std::string type;
  std::u16string setName;
  int32_t direction = 0;
};

platform::CalendarTime at(int second) { return {2026, 12, 15, 10, second / 60, second % 60, 0, 2}; }

GpsFixRecord fixWith(uint8_t valid, int16_t course = 0x7FFF) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = 1000;
  fix.latitude = 2000;
  fix.course = course;
  fix.fix = valid;
  return fix;
}

// Two 1000 m items on edges 0 and 1 of map 20, parcel 0.
class RouteTrackerTest : public ::testing::Test {
 protected:
  RouteTracker::State stateAt(int second, uint32_t item, uint32_t offset, int32_t snapDistance,
                              uint8_t valid = 1) {
    clock.clock().setLocalTime(at(second));
    snapped.set(&route, 0, item, offset, {1000, 2000}, snapDistance, 0);
    return tracker.state(fixWith(valid), snapped, &points);
  }

  testsupport::ScopedManualClock clock{at(0)};
  FakeCore core;
  rtg::Route& route = core.addRoute({items({1000, 1000})});
  SnappingProfile points;
  SnappedRoutePosition snapped;
  RouteTracker tracker;
};

TEST_F(RouteTrackerTest, GpsIsLostAfterTenSecondsWithoutAValidFix) {
  EXPECT_EQ(stateAt(0, 0, 0, 5, 0), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(9, 0, 0, 5, 0), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(10, 0, 0, 5, 0), RouteTracker::kGpsLost);
  EXPECT_EQ(stateAt(11, 0, 0, 5, 255), RouteTracker::kGpsLost);
  // A valid fix starts the count afresh.
  EXPECT_EQ(stateAt(12, 0, 0, 5, 1), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(13, 0, 0, 5, 0), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(22, 0, 0, 5, 0), RouteTracker::kOnRoute);

  GpsFixRecord noPosition = fixWith(1);
  noPosition.longitude = GpsFixRecord::kNoCoordinate;
  noPosition.latitude = GpsFixRecord::kNoCoordinate;
  EXPECT_EQ(tracker.state(noPosition, snapped, &points), RouteTracker::kNoPosition);
}

TEST_F(RouteTrackerTest, OffTheRouteOnlyAfterThreeSecondsFarOutAndAnotherEdge) {
  points.nearest = MapEdgeKey{20, 0, 7, 0};
  EXPECT_EQ(stateAt(0, 0, 100, 5), RouteTracker::kOnRoute);
  // 35 m is within base + 30: the map is never asked.
  for (int second = 1; second <= 6; ++second) EXPECT_EQ(stateAt(second, 0, 100, 35), RouteTracker::kOnRoute);
  EXPECT_EQ(points.snaps, 0);
  // 40 m: asked once three seconds have passed since the last close fix.
  EXPECT_EQ(stateAt(7, 0, 100, 40), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(8, 0, 100, 40), RouteTracker::kOnRoute);
  EXPECT_EQ(points.snaps, 0);
  EXPECT_EQ(stateAt(9, 0, 100, 40), RouteTracker::kOffRoute);
  EXPECT_EQ(points.snaps, 1);
  EXPECT_EQ(points.type, "departure");
  EXPECT_EQ(points.setName, u"_snap_test");
  EXPECT_EQ(points.direction, 2147483647);

  // On the route item's own edge the test passes, and runs on every fix
  // while the distance stays out.
  points.nearest = MapEdgeKey{20, 0, 0, 0};
  EXPECT_EQ(stateAt(10, 0, 100, 40), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(11, 0, 100, 40), RouteTracker::kOnRoute);
  EXPECT_EQ(points.snaps, 3);
}

TEST_F(RouteTrackerTest, TheFirstFixAfterARestartIsTestedAtOnce) {
  struct Case {
    const char* name;
    std::optional<MapEdgeKey> nearest;
    int32_t snapDistance;
    RouteTracker::State state;
    int snaps;
  };
  const Case cases[] = {
      {"another edge", MapEdgeKey{20, 0, 7, 0}, 30, RouteTracker::kOffRoute, 1},
      {"another parcel", MapEdgeKey{20, 1, 1, 0}, 30, RouteTracker::kOffRoute, 1},
      {"the route item's edge", MapEdgeKey{20, 0, 1, 0}, 30, RouteTracker::kOnRoute, 1},
      {"no edge found", std::nullopt, 30, RouteTracker::kOffRoute, 1},
      {"close enough not to ask", MapEdgeKey{20, 0, 7, 0}, 29, RouteTracker::kOnRoute, 0},
      {"not snapped at all", MapEdgeKey{20, 0, 1, 0}, -1, RouteTracker::kOnRoute, 1},
  };
  for (const Case& c : cases) {
    tracker.restart();
    points.nearest = c.nearest;
    points.snaps = 0;
    EXPECT_EQ(stateAt(0, 1, 100, c.snapDistance), c.state) << c.name;
    EXPECT_EQ(points.snaps, c.snaps) << c.name;
  }
  // Without a profile the test fails.
  tracker.restart();
  snapped.set(&route, 0, 1, 100, {1000, 2000}, 30, 0);
  EXPECT_EQ(tracker.state(fixWith(1, 45), snapped, nullptr), RouteTracker::kOffRoute);
  // A known course is the preferred direction.
  tracker.restart();
  points.nearest = MapEdgeKey{20, 0, 1, 0};
  EXPECT_EQ(tracker.state(fixWith(1, 45), snapped, &points), RouteTracker::kOnRoute);
  EXPECT_EQ(points.direction, 45);
}

TEST_F(RouteTrackerTest, WrongDirectionAfterTenSecondsFarAboveTheLeastRemaining) {
  // Remaining 1500 m, then 1651 m and more: 151 m above the least.
  EXPECT_EQ(stateAt(0, 0, 500, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(1, 0, 349, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(9, 0, 300, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(10, 0, 300, 5), RouteTracker::kWrongDirection);
  // Back within 150 m: the least value and its time start again.
  EXPECT_EQ(stateAt(11, 0, 400, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(12, 0, 600, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(21, 0, 200, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(22, 0, 200, 5), RouteTracker::kWrongDirection);
}

// A lone fix placed 240 m on (near another part of the route) does not
// lower the least remaining distance: the drive on after it is not the
// wrong way. Two fixes that agree on a place do lower it.
TEST_F(RouteTrackerTest, OneFixFarOnDoesNotLowerTheLeastRemaining) {
  EXPECT_EQ(stateAt(0, 0, 500, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(1, 0, 510, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(2, 0, 750, 5), RouteTracker::kOnRoute);
  for (int second = 3; second <= 20; ++second) {
    EXPECT_EQ(stateAt(second, 0, 517 + second, 5), RouteTracker::kOnRoute) << second;
  }
  EXPECT_EQ(stateAt(21, 0, 790, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(22, 0, 791, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(23, 0, 600, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(33, 0, 600, 5), RouteTracker::kWrongDirection);
}

// Journeys of a fix a second, as remaining route distances: driving toward
// the destination and away from it at a steady speed, with a repeating
// jitter added to each fix.
struct Leg {
  int seconds;
  int metresPerSecond;  // toward the destination when positive
};
std::vector<int> journey(int start, const std::vector<Leg>& legs, const std::vector<int>& jitter = {0}) {
  std::vector<int> remaining;
  int at = start;
  for (const Leg& leg : legs) {
    for (int k = 0; k < leg.seconds; ++k) {
      at -= leg.metresPerSecond;
      remaining.push_back(at + jitter[remaining.size() % jitter.size()]);
    }
  }
  return remaining;
}

// Going the wrong way is told while it lasts: once three fixes running come
// 5 m or more nearer the destination, the wrong way ends at once and does
// not come back while the car drives on toward it; fixes jittering by 10 m
// while the car still drives away never end it.
TEST_F(RouteTrackerTest, TurningBackEndsTheWrongWayAtOnce) {
  struct Case {
    const char* name;
    std::vector<int> remaining;
    int turn;  // the first fix after turning back toward the destination; -1: never
  };
  const Case cases[] = {
      {"a U-turn, 100 s the wrong way and back", journey(1200, {{10, 8}, {100, -8}, {230, 8}}), 110},
      {"a slow turn back", journey(1200, {{60, -10}, {40, 6}}), 60},
      {"jitter rising by 10 m a fix", journey(1000, {{100, -5}}, {10, 0, -10}), -1},
      {"jitter flipping by 20 m", journey(1000, {{100, -5}}, {10, -10}), -1},
      {"jitter twice as fast", journey(1000, {{100, -10}}, {10, 3, -4, -10}), -1},
  };
  for (const Case& c : cases) {
    tracker.restart();
    std::vector<RouteTracker::State> states;
    for (size_t k = 0; k < c.remaining.size(); ++k) {
      const uint32_t travelled = static_cast<uint32_t>(2000 - c.remaining[k]);
      states.push_back(stateAt(static_cast<int>(k), travelled / 1000, travelled % 1000, 5));
    }
    const auto wrong = std::find(states.begin(), states.end(), RouteTracker::kWrongDirection);
    ASSERT_NE(wrong, states.end()) << c.name;
    const auto turn = c.turn < 0 ? states.end() : states.begin() + c.turn;
    ASSERT_LT(wrong, turn) << c.name;
    for (auto it = wrong; it != turn; ++it) {
      EXPECT_EQ(*it, RouteTracker::kWrongDirection) << c.name << ", fix " << it - states.begin();
    }
    if (c.turn < 0) continue;
    for (auto it = turn + 3; it != states.end(); ++it) {
      EXPECT_NE(*it, RouteTracker::kWrongDirection) << c.name << ", fix " << it - states.begin();
    }
  }
}

TEST_F(RouteTrackerTest, ArrivedStaysUntilRestart) {
  EXPECT_EQ(stateAt(0, 1, 970, 5), RouteTracker::kOnRoute);
  EXPECT_EQ(stateAt(1, 1, 971, 5), RouteTracker::kArrived);
  EXPECT_EQ(stateAt(2, 0, 0, 500, 0), RouteTracker::kArrived);
  tracker.restart();
  EXPECT_EQ(stateAt(3, 0, 0, 5), RouteTracker::kOnRoute);
}

TEST(RouteTrackerWithPointProfileTest, TheRoutingPointProfileSnapsTheTestPoint) {
  testsupport::ScopedManualClock clock{at(0)};
  RealPointCore core;
  // The route runs east along two edges; edge 7 runs beside it, 30 m north.
  core.polylines[0] = {{36000000, 180000000}, {36050000, 180000000}};
  core.polylines[1] = {{36050000, 180000000}, {36100000, 180000000}};
  core.polylines[7] = {{36050000, 180001000}, {36100000, 180001000}};
  rtg::Route& route = core.addRoute({items({1000, 1000})});
  struct Case {
    const char* name;
    std::vector<uint16_t> nearest;
    RouteTracker::State state;
  };
  const Case cases[] = {
      {"another edge", {7}, RouteTracker::kOffRoute},
      {"the route item's edge", {1}, RouteTracker::kOnRoute},
      {"no edge found", {}, RouteTracker::kOffRoute},
  };
  for (const Case& c : cases) {
    core.nearest = c.nearest;
    RouteTracker tracker;
    SnappedRoutePosition snapped;
    snapped.set(&route, 0, 1, 100, {36060000, 180000000}, 40, 0);
    GpsFixRecord fix = fixWith(1, 90);
    fix.longitude = 36060000;
    fix.latitude = 180001200;
    EXPECT_EQ(tracker.state(fix, snapped, &core.realPoints), c.state) << c.name;
  }
}

}  // namespace
