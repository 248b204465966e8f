// The guidance core on a road grid with a real routing core: a scripted
// drive through start, recalculation and arrival, the routing points it
// keeps, the refusal to recalculate near a failed attempt (distances from
// haversine.py, cross-checked with PROJ's geod), the route-state messages
// on a fake clock, voices that cannot be loaded, snapping a fix for the
// screens and the records locked ahead of the vehicle.
#include "routing/NavigationCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text_conversion.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/guidance_fixture.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"

namespace {

using guidance_fixture::DriveFix;
using guidance_fixture::GuidanceRig;
using guidance_fixture::gridPoint;
using RC = std::pair<double, double>;  // fractional row, column of the grid

TmPoint<int> at(RC p) { return gridPoint(p.first, p.second); }

bool passed(const kanagom::usrObject& point) { return point.attributeByName("passed").valueBool(false); }
TmPoint<int> positionOf(const kanagom::usrObject& point) {
  return point.attributeByName("position").valueCoord(kMissingPoint);
}
std::string typeOf(const kanagom::usrObject& point) { return point.attributeByName("type").valueString(""); }

bool sameFix(const GpsFixRecord& a, const GpsFixRecord& b) { return a == b; }

// A 6 x 8 grid (500 m north, 700 m east) and its guidance core; fixes come
// one a second, 10 m apart at 36 km/h.
constexpr RC kWest{0, 0.5};
constexpr RC kEast{0, 6.5};

class NavigationCoreTest : public ::testing::Test {
 protected:
  NavigationCore& nav() { return *rig.nav; }
  int feed(TmPoint<int> where, int16_t course = GpsFixRecord::kNoCourse, uint8_t valid = 1, int16_t speed = 36) {
    GpsFixRecord fix = rig.fixAt(where, second++, course, speed);
    fix.fix = valid;
    return nav().onGpsData(fix);
  }
  // The answers to the fixes of `fixes`.
  std::vector<int> feedAll(const std::vector<DriveFix>& fixes) {
    std::vector<int> out;
    for (const DriveFix& f : fixes) out.push_back(feed(f.position, f.course));
    return out;
  }
  std::vector<int> driveAlong(const std::vector<RC>& path) { return feedAll(rig.drive(path, 10)); }
  // Starts following a new route through `stops`; its id.
  uint32_t start(const std::vector<RC>& stops, int32_t threshold = 170) {
    std::vector<TmPoint<int>> points;
    for (const RC& s : stops) points.push_back(at(s));
    const uint32_t id = rig.computeRoute(points);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(nav().startWithRoute(id, threshold));
    return id;
  }
  // The grid path of route `id` from `from` through `ends`, one per leg.
  // (The grid's roads differ in class, so a route need not be straight.)
  std::vector<RC> pathOf(uint32_t id, RC from, const std::vector<RC>& ends) {
    rtg::Route* route = rig.routeById(id);
    EXPECT_NE(route, nullptr);
    return route == nullptr ? std::vector<RC>{from} : rig.routePath(*route, from, ends);
  }
  // A junction next to `path[k]` that the path does not reach from it,
  // and that it does not pass at all when there is one: driving there
  // leaves the route.
  static RC sideOf(const std::vector<RC>& path, size_t k) {
    const RC j = path.at(k);
    RC best{-1, -1};
    for (RC d : {RC{1, 0}, RC{-1, 0}, RC{0, 1}, RC{0, -1}}) {
      const RC n{j.first + d.first, j.second + d.second};
      if (n.first < 0 || n.first > 5 || n.second < 0 || n.second > 7) continue;
      if ((k > 0 && n == path[k - 1]) || (k + 1 < path.size() && n == path[k + 1])) continue;
      if (std::find(path.begin(), path.end(), n) == path.end()) return n;
      best = n;
    }
    return best;
  }
  // Starts a route from west to east, drives its first 30 fixes and then
  // back the way it came to fix 5, the wrong way round, calling `afterFix`
  // with the second of each fix on the way back; the route's fixes.
  std::vector<DriveFix> driveOutAndBack(const std::function<void(int)>& afterFix) {
    const std::vector<DriveFix> fixes = rig.drive(pathOf(start({kWest, kEast}), kWest, {kEast}), 10);
    if (fixes.size() <= 30) {
      ADD_FAILURE() << "a route of " << fixes.size() << " fixes";
      return fixes;
    }
    for (size_t k = 0; k < 30; ++k) EXPECT_EQ(feed(fixes[k].position, fixes[k].course), NavigationCore::kProcessed);
    for (size_t k = 29; k-- > 5;) {
      EXPECT_EQ(feed(fixes[k].position, static_cast<int16_t>((fixes[k + 1].course + 180) % 360)),
                NavigationCore::kProcessed);
      afterFix(second - 1);
    }
    return fixes;
  }
  // The jobs queued since `from`, as texts.
  std::vector<std::string> spokenSince(size_t from) const {
    std::vector<std::string> all = rig.spokenTexts();
    return {all.begin() + static_cast<long>(from), all.end()};
  }

