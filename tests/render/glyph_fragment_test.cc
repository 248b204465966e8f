// Glyph fragments: half extents, boxes, the segment test and the overlap
// test, against hand cases and shapely.
#include "render/glyph_fragment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/test_support.h"

namespace {

using laytext_engine::fragment;

// A fragment whose text range does not matter, just its middle line from `a` to `b` and its
// height.
fragment run(TmPoint<int> a, TmPoint<int> b, std::int32_t height) { return fragment(0, 0, height, a, b); }

TEST(GlyphFragmentTest, HalfExtentsBoxAndText) {
  // The text range includes both ends: 2 to 4 of Hauptstrasse are u, p and t.
  const fragment f(2, 4, 10, {0, 0}, {100, 0});
  EXPECT_EQ(f.halfX, 0);
  EXPECT_EQ(f.halfY, 5);
  EXPECT_EQ(f.boundingBox(), (geometry::Box{0, -5, 100, 5}));
  EXPECT_EQ(f.textOf(u"Hauptstrasse"), u"upt");
  // The run is 50 long and half the height is 5, so the half extents are 5 * 40 / 50 = 4 and 5 *
  // 30 / 50 = 3. The box adds them on both sides: x from 0 - 4 to 30 + 4, y from 0 - 3 to 40 + 3.
  const fragment slanted(0, 0, 10, {0, 0}, {30, 40});
  EXPECT_EQ(slanted.halfX, 4);
  EXPECT_EQ(slanted.halfY, 3);
  EXPECT_EQ(slanted.boundingBox(), (geometry::Box{-4, -3, 34, 43}));
  // A run without length has no direction; both halves are then -1, and the box reaches one pixel
  // round the point.
  const fragment point(0, 0, 10, {7, 7}, {7, 7});
  EXPECT_EQ(point.halfX, -1);
  EXPECT_EQ(point.halfY, -1);
  EXPECT_EQ(point.boundingBox(), (geometry::Box{6, 6, 8, 8}));
}

TEST(GlyphFragmentTest, SegmentsCross) {
  struct Case {
    TmPoint<int> p1, p2, q1, q2;
    bool cross;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},   // an X
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, true},   // ends touch
      {{0, 0}, {10, 0}, {11, 0}, {11, 10}, false},  // one short
      {{0, 0}, {10, 0}, {5, 0}, {20, 0}, true},     // on one line, overlapping
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}, false},   // on one line, apart
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},    // parallel
      {{0, 0}, {0, 10}, {0, 20}, {0, 30}, false},   // on one vertical line, apart
      {{0, 0}, {0, 10}, {0, 5}, {0, 30}, true},     // on one vertical line, overlapping
      {{0, 0}, {0, 10}, {50, 90}, {50, 90}, false}, // a point far off a vertical segment
      {{0, 0}, {10, 10}, {5, 5}, {5, 5}, true},     // a point on the segment
      {{3, 4}, {3, 4}, {3, 4}, {3, 4}, true},       // the same point twice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fragment::segmentsCross(c.p1, c.p2, c.q1, c.q2), c.cross)
        << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y << " / " << c.q1.x << "," << c.q1.y;
  }
}

// Rectangles overlap when, each shrunk by one pixel, they share an interior
// point; the answer does not depend on the order.
TEST(GlyphFragmentTest, OverlapCases) {
  // The pixel comes off each side. In the strip case the rows -5 to 5 and 4 to 14 shrink to -4 to
  // 4 and 5 to 13, which do not meet. A fragment 2 high shrinks to nothing, so it does not overlap
  // even the rectangle that surrounds it.
  const struct Case {
    const char* what;
    fragment f, g;
    bool overlaps;
  } cases[] = {
      {"parallel, sharing 7 rows", run({0, 0}, {100, 0}, 10), run({50, 3}, {150, 3}, 10), true},
      {"parallel, sharing a one-pixel strip", run({0, 0}, {100, 0}, 10), run({50, 9}, {150, 9}, 10), false},
      {"crossing", run({0, 0}, {100, 0}, 10), run({50, -20}, {50, 20}, 10), true},
      {"inside, 2 high", run({0, 0}, {100, 0}, 40), run({5, 15}, {15, 15}, 2), false},
      {"inside, 4 high", run({0, 0}, {100, 0}, 40), run({5, 15}, {15, 15}, 4), true},
      {"end side against a long side", run({385, 240}, {433, 240}, 18), run({380, 254}, {412, 254}, 18), true},
      {"touching end to end", run({0, 0}, {100, 0}, 10), run({100, 0}, {200, 0}, 10), false},
      {"zero length", run({0, 0}, {100, 0}, 40), run({50, 0}, {50, 0}, 10), false},
      {"slanted, crossing the other's end", run({0, 0}, {100, 0}, 10), run({90, -20}, {110, 20}, 10), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.f.overlaps(c.g), c.overlaps) << c.what;
    EXPECT_EQ(c.g.overlaps(c.f), c.overlaps) << c.what << " (reversed)";
  }
}

TEST(GlyphFragmentTest, OverlapsExactlyWhereShapelySeesShrunkRectanglesMeet) {
  std::mt19937 random(128);
  std::uniform_int_distribution<int> coordinate(0, 200), nearby(-40, 40), height(4, 40);
  auto some = [&] {
    const TmPoint<int> a{coordinate(random), coordinate(random)};
    // About one fragment in twenty has no length. The others reach up to 80 across but 40 up or
    // down, so most lean towards the horizontal.
    const TmPoint<int> b = random() % 20 == 0 ? a : TmPoint<int>{a.x + 2 * nearby(random), a.y + nearby(random)};
    return run(a, b, height(random));
  };
  auto text = [](const fragment& f) {
    const geometry::Box box = f.boundingBox();
    std::string line;
    // The pair (halfX, -halfY) is the offset square to the run: for the run (30, 40) above it is
    // (4, -3), and 30 * 4 - 40 * 3 = 0.
    for (int v : {f.ax, f.ay, f.bx, f.by, f.halfX, -f.halfY, box.minX, box.minY, box.maxX, box.maxY}) {
      line += " " + std::to_string(v);
    }
    return line;
  };
  std::string input;
  int overlapping = 0;
  for (int i = 0; i < 10000; ++i) {
    const fragment f = some();
    const fragment g = some();
    const bool overlaps = f.overlaps(g);
    overlapping += overlaps;
    input += (overlaps ? "1" : "0") + text(f) + text(g) + "\n";
  }
  // Keeps the comparison from passing on pairs that nearly all lie apart.
  EXPECT_GT(overlapping, 500);
  // Each input line holds our verdict and then ten numbers for either fragment; the script has to
  // answer with nothing at all.
  const std::string faults =
      testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/fragment_rectangles.py"), input);
  EXPECT_EQ(faults, "");
}

}  // namespace
