// The corridor test of the speed-camera warnings: one polyline (distances
// measured flat at the point's latitude; 1,584 and 1,649 mas are 49 m and
// 51 m on the sphere of radius 6,380,935.276 m, as python3 computes them),
// and the walk along the route the guidance core follows on the road grid.
#include "screens/RouteCorridorCbk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/geometry/vector.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/guidance_fixture.h"

namespace korvane {
namespace {

using guidance_fixture::GuidanceRig;
using guidance_fixture::gridPoint;

constexpr int kLatitude = 169560000;  // 47.1 degrees north
constexpr int kWest = 34000000;
constexpr int kEast = 34010000;
constexpr int kMiddle = (kWest + kEast) / 2;
constexpr uint16_t kAny = ScoutGui::CorridorCbk::kAnyHeading;

geometry::Vector line(std::initializer_list<TmPoint<int>> points) {
  geometry::Vector vector;
  for (TmPoint<int> point : points) vector.append(point);
  return vector;
}

TEST(CorridorSegmentTest, DistanceAndDirection) {
  const geometry::Vector eastward = line({{kWest, kLatitude}, {kEast, kLatitude}});
  // Then 5,000 mas north: at its last vertex the direction is the last
  // segment's, north (0 degrees).
  const geometry::Vector bend = line({{kWest, kLatitude}, {kEast, kLatitude}, {kEast, kLatitude + 5000}});
  struct Case {
    const geometry::Vector& polyline;
    TmPoint<int> point;
    uint16_t heading;
    bool passes;
  };
  const Case cases[] = {
      {eastward, {kMiddle, kLatitude + 1584}, kAny, true},
      {eastward, {kMiddle, kLatitude + 1649}, kAny, false},
      {eastward, {kMiddle, kLatitude + 100}, 90, true},
      {eastward, {kMiddle, kLatitude + 100}, 179, true},
      {eastward, {kMiddle, kLatitude + 100}, 1, true},
      {eastward, {kMiddle, kLatitude + 100}, 180, false},
      {eastward, {kMiddle, kLatitude + 100}, 0, false},
      {eastward, {kMiddle, kLatitude + 100}, 270, false},
      {eastward, {kMiddle, kLatitude + 1649}, 90, false},
      {bend, {kEast, kLatitude + 5500}, 0, true},
      {bend, {kEast, kLatitude + 5500}, 359, true},
      {bend, {kEast, kLatitude + 5500}, 90, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteCorridorCbk::nearSegment(c.polyline, c.point, c.heading, 100), c.passes)
        << c.point.y - kLatitude << " mas north, heading " << c.heading;
  }
}

using RC = std::pair<double, double>;  // fractional row and column of the grid

// The place `metres` along `path` from its vertex `from` (vertices 100 m
// apart), moved `side` metres to the right of the way.
TmPoint<int> besideRoute(const std::vector<RC>& path, size_t from, double metres, double side) {
  const size_t at = from + static_cast<size_t>(metres / 100);
  const double fraction = metres / 100 - static_cast<double>(at - from);
  const RC a = path.at(at);
  const RC b = path.at(at + 1);
  const double dRow = b.first - a.first;
  const double dColumn = b.second - a.second;
  return gridPoint(a.first + fraction * dRow - dColumn * side / 100, a.second + fraction * dColumn + dRow * side / 100);
}

TEST(CorridorRouteTest, WalksTheRouteAheadOfTheCar) {
  GuidanceRig rig(2, 20);
  rig.loadVoice();
  RouteCorridorCbk corridor(*rig.nav, *rig.core);
  uint16_t mapId = 1;
  EXPECT_FALSE(corridor.inCorridor(gridPoint(0, 5), kAny, 100, 1500, mapId));

  const uint32_t id = rig.computeRoute({gridPoint(0, 0), gridPoint(0, 19)});
  ASSERT_NE(id, 0u);
  // The grid's road classes differ: the route may change rows on its way
  // east, over 100 m items.
  std::vector<RC> path;
  for (const RC& vertex : rig.routePath(*rig.routeById(id), {0, 0}, {{0, 19}})) {
    if (path.empty() || path.back() != vertex) path.push_back(vertex);
  }
  ASSERT_GE(path.size(), 20u);
  ASSERT_TRUE(rig.nav->startWithRoute(id, 170));
  // The car standing where the second item starts (snapped at the end of
  // the first), heading along it.
  const size_t car = 1;
  const int16_t course = path[2].first > path[1].first ? 0 : path[2].first < path[1].first ? 180 : 90;
  ASSERT_EQ(rig.nav->onGpsData(rig.fixAt(gridPoint(path[car].first, path[car].second), 1, course, 0)), 2);
  // 20 m beside the road, 1,450 m and 1,600 m ahead.
  EXPECT_TRUE(corridor.inCorridor(besideRoute(path, car, 1450, 20), kAny, 100, 1500, mapId));
  EXPECT_EQ(mapId, guidance_fixture::kMap);
  EXPECT_FALSE(corridor.inCorridor(besideRoute(path, car, 1600, 20), kAny, 100, 1500, mapId));
  EXPECT_TRUE(corridor.test(besideRoute(path, car, 250, -20), kAny, 100, 1500, mapId));
}

}  // namespace
}  // namespace korvane