  GuidanceRig rig{6, 8};
  int second = 0;
};


TEST_F(NavigationCoreTest, AScriptedDrive) {
  const RC waypoint{0, 3.5};
  EXPECT_EQ(feed(at(kWest)), NavigationCore::kNotReady);
  const uint32_t first = rig.computeRoute({at(kWest), at(waypoint), at(kEast)});
  ASSERT_NE(first, 0u);
  EXPECT_FALSE(nav().startWithRoute(first)) << "not ready";
  rig.loadVoice();
  EXPECT_TRUE(nav().voiceLoaded());
  EXPECT_EQ(feed(at(kWest)), NavigationCore::kIdle);

  ASSERT_TRUE(nav().startWithRoute(first, 170));
  EXPECT_EQ(nav().currentRouteHandle(), first);
  // Along the route to the first junction past the waypoint.
  const std::vector<RC> path = pathOf(first, kWest, {waypoint, kEast});
  const size_t w = static_cast<size_t>(std::find(path.begin(), path.end(), waypoint) - path.begin());
  ASSERT_LT(w + 2, path.size());
  for (int r : driveAlong({path.begin(), path.begin() + static_cast<long>(w) + 2})) {
    ASSERT_EQ(r, NavigationCore::kProcessed);
  }
  EXPECT_TRUE(passed(nav().routingPoints()[0]));
  EXPECT_FALSE(passed(nav().routingPoints()[1]));

  // A fix without position keeps the last one and is processed.
  const RC junction = path[w + 1];
  GpsFixRecord blind = rig.fixAt(at(junction), second++);
  blind.longitude = blind.latitude = GpsFixRecord::kNoCoordinate;
  const TmPoint<int> placed = nav().snappedPosition().point();
  EXPECT_EQ(nav().onGpsData(blind), NavigationCore::kProcessed);
  EXPECT_EQ(nav().lastFix().longitude, at(junction).x);
  EXPECT_EQ(nav().lastFix().latitude, at(junction).y);
  EXPECT_TRUE(nav().snappedPosition().isValid()) << "the merged fix is placed";
  EXPECT_EQ(nav().snappedPosition().point(), placed);

  // Down a side street, off the route: answered 3 once, and the fix after
  // it recalculates from there through the destination only.
  const RC side = sideOf(path, w + 1);
  ASSERT_GE(side.first, 0);
  std::vector<DriveFix> away = rig.drive({junction, side}, 10);
  size_t i = 0;
  int answer = NavigationCore::kProcessed;
  for (; i < away.size() && answer == NavigationCore::kProcessed; ++i) {
    answer = feed(away[i].position, away[i].course);
  }
  ASSERT_EQ(answer, NavigationCore::kLeftRoute);
  ASSERT_LT(i, away.size());
  EXPECT_EQ(nav().currentRouteHandle(), 0u);
  EXPECT_EQ(rig.routeById(first), nullptr) << "the dropped route leaves the routing core";
  EXPECT_TRUE(nav().isNavigating());
  ASSERT_EQ(nav().routingPoints().size(), 2u) << "the points stay, passed flags kept";
  EXPECT_TRUE(passed(nav().routingPoints()[0]));

  const size_t before = rig.sounds.jobs.size();
  const double f = static_cast<double>(i) / 10;
  const RC here{junction.first + f * (side.first - junction.first), junction.second + f * (side.second - junction.second)};
  ASSERT_EQ(feed(away[i].position, away[i].course), NavigationCore::kProcessed);
  ASSERT_GT(rig.spoken().size(), before);
  EXPECT_EQ(rig.spoken()[before], (std::pair<std::string, int>{"recalculating", 3}));
  EXPECT_EQ(nav().failedRecalculationPlace(), TmPoint<int>(NavigationCore::kNoPlace, NavigationCore::kNoPlace))
      << "a recalculation that succeeded leaves no place to refuse";
  const uint32_t recalculated = nav().currentRouteHandle();
  ASSERT_NE(recalculated, 0u);
  ASSERT_NE(recalculated, first);
  rtg::Route* route = rig.routeById(recalculated);
  ASSERT_NE(route, nullptr);
  ASSERT_EQ(route->routingPoints().size(), 2u);
  EXPECT_EQ(typeOf(route->routingPoints()[0]), "departure");
  EXPECT_EQ(positionOf(route->routingPoints()[1]), positionOf(nav().routingPoints()[1]));
  ASSERT_FALSE(rig.meat.fillColours().empty());
  EXPECT_EQ(rig.meat.fillColours().back(), u"00C0A0");

  // Along the new route to the end: arrival answers 4, and so does every
  // later fix, without snapping or speaking.
  std::vector<int> answers = driveAlong(rig.routePath(*route, here, {kEast}));
  const auto arrival = std::find(answers.begin(), answers.end(), NavigationCore::kArrived);
  ASSERT_NE(arrival, answers.end());
  for (auto a = answers.begin(); a != arrival; ++a) EXPECT_EQ(*a, NavigationCore::kProcessed);
  for (auto a = arrival; a != answers.end(); ++a) EXPECT_EQ(*a, NavigationCore::kArrived);
  std::vector<std::string> said = rig.spokenTexts();
  EXPECT_NE(std::find(said.begin(), said.end(), "waypoint_reached_1"), said.end());
  EXPECT_NE(std::find(said.begin(), said.end(), "destination_reached_2"), said.end());
  const GpsFixRecord last = nav().lastFix();
  const GpsFixRecord lastSnapped = nav().navigationRoute()->lastFix();
  const size_t jobs = rig.sounds.jobs.size();
  for (RC p : {RC{0, 5}, RC{1, 5}, RC{3, 2}}) EXPECT_EQ(feed(at(p), 0), NavigationCore::kArrived);
  EXPECT_TRUE(sameFix(nav().lastFix(), last));
  EXPECT_TRUE(sameFix(nav().navigationRoute()->lastFix(), lastSnapped));
  EXPECT_EQ(rig.sounds.jobs.size(), jobs);

  nav().reset(true);
  EXPECT_EQ(feed(at(kWest)), NavigationCore::kIdle);
  EXPECT_EQ(rig.routeById(recalculated), nullptr);

  // An unknown route: false, and the navigation that ran is reset.
  const uint32_t third = start({kWest, kEast});
  EXPECT_FALSE(nav().startWithRoute(third + 100));
  EXPECT_FALSE(nav().isNavigating());
  EXPECT_FALSE(nav().hasRoutePoints());
  EXPECT_EQ(nav().currentRouteHandle(), 0u);
  EXPECT_EQ(rig.routeById(third), nullptr);
  EXPECT_EQ(feed(at(kWest)), NavigationCore::kIdle);
}

TEST_F(NavigationCoreTest, ARecalculatedRouteIsDrawnInTheColourSet) {
  rig.loadVoice();
  nav().setRouteLabels(u"route", u"current", u"FF0000", false);
  ASSERT_TRUE(nav().setRoutePoints({rig.routingPoint("destination", at(kEast))}, 0, 0, 170, true));
  EXPECT_EQ(nav().currentRouteHandle(), 0u);
  EXPECT_EQ(feed(at(kWest), 90), NavigationCore::kProcessed);
  // The first route of a navigation is not announced as a recalculation.
  const std::vector<std::string> spoken = rig.spokenTexts();
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "recalculating"), 0);
  ASSERT_NE(nav().currentRouteHandle(), 0u);
  ASSERT_FALSE(rig.meat.fillColours().empty());
  EXPECT_EQ(rig.meat.fillColours().back(), u"FF0000");
}

