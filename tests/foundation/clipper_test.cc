/*
 * Runs point lists through the clipper and checks both results: the returned visibility and the
 * points left in the clipper. Fixed cases cover borders, corners, modes and an empty rectangle.
 * Random runs are then written as text lines and judged by a separate Python checker, which tests
 * properties of the output instead of comparing it with a second clipper. A clipper is reused
 * between runs, so each run has to replace the points of the one before.
 */
#include "foundation/geometry/clipper.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "support/test_support.h"

namespace {

using P = TmPoint<int>;

std::vector<P> output(const Clipper<P>& clipper) { return {clipper.points.begin(), clipper.points.end()}; }

// Each input point lies beyond a different corner and becomes that corner. Four points go in and
// five come out, because mode 4 closes the outline by repeating the first.
TEST(ClipperTest, PolygonAroundTheRectangleClipsToItsCorners) {
  Clipper<P> clipper;
  clipper.clip.setCorners({0, 0, 100, 80});
  std::vector<P> around = {{-50, -50}, {150, -50}, {150, 130}, {-50, 130}};
  EXPECT_TRUE(clipper.clipRun(around.data(), 4, 4));
  std::vector<P> corners = {{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}};
  EXPECT_EQ(output(clipper), corners);
  EXPECT_TRUE(clipper.visible);
}

TEST(ClipperTest, EmptyRectangleHidesEverything) {
  Clipper<P> clipper;
  std::vector<P> run = {{0, 0}, {10, 10}, {20, 0}, {0, 0}};
  // No corners have been set yet, so the clip rectangle is still in its default, empty state.
  for (int mode = 1; mode <= 4; ++mode) EXPECT_FALSE(clipper.clipRun(run.data(), 4, mode)) << mode;
  clipper.clip.setCorners({0, 0, 100, 100});
  // The run would fit in the corners just set, so the empty flag alone has to hide it.
  clipper.clip.makeEmpty();
  EXPECT_FALSE(clipper.clipRun(run.data(), 4, 3));
}

// In the corner to corner case x grows 1.2 for each unit of y: y = 0 gives x = -10 + 12 = 2, and y
// = 80 gives x = -10 + 108 = 98. The end point lies beyond the lower right corner, which adds
// (100, 80). Output points do not imply visibility: a run along the top or left border keeps both
// its points but returns false.
TEST(ClipperTest, SegmentsAndModes) {
  Clipper<P> clipper;
  clipper.clip.setCorners({0, 0, 100, 80});
  struct Case {
    std::vector<P> run;
    int mode;
    bool visible;
    std::vector<P> out;
  } cases[] = {
      {{{-10, 40}, {110, 40}}, 3, true, {{0, 40}, {100, 40}}},          // across, left to right
      {{{-10, -10}, {110, 90}}, 3, true, {{2, 0}, {98, 80}, {100, 80}}},  // corner to corner: crossings, then the corner
      {{{0, 0}, {100, 0}}, 3, false, {{0, 0}, {100, 0}}},               // along the top border
      {{{0, 10}, {0, 70}}, 3, false, {{0, 10}, {0, 70}}},               // along the left border
      {{{10, 10}, {10, 70}}, 3, true, {{10, 10}, {10, 70}}},
      {{{50, 50}}, 1, true, {{50, 50}}},
      {{{50, 50}}, 2, true, {{50, 50}}},
      {{{50, 50}, {60, 60}}, 1, false, {{50, 50}, {60, 60}}},
      {{{50, 50}, {50, 50}, {60, 60}}, 3, true, {{50, 50}, {60, 60}}},   // repeated point once
      {{{50, 50}, {60, 60}, {70, 50}}, 3, true, {{50, 50}, {60, 60}, {70, 50}}},
      {{{-20, -20}, {-10, -30}}, 3, false, {}},                            // both in one corner: its corner
      {{{50, 50}}, 5, false, {{50, 50}}},
      {{{-50, 40}, {50, -40}}, 3, false, {{0, 0}}},                        // passes outside the corner
  };
  for (const Case& c : cases) {
    bool visible = clipper.clipRun(c.run.data(), static_cast<std::uint32_t>(c.run.size()), c.mode);
    EXPECT_EQ(visible, c.visible) << c.run[0].x << "," << c.run[0].y << " mode " << c.mode;
    // An empty expected list on a hidden run means that its points are not compared.
    if (!c.out.empty() || c.visible) {
      EXPECT_EQ(output(clipper), c.out) << c.run[0].x << "," << c.run[0].y;
    }
  }
  // Points made by the clipper carry zeros in further fields.
  struct Position {
    int x;
    int y;
    int value;
  };
  Clipper<Position> positions;
  positions.clip.setCorners({0, 0, 100, 80});
  Position run[] = {{-10, 40, 7}, {50, 40, 9}};
  ASSERT_TRUE(positions.clipRun(run, 2, 3));
  // The first point is the crossing at (0, 40), a new one, so the 7 of the outside point is not
  // carried over. The second is the input point itself and keeps its 9.
  EXPECT_EQ(positions.points[0].value, 0);
  EXPECT_EQ(positions.points[1].value, 9);
}

// Checks the clipped runs: every output point lies in the rectangle and is
// an input point, a corner, or within 1.5 of an input segment (in mode 4
// also of the closing segment to the first output point); the input points
// inside appear in the output in their order.
const char kClipCheck[] = R"PY(
import sys, math
rect = (0, 0, 1000, 800)
corners = {(0, 0), (1000, 0), (0, 800), (1000, 800)}
def inside(p):
    return rect[0] <= p[0] <= rect[2] and rect[1] <= p[1] <= rect[3]
def near(p, a, b):
    ax, ay = a; bx, by = b; px, py = p
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= 1.5
bad = []
for n, line in enumerate(sys.stdin):
    parts = line.split('|')
    mode = int(parts[0])
    v = list(map(int, parts[1].split()))
    run = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
    v = list(map(int, parts[2].split()))
    out = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
    segs = list(zip(run, run[1:]))
    if mode == 4 and out:
        segs.append((run[-1], out[0]))
    ok = True
    for p in out:
        if not inside(p): ok = False
        elif not (p in run or p in corners or any(near(p, a, b) for a, b in segs)): ok = False
    j = 0
    for p in run:
        if not inside(p): continue
        while j < len(out) and out[j] != p: j += 1
        if j == len(out): ok = False
    if not ok: bad.append(str(n))
print(' '.join(bad) if bad else 'ok')
)PY";

