// Whole-degree folding and polyline bearings on small drawn polylines.
#include <gtest/gtest.h>

#include <climits>
#include <numbers>

#include "foundation/geometry/polyline.h"
#include "routing_core/PolylineBearing.h"
#include "routing_core/RouteEdgeCoordinates.h"

namespace {

using Points = std::vector<TmPoint<int>>;
constexpr double kPi = std::numbers::pi;

// A at 10 E, 50 N; B about 100 m east of it, C about 100 m north of B.
constexpr TmPoint<int> kA{36000000, 180000000};
constexpr TmPoint<int> kB{36005000, 180000000};
constexpr TmPoint<int> kC{36005000, 180003233};

double bearing(const Points& points, uint32_t index, bool forward, uint32_t distance) {
  return rtg::polylineBearing(geometry::VectorC(points), index, forward, distance);
}

TEST(PolylineBearingTest, NormalizeDegrees) {
  const std::pair<int, uint16_t> cases[] = {{-10, 350}, {-360, 0}, {725, 5}, {0, 0},     {359, 359},
                                            {360, 0},   {-1, 359}, {-721, 359}, {INT_MAX, 127}, {INT_MIN, 232}};
  for (auto [in, out] : cases) EXPECT_EQ(rtg::normalizeDegrees(in), out) << in;
}

TEST(PolylineBearingTest, WalksAndTheirEnds) {
  // Distance 0 looks past repeated points, either way.
  EXPECT_DOUBLE_EQ(bearing({kA, kA, kA, kB}, 0, true, 0), kPi / 2);
  EXPECT_DOUBLE_EQ(bearing({kA, kB, kB, kB}, 3, false, 0), -kPi / 2);
  // A polyline shorter than the distance ends at its last point.
  EXPECT_DOUBLE_EQ(bearing({kA, kB, kC}, 0, true, 1000), bearing({kA, kC}, 0, true, 0));
  EXPECT_DOUBLE_EQ(bearing({kA, kB, kC}, 2, false, 1000), bearing({kA, kC}, 1, false, 0));
  // Over 25 m the target lies on the first segment: due east.
  EXPECT_DOUBLE_EQ(bearing({kA, kB, kC}, 0, true, 25), kPi / 2);
  // ... and on the second one when the first is shorter: between east and north.
  TmPoint<int> near{kA.x + 500, kA.y};  // about 10 m east
  double bent = bearing({kA, near, kC}, 0, true, 25);
  EXPECT_GT(bent, kPi / 4);
  EXPECT_LT(bent, kPi / 2);

  // Nothing to walk: 0, never a point outside the polyline.
  EXPECT_EQ(bearing({kA, kA, kA}, 0, true, 0), 0);
  EXPECT_EQ(bearing({kA, kA, kA}, 0, true, 25), 0);
  EXPECT_EQ(bearing({kA}, 0, true, 0), 0);
  EXPECT_EQ(bearing({}, 0, true, 0), 0);
  EXPECT_EQ(bearing({kA, kB}, 1, true, 0), 0);
  EXPECT_EQ(bearing({kA, kB}, 0, false, 0), 0);
  EXPECT_EQ(bearing({kA, kB}, 5, false, 0), 0);
}

TEST(PolylineBearingTest, EachPolylineIsMeasuredAtItsOwnLatitude) {
  // Equal steps east and north in metres: 45 degrees at the equator (a
  // degree of longitude as long as one of latitude) and at 60 N (half as
  // long), alternately, so that a plane left from the previous call shows.
  const Points equator{{0, 0}, {3000, 3000}};
  const Points north60{{0, 216000000}, {6000, 216003000}};
  for (int round = 0; round < 2; ++round) {
    EXPECT_NEAR(bearing(equator, 0, true, 0), kPi / 4, 0.02);
    EXPECT_NEAR(bearing(north60, 0, true, 0), kPi / 4, 0.02);
  }
}

TEST(PolylineBearingTest, RouteEdgeHeadingIsThePolylineBearing) {
  const Points points{kA, kA, {kA.x + 500, kA.y + 20}, kB, kC, {kC.x - 3000, kC.y + 900}};
  rtg::RouteEdgeCoordinates edge(points.data(), static_cast<uint32_t>(points.size()));
  for (uint32_t index = 0; index < points.size(); ++index) {
    for (bool forward : {true, false}) {
      for (uint32_t distance : {0u, 7u, 25u, 150u, 5000u}) {
        EXPECT_EQ(edge.headingAt(index, forward, distance),
                  rtg::polylineBearing(geometry::VectorC(points), index, forward, distance))
            << index << " " << forward << " " << distance;
      }
    }
  }
}

}  // namespace
