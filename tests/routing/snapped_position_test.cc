// Snapped positions: the offset from a polyline's nearest point, and the
// distance, time and position of the next manoeuvre with its cache and its
// locking of point records.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/geometry/polyline.h"
#include "routing/RoutePointInfo.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/route_fixture.h"

namespace {

using navigation::SnappedRoutePosition;
using route_fixture::FakeCore;
using route_fixture::items;

// Gives the point record at the end of an item in leg 0 a manoeuvre of this weight and locks the
// record, so a test that checks locking can't prepare its route with this.
void setWeight(rtg::Route& route, uint32_t item, uint32_t weight) {
  route.pointInfo(0, item)->setManeuver(ManoeuvreRecord{2, 1, 0, weight});
  route.lockPoint(0, item, true);
}

TEST(SnappedRoutePositionTest, OffsetFromTheNearestPoint) {
  struct Case {
    const char* name;
    std::vector<TmPoint<int>> polyline;
    TmPoint<int> point;
    // A value of 0 or more is the vertex the point lies on; a negative one is the segment it lies
    // inside, counted from 1, so -2 lies between vertices 1 and 2.
    int32_t index;
    // The length along the polyline up to the point, scaled to the item's 100 m and truncated: (60
    // + 40) * 100 / 140 = 71. A polyline of no length gives 0.
    uint32_t offset;
  };
  // Segment lengths 60 and 80 of 140; the item is 100 m long.
  const std::vector<TmPoint<int>> bend{{0, 0}, {60, 0}, {60, 80}};
  const Case cases[] = {
      {"first vertex", bend, {0, 0}, 0, 0},
      {"inner vertex", bend, {60, 0}, 1, 42},
      {"inside the second segment", bend, {60, 40}, -2, 71},
      {"inside the first segment", bend, {15, 0}, -1, 10},
      {"last vertex", bend, {60, 80}, 2, 100},
      {"one repeated point", {{5, 5}, {5, 5}, {5, 5}}, {5, 5}, 1, 0},
      {"no points", {}, {5, 5}, 0, 0},
  };
  FakeCore core;
  rtg::Route& route = core.addRoute({items({100})});
  for (const Case& c : cases) {
    // The starting offset 7 is no case's expected value, so an offset left unchanged would fail.
    SnappedRoutePosition snapped(&route, 0, 0, 7, c.point, 3, SnappedRoutePosition::kNoHeading);
    snapped.polylineDistance(geometry::VectorC(c.polyline), c.index);
    EXPECT_EQ(snapped.offset(), c.offset) << c.name;
  }
}

TEST(SnappedRoutePositionTest, NextManoeuvre) {
  struct Case {
    const char* name;
    std::vector<uint32_t> lengths;  // each item takes length x 100 ms
    uint32_t offset;
    // Manoeuvres of a lesser weight don't count. At 256 neither 255 nor 85 does, and the distance
    // runs to the leg's end: 70 + 200 + 300 = 570.
    int32_t threshold;
    uint32_t metres;
    uint32_t seconds;
    uint32_t endItem;
  };
  // Item 0 ends at a manoeuvre of weight 255, item 1 at one of 85.
  const Case cases[] = {
      {"the current item ends at it", {100, 200, 300}, 30, 170, 70, 7, 0},
      {"milliseconds truncated", {100, 200, 300}, 33, 170, 67, 6, 0},
      {"a lower weight is passed over", {100, 200, 300}, 30, 256, 570, 57, 2},
      {"an item of length 0 keeps its whole time (5000 ms)", {0, 200, 300}, 0, 170, 0, 5, 0},
  };
  for (const Case& c : cases) {
    FakeCore core;
    std::vector<RouteItem> legItems = items(c.lengths);
    // Time follows length in these items, so one of length 0 needs its time set by hand to have
    // any left.
    if (c.lengths[0] == 0) legItems[0].time = 5000;
    rtg::Route& route = core.addRoute({legItems});
    setWeight(route, 0, 255);
    setWeight(route, 1, 85);
    SnappedRoutePosition snapped(&route, 0, 0, c.offset, {1, 2}, 4, 90);
    EXPECT_EQ(snapped.metresToManoeuvre(c.threshold), c.metres) << c.name;
    EXPECT_EQ(snapped.secondsToManoeuvre(c.threshold), c.seconds) << c.name;
    rtg::RoutePosition end = snapped.routePosition(c.threshold);
    EXPECT_EQ(end.item(), c.endItem) << c.name;
    // The position lies at the far end of the item that ends at the manoeuvre, hence the item's
    // full length as offset.
    EXPECT_EQ(end.offset(), c.lengths[c.endItem]) << c.name;
  }
}

TEST(SnappedRoutePositionTest, ManoeuvreValuesAreCachedPerThresholdAndPlace) {
  FakeCore core;
  rtg::Route& route = core.addRoute({items({100, 200, 300, 400})});
  setWeight(route, 1, 255);
  SnappedRoutePosition snapped(&route, 0, 0, 0, {1, 2}, 4, 90);
  EXPECT_EQ(snapped.metresToManoeuvre(170), 300u);
  EXPECT_EQ(snapped.remainingRouteDistance(), 1000u);

  // Cached for 170: a changed manoeuvre shows only for another threshold.
  setWeight(route, 0, 255);
  EXPECT_EQ(snapped.metresToManoeuvre(170), 300u);
  EXPECT_EQ(snapped.metresToManoeuvre(200), 100u);
  // One threshold is held at a time: asking for 200 has replaced 170.
  EXPECT_EQ(snapped.cachedThreshold(), 200);

  // A new place computes everything again.
  snapped.set(&route, 0, 2, 50, {3, 4}, 6, 45);
  EXPECT_FALSE(snapped.hasLegCache() || snapped.hasRouteCache());
  EXPECT_EQ(snapped.cachedThreshold(), -1);
  // No manoeuvre lies ahead of item 2, so the distance runs to the route's end: 300 - 50 + 400 =
  // 650, the same as the remaining route.
  EXPECT_EQ(snapped.metresToManoeuvre(200), 650u);
  EXPECT_EQ(snapped.remainingRouteDistance(), 650u);
  EXPECT_EQ(snapped.point(), (TmPoint<int>{3, 4}));
  EXPECT_EQ(snapped.snapDistance(), 6);
  EXPECT_EQ(snapped.heading(), 45);

  // Moved on: same point, distance and heading, nothing cached.
  SnappedRoutePosition ahead = snapped.advancedBy(300);
  EXPECT_EQ(ahead.item(), 3u);
  EXPECT_EQ(ahead.offset(), 50u);
  EXPECT_EQ(ahead.point(), snapped.point());
  EXPECT_EQ(ahead.snapDistance(), 6);
  EXPECT_EQ(ahead.heading(), 45);
  EXPECT_EQ(ahead.cachedThreshold(), -1);
  EXPECT_FALSE(ahead.hasRouteCache());

  snapped.reset();
  EXPECT_FALSE(snapped.isValid() || snapped.hasPoint());
  EXPECT_EQ(snapped.snapDistance(), -1);
  // Without a valid position the distance is the greatest 32-bit value, not 0, which would read as
  // being at the manoeuvre.
  EXPECT_EQ(snapped.metresToManoeuvre(200), 0xFFFFFFFFu);
}

TEST(SnappedRoutePositionTest, LockingRefreshLocksTheRecordsUpToTheManoeuvre) {
  FakeCore core;
  rtg::Route& route = core.addRoute({items({100, 200, 300, 400})});
  // Set directly, as setWeight would lock the record and the check of item 2 below would prove
  // nothing.
  route.pointInfo(0, 2)->setManeuver(ManoeuvreRecord{2, 1, 0, 255});
  SnappedRoutePosition snapped(&route, 0, 1, 10, {1, 2}, 4, 90);
  snapped.refresh(170, true);
  EXPECT_FALSE(route.isPointLocked(0, 0));
  EXPECT_TRUE(route.isPointLocked(0, 1));
  EXPECT_TRUE(route.isPointLocked(0, 2));
  EXPECT_FALSE(route.isPointLocked(0, 3));
  // Without the flag nothing is locked.
  SnappedRoutePosition other(&route, 0, 3, 0, {1, 2}, 4, 90);
  // Item 3 is still unlocked here, so a lock found afterwards could come only from this call.
  other.refresh(170, false);
  EXPECT_FALSE(route.isPointLocked(0, 3));
}

}  // namespace