TEST_F(NavigationCoreTest, TheDestinationIsNeverPassedForARecalculation) {
  rig.loadVoice();
  std::vector<kanagom::usrObject> points{rig.routingPoint("waypoint", at({0, 3.5})),
                                         rig.routingPoint("destination", at(kEast))};
  ASSERT_TRUE(nav().setRoutePoints(points, 0, 0, 170, true));
  nav().markPassedUpTo(5);
  EXPECT_TRUE(passed(nav().routingPoints()[1]));
  EXPECT_EQ(feed(at(kWest), 90), NavigationCore::kProcessed);
  rtg::Route* route = rig.routeById(nav().currentRouteHandle());
  ASSERT_NE(route, nullptr);
  ASSERT_EQ(route->routingPoints().size(), 2u) << "the passed waypoint is left out";
  EXPECT_EQ(positionOf(route->routingPoints()[1]), positionOf(points[1]));
  EXPECT_FALSE(passed(nav().routingPoints()[1]));
}

TEST_F(NavigationCoreTest, ARecalculationLeavesTheWayTheVehicleHeadsUnlessItWalks) {
  rig.loadVoice();
  // Heading north between junctions (2, 3) and (3, 3), the destination
  // south of them: a car sets off north, a pedestrian the short way.
  struct Case {
    int32_t vehicle;
    RC firstJunction;
  };
  for (const Case& c : {Case{0, {3, 3}}, Case{NavigationCore::kPedestrian, {2, 3}}}) {
    ASSERT_TRUE(nav().setRoutePoints({rig.routingPoint("destination", at({0, 3.5}))}, 0, c.vehicle, 170, true));
    ASSERT_EQ(feed(at({2.5, 3}), 0), NavigationCore::kProcessed) << c.vehicle;
    rtg::Route* route = rig.routeById(nav().currentRouteHandle());
    ASSERT_NE(route, nullptr);
    const RouteItem& first = route->item(0, 0);
    EXPECT_EQ(rig.find.itemEnd(first.edge, first.direction), c.firstJunction) << c.vehicle;
    nav().reset(true);
    second += 5;
  }
}

