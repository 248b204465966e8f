/*
 * Checks polylines of integer points, either viewed in a caller's array through VectorC and
 * VectorFindC or held in a Vector, which copies points into storage of its own. The view tests
 * feed small point lists in and compare bounds, lengths, nearest points, tolerance tests and
 * overlaps with answers that can be worked out by hand. The Vector tests then cover growth,
 * copying, reversal and geodesic lengths. A view keeps the caller's address, so its points live in
 * named arrays that outlast it.
 */
#include "foundation/geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/geometry/vector.h"

namespace {

using geometry::Box;
using geometry::emptyBox;
using geometry::Vector;
using geometry::VectorC;
using geometry::VectorFindC;
using P = TmPoint<int>;

TEST(PolylineTest, BoundsLengthAndCentroid) {
  std::vector<P> pts = {{0, 0}, kMissingPoint, {4, -2}};
  // The marker between the two points is skipped. The box lists the smallest x and y first, then
  // the largest.
  EXPECT_EQ(VectorC(pts).bounds(), (Box{0, -2, 4, 0}));
  std::vector<P> markers = {kMissingPoint, kMissingPoint};
  EXPECT_EQ(VectorC(markers).bounds(), emptyBox);
  EXPECT_EQ(VectorC().bounds(), emptyBox);

  // A view without points counts as meeting the rectangle, whereas overlaps and intersectsPolyline
  // answer false for one.
  EXPECT_TRUE(VectorC().intersectsRect({100, 100, 200, 200}));
  std::vector<P> line = {{0, 0}, {1, 1}, {2, 2}};
  VectorC diagonal(line);
  // The true length is sqrt(8), about 2.83. Rounding that total would give 3, so the fraction has
  // to be dropped, in the total or per segment (1 + 1).
  EXPECT_EQ(diagonal.length(), 2);
  // A range that runs backwards, or whose end index is past the last point (here 2), has length 0.
  EXPECT_EQ(diagonal.lengthBetween(2, 1), 0);
  EXPECT_EQ(diagonal.lengthBetween(0, 3), 0);
  // The rectangle's border belongs to it: only the end point (2, 2) touches its corner.
  EXPECT_TRUE(diagonal.intersectsRect({2, 2, 5, 5}));
  EXPECT_FALSE(diagonal.intersectsRect({3, 3, 5, 5}));

  EXPECT_EQ(VectorC().centroid(), kMissingPoint);
  std::vector<P> three = {{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(VectorC(three).centroid(), (P{1, 0}));  // (0.67, 0.33) rounded
  EXPECT_EQ(VectorC(three).memorySize(), 12u);
}

TEST(PolylineTest, ViewsOfMissingArraysAreEmpty) {
  P p{1, 1};
  // A null array forces the count to 0, and a zero count forces the pointer to null, so the two
  // agree.
  EXPECT_EQ(VectorC(nullptr, 3).count(), 0u);
  EXPECT_EQ(VectorC(&p, 0).points(), nullptr);
  VectorC v;
  EXPECT_TRUE(v.set(&p, 1));
  VectorC copy(v);
  EXPECT_EQ(copy.points(), &p);
  std::vector<P> out;
  copy.toVector(out);
  EXPECT_EQ(out, std::vector<P>{p});
  // The output is replaced, not appended to, so the point left from the call above has to go.
  VectorC().toVector(out);
  EXPECT_TRUE(out.empty());
}

TEST(PolylineTest, NearestPointAndSide) {
  std::vector<P> line = {{0, 0}, {10, 0}};
  VectorC v(line);
  // The index is -1 when the nearest point lies within a segment, otherwise it is the vertex
  // number. Side is 1 to the left of the direction of travel, 2 to the right and 0 on the line.
  // For (-3, 4) the nearest point is vertex 0, at sqrt(9 + 16) = 5, and the side still follows the
  // first segment extended backwards.
  struct Case {
    P query;
    int distance;
    int index;
    P nearest;
    int side;
  } cases[] = {
      {{5, 5}, 5, -1, {5, 0}, 1},
      {{-3, 4}, 5, 0, {0, 0}, 1},
      {{5, 1}, 1, -1, {5, 0}, 1},
      {{5, -1}, 1, -1, {5, 0}, 2},
      {{5, 0}, 0, -1, {5, 0}, 0},
      {{10, 0}, 0, 1, {10, 0}, 0},
      {{13, -4}, 5, 1, {10, 0}, 2},
  };
  for (const Case& c : cases) {
    // Neither 99 nor any other leftover can match an expected index, so the call has to write it.
    int index = 99;
    P nearest{};
    EXPECT_EQ(v.distanceToPoint(c.query, &index, &nearest), c.distance) << c.query.x << "," << c.query.y;
    EXPECT_EQ(index, c.index) << c.query.x << "," << c.query.y;
    EXPECT_EQ(nearest, c.nearest) << c.query.x << "," << c.query.y;
    EXPECT_EQ(v.sideOfPoint(c.query), c.side) << c.query.x << "," << c.query.y;
  }
  // Without points: 0x7FFFFFFF and the outputs untouched.
  int index = 7;
  P nearest{1, 2};
  EXPECT_EQ(VectorC().nearestPoint({0, 0}, &index, &nearest), 0x7FFFFFFF);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(nearest, (P{1, 2}));

  // Nearest to an inner vertex of a bend: the angles decide.
  std::vector<P> bend = {{0, 0}, {10, 0}, {10, 10}};
  VectorC b(bend);
  // (12, -2) projects onto neither segment, so vertex (10, 0) is nearest; the point lies right of
  // both segments.
  EXPECT_EQ(b.sideOfPoint({12, -2}), 2);  // outside the left turn
  // (9, 1) is at distance 1 from both segments and to the left of each.
  EXPECT_EQ(b.sideOfPoint({9, 1}), 1);
}

TEST(PolylineTest, PointTestsOnAClosedSquare) {
  std::vector<P> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  VectorC s(square);
  struct Case {
    P q;
    // Expected answers for tolerances -1, 0, 1 and 2. With -1 only the inside test counts, which
    // takes in the left edge but not the right one; from 0 up, points on or near an edge count as
    // well.
    bool minus1, zero, one, two;
  } cases[] = {
      {{5, 5}, true, true, true, true},      // inside
      {{10, 5}, false, true, true, true},    // on the right edge (half-open rule leaves it out)
      {{0, 5}, true, true, true, true},      // on the left edge
      {{12, 5}, false, false, false, true},  // 2 outside
      {{-2, -2}, false, false, false, true}, // box widened by 2 at the corner
      {{20, 20}, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.containsPoint(c.q, -1), c.minus1) << c.q.x << "," << c.q.y;
    EXPECT_EQ(s.containsPoint(c.q, 0), c.zero) << c.q.x << "," << c.q.y;
    EXPECT_EQ(s.containsXY(c.q.x, c.q.y, 1), c.one) << c.q.x << "," << c.q.y;
    EXPECT_EQ(s.containsPoint(c.q, 2), c.two) << c.q.x << "," << c.q.y;
  }
  // Without the repeated first point the closing edge is still tested.
  std::vector<P> open = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(VectorC(open).containsPoint({0, 5}, 0));
  // touchesPoint looks only at the stored segments, and the one from (0, 10) back to (0, 0) is not
  // stored.
  EXPECT_FALSE(VectorC(open).touchesPoint({0, 5}, 0));
  std::vector<P> two = {{0, 0}, {10, 0}};
  // Two points enclose no area, so the answer is false even for a point on the segment.
  EXPECT_FALSE(VectorC(two).containsPoint({5, 0}, 0));

  std::vector<P> segment = {{0, 0}, {10, 10}};
  VectorC line(segment);
  EXPECT_TRUE(line.touchesPoint({5, 5}, 0));
  EXPECT_TRUE(line.touchesPoint({10, 10}, 0));
  EXPECT_FALSE(line.touchesPoint({11, 11}, 0));
  EXPECT_FALSE(line.touchesPoint({5, 6}, 0));
  // (5, 6) is about 0.71 away from the diagonal: outside tolerance 0, inside tolerance 1.
  EXPECT_TRUE(line.touchesPoint({5, 6}, 1));
  std::vector<P> single = {{0, 0}};
  // A single point has no segment to touch, not even at its own position.
  EXPECT_FALSE(VectorC(single).touchesPoint({0, 0}, 0));
}

TEST(PolylineTest, ToleranceTestsOfFarApartSegmentsDoNotOverflow) {
  // A segment across the whole plane: cross products pass 64 bits.
  std::vector<P> line = {{-2000000000, -2000000000}, {2000000000, 2000000000}};
  VectorC v(line);
  EXPECT_TRUE(v.touchesPoint({1999999999, 1999999999}, 1));
  // The x and y offsets differ by 1000, which puts the point about 707 from the line. In the next
  // check they differ by 100, about 71 away and within the tolerance.
  EXPECT_FALSE(v.touchesPoint({1999999000, 2000000000}, 100));
  EXPECT_TRUE(v.touchesPoint({1999999000, 1999999100}, 100));
}

TEST(PolylineTest, SegmentIntersection) {
  struct Case {
    P a0, a1, b0, b1;
    bool meet;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},     // crossing
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},        // T
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},      // parallel
      {{0, 0}, {10, 0}, {-3, 0}, {-1, 0}, false},     // collinear, apart
      {{0, 0}, {10, 0}, {10, 0}, {12, 0}, true},      // collinear, touching ends
      {{0, 0}, {10, 0}, {2, 0}, {4, 0}, true},        // collinear, inside
      {{0, 0}, {0, 10}, {0, 11}, {0, 12}, false},     // vertical collinear apart
      {{3, 0}, {3, 0}, {0, 0}, {10, 0}, true},        // a point on the segment
      {{3, 1}, {3, 1}, {0, 0}, {10, 0}, false},
      {{20, 0}, {20, 0}, {0, 0}, {10, 0}, false},     // a point on the line, off the segment
      {{0, 0}, {4, 4}, {5, 5}, {9, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geometry::segmentsIntersect(c.a0, c.a1, c.b0, c.b1), c.meet) << c.b0.x << "," << c.b0.y;
    // Swapping the segments must not change the answer, which matters for the rows where one
    // segment is a single point.
    EXPECT_EQ(geometry::segmentsIntersect(c.b0, c.b1, c.a0, c.a1), c.meet) << c.b0.x << "," << c.b0.y;
  }
}

TEST(PolylineTest, Overlaps) {
  std::vector<P> big = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  std::vector<P> small = {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  std::vector<P> beside = {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}};
  std::vector<P> far = {{30, 0}, {40, 0}, {40, 10}, {30, 10}, {30, 0}};
  std::vector<P> crossing = {{-5, 5}, {15, 5}};
  std::vector<P> lineBeside = {{-5, 11}, {15, 11}};
  std::vector<P> lineBelow = {{12, -5}, {12, 15}};
  VectorFindC b(big);
  // No edges cross here, so one outline has to be recognised as lying inside the other, whichever
  // of them is asked.
  EXPECT_TRUE(b.overlaps(VectorC(small)));
  EXPECT_TRUE(VectorFindC(small).overlaps(VectorC(big)));
  // Sharing only the edge x = 10 is enough to overlap.
  EXPECT_TRUE(b.overlaps(VectorC(beside)));
  EXPECT_TRUE(b.overlaps(VectorC(crossing)));
  EXPECT_FALSE(b.overlaps(VectorC(far)));
  EXPECT_FALSE(b.overlaps(VectorC(lineBeside)));
  EXPECT_FALSE(b.overlaps(VectorC(lineBelow)));
  EXPECT_FALSE(b.overlaps(VectorC()));

  EXPECT_TRUE(b.intersectsPolyline(VectorC(small), 0));
  EXPECT_TRUE(b.intersectsPolyline(VectorC(crossing), -1));
  std::vector<P> lineNear = {{-5, 11}, {5, 11}};
  EXPECT_FALSE(b.intersectsPolyline(VectorC(lineNear), 0));
  // The end (5, 11) is exactly 1 from the edge y = 10, so tolerance 1 reaches it and 0 does not.
  EXPECT_TRUE(b.intersectsPolyline(VectorC(lineNear), 1));
  EXPECT_FALSE(b.intersectsPolyline(VectorC(), 5));
}

TEST(VectorTest, StorageGrowsInStepsOf128) {
  Vector v;
  EXPECT_EQ(v.capacity(), 128u);
  for (int i = 0; i < 128; ++i) v.appendXY(i, -i);
  EXPECT_EQ(v.capacity(), 128u);
  v.append({128, -128});
  EXPECT_EQ(v.capacity(), 256u);
  // 256 points of 8 bytes make 2048, plus 16.
  EXPECT_EQ(v.memorySize(), 2064u);
  EXPECT_EQ(v[100], (P{100, -100}));
  v.clear();
  EXPECT_EQ(v.count(), 0u);
  EXPECT_EQ(v.capacity(), 256u);

  std::vector<P> many(300, P{1, 1});
  Vector fromVector(many);
  // 300 points need three steps of 128, since two hold only 256.
  EXPECT_EQ(fromVector.capacity(), 384u);
  // Copying an empty view allocates nothing, unlike the default constructor, which starts with
  // 128.
  EXPECT_EQ(Vector(VectorC()).capacity(), 0u);
  EXPECT_EQ(Vector(std::vector<P>{}).count(), 0u);
}

TEST(VectorTest, SettingCopyingAndReversing) {
  Vector v(3, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(v.count(), 3u);
  EXPECT_EQ(v.capacity(), 128u);
  EXPECT_EQ(v[0], (P{1, 2}));
  EXPECT_EQ(v[2], (P{5, 6}));

  P other[] = {{9, 9}};
  // A refused call returns false and leaves the three points as they were.
  EXPECT_FALSE(v.setPoints(other, 0));
  EXPECT_FALSE(v.set(nullptr, 1));
  EXPECT_EQ(v.count(), 3u);
  EXPECT_TRUE(static_cast<VectorC&>(v).set(other, 1));  // through the view's slot: a copy
  EXPECT_EQ(v.count(), 1u);
  EXPECT_NE(v.points(), other);

  Vector source(3, {1, 2, 3, 4, 5, 6});
  Vector reversed;
  reversed.assignMaybeReversed(source, true);
  EXPECT_EQ(reversed[0], (P{5, 6}));
  EXPECT_EQ(reversed[2], (P{1, 2}));
  reversed.reverse();
  EXPECT_EQ(reversed[1], (P{3, 4}));  // the middle stays
  EXPECT_EQ(reversed[0], (P{1, 2}));
  Vector copy(source);
  copy.assign(reversed);
  EXPECT_EQ(copy[2], (P{5, 6}));
  copy.setSinglePoint({7, 7});
  EXPECT_EQ(copy.count(), 1u);
  Vector empty(VectorC{});
  // This vector starts with no capacity, so the call has to make room before it stores the point.
  empty.setSinglePoint({7, 7});
  EXPECT_EQ(empty[0], (P{7, 7}));
}

TEST(VectorTest, AnglesAndGeodesicLengths) {
  Vector v(3, {0, 0, 1, 0, 0, -1});
  // Angles start at +y and grow towards +x: the segment along +x gives a quarter turn, the one
  // along -y a half turn.
  EXPECT_DOUBLE_EQ(v.segmentAngle(0, 1), M_PI / 2);
  EXPECT_DOUBLE_EQ(v.segmentAngle(0, 2), M_PI);

  Vector meridian(3, {0, 0, 0, 0, 0, 3600000});
  // 3600000 milliseconds of arc are one degree, and on a sphere of radius 6380935.276 m that is
  // 111368.3 m, returned as whole metres.
  EXPECT_EQ(meridian.geodesicLength(0, 2), 111368);
  EXPECT_EQ(meridian.totalLength(), 111368);
  EXPECT_EQ(meridian.geodesicLength(0, 1), 0);  // equal points
  EXPECT_EQ(meridian.geodesicLength(1, 1), 0);
  EXPECT_EQ(meridian.geodesicLength(0, 3), 0);
  Vector close(2, {1000, 1000, 1001, 1000});
  EXPECT_EQ(close.totalLength(), 0);  // cos past 1 is held, not NaN
}

}  // namespace