TEST(ClipperTest, RandomRunsAgreeWithTheChecker) {
  // The fixed seed repeats the same runs each time with the same library, so a reported failure
  // can be reproduced.
  std::mt19937 rng(17);
  // The ranges reach well past the 1000 by 800 rectangle on each side, leaving about one point in
  // five inside, so runs often cross its borders.
  std::uniform_int_distribution<int> x(-600, 1600), y(-500, 1300), count(2, 8), coin(0, 1);
  Clipper<P> clipper;
  clipper.clip.setCorners({0, 0, 1000, 800});
  std::ostringstream input;
  for (int i = 0; i < 20000; ++i) {
    std::vector<P> run(count(rng));
    for (P& p : run) p = {x(rng), y(rng)};
    int mode = 3 + coin(rng);
    // The return value is not used here; the points of hidden runs are checked as well.
    clipper.clipRun(run.data(), static_cast<std::uint32_t>(run.size()), mode);
    // One line holds mode, input and output between bars, such as "3|-10 40 110 40 |0 40 100 40 ".
    input << mode << '|';
    for (const P& p : run) input << p.x << ' ' << p.y << ' ';
    input << '|';
    for (const P& p : clipper.points) input << p.x << ' ' << p.y << ' ';
    input << '\n';
  }
  // On failure the checker prints the numbers of the bad lines, counted from 0, which equal i in
  // the loop above.
  EXPECT_EQ(testsupport::runPython(kClipCheck, input.str()), "ok\n");
}

}  // namespace