TEST_F(NavigationCoreTest, StartingKeepsThePointsAfterTheStart) {
  rig.loadVoice();
  const uint32_t id = rig.computeRoute({at(kWest), at({2, 3.5}), at(kEast)});
  ASSERT_NE(id, 0u);
  const std::vector<kanagom::usrObject>& copies = rig.routeById(id)->routingPoints();
  ASSERT_TRUE(nav().startWithRoute(id, 85));
  EXPECT_EQ(nav().threshold(), 85);
  ASSERT_EQ(nav().routingPoints().size(), 2u);
  EXPECT_EQ(typeOf(nav().routingPoints()[0]), "waypoint");
  EXPECT_EQ(positionOf(nav().routingPoints()[0]), positionOf(copies[1]));
  EXPECT_EQ(positionOf(nav().routingPoints()[1]), positionOf(copies[2]));
  EXPECT_EQ(nav().waypointCount(), 1);
  EXPECT_FALSE(passed(nav().routingPoints()[0]));
  // A start keeps the threshold when given -1.
  ASSERT_TRUE(nav().startWithRoute(rig.computeRoute({at(kWest), at(kEast)}), -1));
  EXPECT_EQ(nav().threshold(), 85);

  // A first departure counts as no waypoint; one further on does.
  struct Case {
    std::vector<std::string> types;
    int32_t waypoints;
  };
  for (const Case& c : std::vector<Case>{{{"departure", "waypoint", "destination"}, 1},
                                         {{"waypoint", "waypoint", "destination"}, 2},
                                         {{"destination"}, 0},
                                         {{"departure", "destination"}, 0},
                                         {{"waypoint", "departure", "destination"}, 2}}) {
    std::vector<kanagom::usrObject> points;
    for (size_t k = 0; k < c.types.size(); ++k) points.push_back(rig.routingPoint(c.types[k], at({1, 1.5 + k})));
    ASSERT_TRUE(nav().setRoutePoints(points, 0, 0, -1, true));
    EXPECT_EQ(nav().waypointCount(), c.waypoints) << c.types.size();
  }

  // Marking passed: up to an index, beyond the list ignored, -1 none.
  std::vector<kanagom::usrObject> three;
  for (double column : {1.5, 2.5, 3.5}) three.push_back(rig.routingPoint("waypoint", at({1, column})));
  struct Mark {
    int32_t index;
    std::vector<bool> passed;
  };
  for (const Mark& m : std::vector<Mark>{{-1, {false, false, false}},
                                         {0, {true, false, false}},
                                         {1, {true, true, false}},
                                         {7, {true, true, true}}}) {
    ASSERT_TRUE(nav().setRoutePoints(three, 0, 0, -1, true));
    nav().markPassedUpTo(m.index);
    std::vector<bool> got;
    for (const kanagom::usrObject& p : nav().routingPoints()) got.push_back(passed(p));
    EXPECT_EQ(got, m.passed) << m.index;
  }
}

// Points at exact great-circle distances from `from` (haversine.py), each
// cross-checked with geod; "metres bearing" per request.
std::vector<TmPoint<int>> placesAround(TmPoint<int> from, const std::vector<std::pair<double, double>>& requests) {
  std::ostringstream input;
  for (const auto& [metres, bearing] : requests) input << from.x << " " << from.y << " " << metres << " " << bearing << "\n";
  std::istringstream lines(testsupport::runPython(testsupport::readFile(AMBREL_SOURCE_DIR "/tests/mapdata/haversine.py"),
                                                  input.str()));
  std::vector<TmPoint<int>> out;
  for (const auto& [metres, bearing] : requests) {
    TmPoint<int> p;
    double distance = 0;
    lines >> p.x >> p.y >> distance;
    EXPECT_NEAR(distance, metres, 0.05);
    char query[160];
    std::snprintf(query, sizeof query, "%.9f %.9f %.9f %.9f", from.y / 3600000.0, from.x / 3600000.0,
                  p.y / 3600000.0, p.x / 3600000.0);
    testsupport::CommandResult geod = testsupport::runCommand(
        "echo '" + std::string(query) + "' | geod +R=6380935.276 -I +units=m -f %.9f -F %.4f");
    EXPECT_EQ(geod.exitCode, 0);
    std::istringstream words(geod.output);
    double forward = 0, back = 0, measured = 0;
    words >> forward >> back >> measured;
    EXPECT_NEAR(measured, distance, 0.01) << query;
    out.push_back(p);
  }
  return out;
}

