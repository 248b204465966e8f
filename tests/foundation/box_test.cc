/*
 * Pins down rectangle arithmetic: rounding of the centre, inclusive edges, corners given in either
 * order, and the empty state. Emptiness is a flag beside the coordinates, so operations must
 * consult it rather than the box.
 */
#include "foundation/geometry/box.h"

#include <gtest/gtest.h>

namespace {

using geometry::Box;
using geometry::emptyBox;
using geometry::Rect;

// One is added to the sum before halving: (0 + 3 + 1) / 2 is 2, and (-3 + 0 + 1) / 2 is -1.
TEST(RectTest, CentreRoundsHalvesUpAndTruncatesTowardsZero) {
  EXPECT_EQ(Rect(0, 0, 3, 3).centre(), (TmPoint<int>{2, 2}));
  EXPECT_EQ(Rect(-3, -3, 0, 0).centre(), (TmPoint<int>{-1, -1}));
  EXPECT_EQ(Rect().centre(), kMissingPoint);
  // The 32-bit sum wraps to -1 instead of overflowing; halved it is 0.
  EXPECT_EQ(Rect(0x7FFFFFFF, 0, 0x7FFFFFFF, 0).centre().x, 0);
}

TEST(RectTest, EmptyRectangles) {
  Rect empty;
  EXPECT_TRUE(empty.empty);
  EXPECT_EQ(empty.box(), emptyBox);
  TmPoint<int> p{5, 5};
  // An empty rectangle contains a single point asked about, yet containsAny finds none.
  EXPECT_TRUE(empty.containsPoint(p));
  EXPECT_FALSE(empty.containsAny(&p, 1));
  EXPECT_FALSE(empty.intersects({0, 0, 10, 10}));
  EXPECT_EQ(empty.clampX(99), 99);
  empty.inflate(5);
  EXPECT_EQ(empty.box(), emptyBox);
  EXPECT_TRUE(empty.isEmptyOrPoint());

  empty.uniteBox({10, 20, 0, 5});
  EXPECT_FALSE(empty.empty);
  EXPECT_EQ(empty.box(), (Box{0, 5, 10, 20}));

  Rect r(0, 0, 10, 10);
  r.uniteBox(emptyBox);
  EXPECT_EQ(r.box(), (Box{0, 0, 10, 10}));
  r.uniteBox({20, -5, 15, 3});
  EXPECT_EQ(r.box(), (Box{0, -5, 20, 10}));
  // Only the flag changes; the old coordinates stay readable.
  r.makeEmpty();
  EXPECT_TRUE(r.empty);
  EXPECT_EQ(r.box(), (Box{0, -5, 20, 10}));
}

TEST(RectTest, Operations) {
  Rect r(10, 10, 0, 0);
  EXPECT_EQ(r.box(), (Box{0, 0, 10, 10}));
  EXPECT_TRUE(r.containsPoint({10, 0}));
  EXPECT_FALSE(r.containsPoint({11, 0}));
  EXPECT_TRUE(r.intersects({10, 10, 20, 20}));  // touching corner
  EXPECT_FALSE(r.intersects({11, 0, 20, 20}));
  // The gap from 10 to 12 is 2, so a margin of 2 touches and 1 does not.
  EXPECT_TRUE(r.intersectsWithMargin({12, 0, 20, 20}, 2));
  EXPECT_FALSE(r.intersectsWithMargin({12, 0, 20, 20}, 1));
  EXPECT_EQ(r.clampX(-4), 0);
  EXPECT_EQ(r.clampY(44), 10);
  TmPoint<int> pts[] = {{-20, -20}, {5, 5}};
  EXPECT_TRUE(r.containsAny(pts, 2));
  EXPECT_FALSE(r.containsAny(pts, 1));
  EXPECT_FALSE(r.containsAny(pts, 0));
  r.inflate(-2);
  EXPECT_EQ(r.box(), (Box{2, 2, 8, 8}));

  Rect e;
  e.extend({3, 4});
  EXPECT_TRUE(e.isEmptyOrPoint());
  e.extend({-1, 9});
  EXPECT_EQ(e.box(), (Box{-1, 4, 3, 9}));
  // Replaces the earlier box: its bottom of 9 becomes 5.
  e.fromPoints(pts, 2);
  EXPECT_EQ(e.box(), (Box{-20, -20, 5, 5}));
}

}  // namespace