TEST_F(NavigationCoreTest, RecalculationIsRefusedNearAFailedAttempt) {
  rig.loadVoice();
  // A destination on an edge the graph does not have: no route is found.
  kanagom::usrObject nowhere = rig.routingPoint("destination", at(kEast));
  nowhere.attrOrCreate("nearest_edge_edge_id").setUint(rig.find.edgeCount() + 50);
  ASSERT_TRUE(nav().setRoutePoints({nowhere}, 0, 0, 170, true));

  const TmPoint<int> failed = at({2, 2.5});
  EXPECT_EQ(feed(failed), NavigationCore::kRecalculationFailed);
  EXPECT_EQ(rig.spoken(), (std::vector<std::pair<std::string, int>>{{"route_not_found", 0}}));
  EXPECT_EQ(nav().failedRecalculationPlace(), failed);

  // 500 m away in four directions: refused without a word; 1500 m away
  // it is tried again (and fails again, there).
  const std::vector<TmPoint<int>> near = placesAround(failed, {{500, 0}, {500, 90}, {500, 180}, {500, 270}});
  for (const TmPoint<int>& p : near) EXPECT_EQ(feed(p), NavigationCore::kRecalculationFailed);
  EXPECT_EQ(rig.sounds.jobs.size(), 1u);
  EXPECT_EQ(nav().failedRecalculationPlace(), failed);
  const TmPoint<int> far = placesAround(failed, {{1500, 90}}).at(0);
  EXPECT_EQ(feed(far), NavigationCore::kRecalculationFailed);
  EXPECT_EQ(spokenSince(1), (std::vector<std::string>{"route_not_found"}));
  EXPECT_EQ(nav().failedRecalculationPlace(), far);

  // The place survives a reset and new points: a destination that can be
  // reached is refused all the same within 1000 m.
  nav().reset(true);
  EXPECT_EQ(nav().failedRecalculationPlace(), far);
  ASSERT_TRUE(nav().setRoutePoints({rig.routingPoint("destination", at(kEast))}, 0, 0, 170, true));
  EXPECT_EQ(nav().failedRecalculationPlace(), far);
  const std::vector<TmPoint<int>> again = placesAround(far, {{500, 270}, {1500, 180}, {1500, 90}});
  EXPECT_EQ(feed(again[0], 90), NavigationCore::kRecalculationFailed);
  EXPECT_EQ(rig.sounds.jobs.size(), 2u);

  // Far from every road, heading east (the course of the fix before, kept
  // in the merged fix; without one the nearest road would be taken): no
  // place on a road; the waiting text is said once.
  EXPECT_EQ(feed(again[1]), NavigationCore::kNoRoadPosition);
  EXPECT_EQ(spokenSince(2), (std::vector<std::string>{"waiting_for_gps_signal"}));
  EXPECT_EQ(rig.spoken().back().second, 0);
  const TmPoint<int> farther = placesAround(again[1], {{1500, 180}}).at(0);
  EXPECT_EQ(feed(farther), NavigationCore::kNoRoadPosition);
  EXPECT_EQ(rig.sounds.jobs.size(), 3u);
  EXPECT_EQ(nav().failedRecalculationPlace(), farther);

  // No routing points.
  ASSERT_TRUE(nav().setRoutePoints({}, 0, 0, 170, true));
  const TmPoint<int> beyond = placesAround(farther, {{1500, 0}}).at(0);
  EXPECT_EQ(feed(beyond), NavigationCore::kNoRoutingPoints);
  EXPECT_EQ(rig.sounds.jobs.size(), 3u);
}

// The texts of the route-state messages among the jobs, with the second of
// the fix that queued them.
class RouteStateMessages {
 public:
  explicit RouteStateMessages(GuidanceRig& rig) : rig_(rig) {}
  void after(int second) {
    const std::vector<std::string> texts = rig_.spokenTexts();
    for (; seen_ < texts.size(); ++seen_) {
      if (kNames.count(texts[seen_]) != 0) said.push_back({texts[seen_], second});
    }
  }
  std::vector<std::pair<std::string, int>> said;

 private:
  inline static const std::set<std::string> kNames{"gps_signal_lost", "gps_signal_acquired", "opposite_direction"};
  GuidanceRig& rig_;
  size_t seen_ = 0;
};

TEST_F(NavigationCoreTest, SignalLostAndAcquired) {
  rig.loadVoice();
  const std::vector<DriveFix> fixes = rig.drive(pathOf(start({kWest, kEast}), kWest, {kEast}), 10);
  ASSERT_GT(fixes.size(), 10u);
  for (size_t k = 0; k < 10; ++k) ASSERT_EQ(feed(fixes[k].position, fixes[k].course), NavigationCore::kProcessed);
  // Standing with the receiver reporting no fix from second `lost` on for
  // 75 s, then a valid fix.
  RouteStateMessages messages(rig);
  const int lost = second;
  const DriveFix stop = fixes[9];
  for (int k = 0; k < 75; ++k) {
    EXPECT_EQ(feed(stop.position, stop.course, 0, 0), NavigationCore::kProcessed);
    messages.after(second - 1);
  }
  EXPECT_EQ(feed(stop.position, stop.course, 1, 0), NavigationCore::kProcessed);
  messages.after(second - 1);
  EXPECT_EQ(messages.said, (std::vector<std::pair<std::string, int>>{
                               {"gps_signal_lost", lost + 10}, {"gps_signal_lost", lost + 70},
                               {"gps_signal_acquired", lost + 75}}));
  for (const auto& [text, mode] : rig.spoken()) {
    if (text.starts_with("gps_signal")) {
      EXPECT_EQ(mode, 0) << text;
    }
  }
}

TEST_F(NavigationCoreTest, WrongDirectionIsSaidAtMostEveryThirtySeconds) {
  rig.loadVoice();
  RouteStateMessages messages(rig);
  // Back the way it came, then waiting there for 70 s, still the wrong way
  // round.
  const std::vector<DriveFix> fixes = driveOutAndBack([&](int when) { messages.after(when); });
  ASSERT_GT(fixes.size(), 30u);
  for (int k = 0; k < 70; ++k) {
    EXPECT_EQ(feed(fixes[5].position, GpsFixRecord::kNoCourse, 1, 0), NavigationCore::kProcessed);
    messages.after(second - 1);
  }
  ASSERT_GE(messages.said.size(), 3u);
  for (size_t k = 0; k < messages.said.size(); ++k) {
    EXPECT_EQ(messages.said[k].first, "opposite_direction");
    if (k > 0) {
      EXPECT_EQ(messages.said[k].second - messages.said[k - 1].second, 30);
    }
  }
  EXPECT_GE(messages.said.back().second, second - 31) << "said while it lasts";
}

// Back the way it came, waiting there the wrong way round, then turning
// back toward the destination a second before the phrase is due again:
// nothing about turning round is said once the car has turned.
TEST_F(NavigationCoreTest, NothingIsSaidAboutTurningOnceTurned) {
  rig.loadVoice();
  RouteStateMessages messages(rig);
  const std::vector<DriveFix> fixes = driveOutAndBack([&](int when) { messages.after(when); });
  ASSERT_GT(fixes.size(), 30u);
  for (int k = 0; k < 120 && messages.said.size() < 2; ++k) {
    feed(fixes[5].position, GpsFixRecord::kNoCourse, 1, 0);
    messages.after(second - 1);
  }
  ASSERT_EQ(messages.said.size(), 2u);
  while (second < messages.said.back().second + 29) {
    feed(fixes[5].position, GpsFixRecord::kNoCourse, 1, 0);
    messages.after(second - 1);
  }
  const int turned = second;
  for (size_t k = 6; k < fixes.size(); ++k) {
    const int answer = feed(fixes[k].position, fixes[k].course);
    messages.after(second - 1);
    if (answer == NavigationCore::kArrived) break;
  }
  for (const auto& [text, when] : messages.said) {
    EXPECT_EQ(text, "opposite_direction");
    EXPECT_LT(when, turned) << "said " << when - turned << " s after the turn";
  }
}

// The DISTANCE part of a spelled phrase: "destination_500m_1" gives
// "500m", "standard_later_1km_3" "1km"; empty without one.
std::string distanceOf(const std::string& text) {
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '_')) {
    size_t digits = 0;
    while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits]))) ++digits;
    const std::string unit = part.substr(digits);
    if (digits > 0 && (unit == "m" || unit == "km" || unit == "yd" || unit == "ml")) return part;
  }
  return "";
}

TEST_F(NavigationCoreTest, AUnitChangeSwitchesTheDistancesFromTheNextFix) {
  rig.loadVoice();
  std::vector<DriveFix> fixes = rig.drive(pathOf(start({kWest, kEast}), kWest, {kEast}), 10);
  size_t k = 0;
  size_t metricJobs = 0;
  for (; k < fixes.size(); ++k) {
    feed(fixes[k].position, fixes[k].course);
    if (!distanceOf(rig.spokenTexts().empty() ? "" : rig.spokenTexts().back()).empty()) {
      metricJobs = rig.sounds.jobs.size();
      break;
    }
  }
  ASSERT_GT(metricJobs, 0u) << "a distance was spoken";
  rig.units.selectSystem(nolt::UnitConvertor::kImperial);
  for (++k; k < fixes.size(); ++k) feed(fixes[k].position, fixes[k].course);
  std::vector<std::string> said = rig.spokenTexts();
  std::vector<std::string> before, after;
  for (size_t j = 0; j < said.size(); ++j) {
    const std::string d = distanceOf(said[j]);
    if (d.empty()) continue;
    (j < metricJobs ? before : after).push_back(d);
  }
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty()) << testing::PrintToString(said);
  for (const std::string& d : before) EXPECT_TRUE(d.ends_with("m")) << d;
  for (const std::string& d : after) EXPECT_TRUE(d.ends_with("yd") || d.ends_with("ml")) << d;
}

// Where `line` occurs in `text`; "(LINE)" in it stands for a source line
// number in parentheses, and a source path may begin with "../" (as a
// build through ccache writes it).
size_t findLine(const std::string& text, const std::string& line) {
  const size_t marker = line.find("(LINE)");
  if (marker == std::string::npos) return text.find(line);
  std::string head = line.substr(0, marker);
  const std::string tail = line.substr(marker + 6);
  for (const std::string& prefix : {std::string(), std::string("../")}) {
    std::string withPrefix = head;
    const size_t src = withPrefix.find("src/");
    if (!prefix.empty() && src != std::string::npos) withPrefix.insert(src, prefix);
    for (size_t at = text.find(withPrefix); at != std::string::npos; at = text.find(withPrefix, at + 1)) {
      size_t p = at + withPrefix.size();
      if (p >= text.size() || text[p] != '(') continue;
      size_t digits = ++p;
      while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
      if (p > digits && text.compare(p, 1, ")") == 0 && text.compare(p + 1, tail.size(), tail) == 0) return at;
    }
  }
  return std::string::npos;
}

TEST_F(NavigationCoreTest, VoiceDocumentsThatCannotBeLoaded) {
  // A short run: on the route, off it, and the recalculated route.
  const auto run = [&] {
    std::vector<int> answers{feed(at(kWest))};
    std::vector<RC> path = pathOf(start({kWest, kEast}), kWest, {kEast});
    const RC side = sideOf(path, 2);
    path.resize(3);
    path.push_back(side);
    for (int r : driveAlong(path)) answers.push_back(r);
    answers.push_back(feed(at(side), 0));
    return answers;
  };
  const auto renew = [&] { rig.nav = std::make_unique<NavigationCore>(*rig.core, rig.sounds, rig.units); };
  rig.loadVoice();
  const std::vector<int> spoken = run();
  ASSERT_NE(std::find(spoken.begin(), spoken.end(), NavigationCore::kLeftRoute), spoken.end());

  const std::string folder = nolt::toNarrow(rig.voiceFolder());
  struct Case {
    const char* body;  // null: no voice document
    std::string level;
    std::string line;
  };
  const Case cases[] = {
      {"<version>3</version><id>en</id><lang>en</lang>", "WRN",
       "Navigation sounds failed - invalid navigation messages data version"},
      {"<version>2</version><id></id><lang></lang>", "WRN", "Navigation sounds failed - no navigation messages template"},
      {nullptr, "ERR",
       "Exception nolt::exception& ex caught: src/routing/NavigationCore.cc(LINE) message:'brastovel exception: "
       "Can't open file '" + folder + "sounds.tm6''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.body != nullptr) {
      rig.writeVoiceDocument(c.body);
    } else {
      std::remove((folder + "sounds.tm6").c_str());
    }
    renew();
    rig.sounds.jobs.clear();
    {
      testsupport::LogFileCapture log(rig.dir);
      rig.loadVoice();
      const std::string text = log.text();
      const size_t found = findLine(text, c.line);
      ASSERT_NE(found, std::string::npos) << text;
      const size_t newline = text.rfind('\n', found);
      const size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
      const std::string head = text.substr(lineStart, found - lineStart);
      EXPECT_NE(head.find(c.level), std::string::npos) << text;
      if (c.body == nullptr) {
        // The settings document logged its own throw first.
        EXPECT_LT(text.find("Exception thrown: "), found) << text;
        EXPECT_NE(text.find("settings/doc.cc("), std::string::npos) << text;
      }
    }
    EXPECT_TRUE(nav().isReady());
    EXPECT_FALSE(nav().voiceLoaded());
    EXPECT_EQ(run(), spoken);
    // Messages without a voice have no files and queue nothing.
    EXPECT_TRUE(rig.sounds.jobs.empty());
  }
}

TEST_F(NavigationCoreTest, SnapFixMovesAFixNearTheRouteOntoIt) {
  rig.loadVoice();
  GpsFixRecord near = rig.fixAt(at({0.1, 1.5}), second++, 80);
  GpsFixRecord unchanged = near;
  nav().snapFix(near);
  EXPECT_TRUE(sameFix(near, unchanged)) << "no route";

  const RC end{4, 6.5};
  const std::vector<RC> path = pathOf(start({kWest, end}), kWest, {end});
  ASSERT_GT(path.size(), 3u);
  // The middle of the route's second item, a whole block, and the way it
  // runs there.
  const RC from = path[1], to = path[2];
  const RC middle{(from.first + to.first) / 2, (from.second + to.second) / 2};
  const int16_t bearing = rig.drive({from, to}, 100).at(0).course;
  const auto beside = [&](double metres) {
    const bool northward = from.second == to.second;
    return at({middle.first + (northward ? 0 : metres / 100), middle.second + (northward ? metres / 100 : 0)});
  };
  ASSERT_EQ(feed(at(from), bearing), NavigationCore::kProcessed);
  // 10 m beside the road, heading 10 degrees off it: onto the road, with
  // its bearing.
  near = rig.fixAt(beside(10), second += 5, static_cast<int16_t>((bearing + 10) % 360));
  nav().snapFix(near);
  const navigation::SnappedRoutePosition& snapped = nav().navigationRoute()->lastSnapped();
  EXPECT_EQ(TmPoint<int>(near.longitude, near.latitude), snapped.point());
  EXPECT_NEAR(near.longitude, at(middle).x, 2);
  EXPECT_NEAR(near.latitude, at(middle).y, 2);
  EXPECT_EQ(near.course, snapped.heading());
  EXPECT_NEAR((near.course - bearing + 540) % 360 - 180, 0, 1);
  EXPECT_EQ(near.speed, 36);
  // The corrected fix, fed on, is placed where the snapping left it.
  EXPECT_EQ(nav().onGpsData(near), NavigationCore::kProcessed);
  EXPECT_EQ(nav().snappedPosition().point(), snapped.point());

  // 30 m beside it: left alone.
  GpsFixRecord away = rig.fixAt(beside(30), second++, bearing);
  unchanged = away;
  nav().snapFix(away);
  EXPECT_TRUE(sameFix(away, unchanged));
}

TEST_F(NavigationCoreTest, TheRecordsAheadUpToTheNextManoeuvreStayLocked) {
  rig.loadVoice();
  const uint32_t id = start({kWest, {4, 6.5}}, 85);
  rtg::Route& route = *rig.routeById(id);
  ASSERT_EQ(route.legCount(), 1u);
  const uint32_t last = route.leg(0).itemCount() - 1;
  ASSERT_GE(last, 4u);
  // The first item whose manoeuvre reaches the threshold, from `item` on.
  const auto manoeuvreFrom = [&](uint32_t item) {
    for (; item < last; ++item) {
      RoutePointInfo* record = route.pointInfo(0, item);
      if (record->ensureManeuver(route, 0, item) && record->maneuver.weight >= 85) break;
    }
    return item;
  };
  const std::vector<RC> path = rig.routePath(route, kWest, {{4, 6.5}});
  std::vector<DriveFix> fixes = rig.drive(path, 10);
  ASSERT_EQ(feed(fixes[1].position, fixes[1].course), NavigationCore::kProcessed);
  const uint32_t vehicle = nav().snappedPosition().item();
  const uint32_t window = manoeuvreFrom(vehicle);
  for (uint32_t item = vehicle; item <= window; ++item) EXPECT_TRUE(route.isPointLocked(0, item)) << item;

  // Drive on past the window's end.
  size_t k = 2;
  for (; k < fixes.size() && nav().snappedPosition().item() <= window + 1; ++k) {
    ASSERT_EQ(feed(fixes[k].position, fixes[k].course), NavigationCore::kProcessed) << k;
  }
  const uint32_t now = nav().snappedPosition().item();
  ASSERT_GT(now, window) << "drove past it";
  EXPECT_TRUE(route.isPointLocked(0, 0)) << "the first item of the leg stays";
  EXPECT_TRUE(route.isPointLocked(0, last)) << "and so does the last";
  for (uint32_t item = std::max(1u, vehicle); item < now && item < last; ++item) {
    EXPECT_FALSE(route.isPointLocked(0, item)) << item;
  }
  for (uint32_t item = now; item <= manoeuvreFrom(now); ++item) EXPECT_TRUE(route.isPointLocked(0, item)) << item;
}

}  // namespace
