/*
 * Checks the joining of polylines that share end points into longer ones, and the thinning of
 * points that can come before it. Pieces are added to a VectorUnitor, unite() joins them in place,
 * and the lines left are read back from its slots; reset() clears it for another set. Thinning is
 * tested through the unitor's tolerance and directly on VectorDdpC, against a Python script that
 * computes the same result independently. The slot order matters, since several tests compare the
 * joined lines in that order.
 */
#include "foundation/geometry/vector_unitor.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "foundation/geometry/vector_ddp.h"
#include "support/test_support.h"

namespace {

using geometry::VectorC;
using geometry::VectorDdpC;
using geometry::VectorUnitor;
using P = TmPoint<int>;

// Copies the points out, because a view's points move when the buffer is compacted or grown.
std::vector<P> pointsOf(const VectorC& v) { return {v.points(), v.points() + v.count()}; }

// The polylines in use, in slot order.
std::vector<std::vector<P>> polylines(const VectorUnitor& u) {
  std::vector<std::vector<P>> out;
  for (std::uint32_t i = 0; i < u.slotCount(); ++i) {
    // Slots without points are skipped, so the result has no gaps and its indexes need not be slot
    // numbers.
    if (u.view(i).count() > 0) out.push_back(pointsOf(u.view(i)));
  }
  return out;
}

// The vector ends with this call, so the tests rely on the set keeping its own copy of the points.
void add(VectorUnitor& u, std::vector<P> points) { u.addPolyline(points.data(), static_cast<std::uint32_t>(points.size())); }

TEST(VectorSetTest, SlotsCompactionAndReset) {
  VectorUnitor set;
  EXPECT_EQ(set.bufferCapacity(), 512u);
  add(set, {{1, 1}, {2, 2}});
  add(set, {{3, 3}, {4, 4}, {5, 5}});
  add(set, {{6, 6}, {7, 7}});
  EXPECT_EQ(set.polylineCount(), 3u);
  EXPECT_EQ(set.totalPoints(), 7u);
  EXPECT_EQ(set.takeSlot(), 3u);  // none free: a new slot
  EXPECT_EQ(set.slotCount(), 4u);
  // Taking a slot does not reserve it. Until points are stored there it counts as free, and the
  // next call gives the same number.
  EXPECT_EQ(set.takeSlot(), 3u);  // the new one is empty
  // Emptying the view is enough to free the slot.
  set.view(1).set(nullptr, 0);
  EXPECT_EQ(set.takeSlot(), 1u);  // the first empty slot

  // Both 1000 and 1000 plus the 4 points still in use round up to 1024, two blocks of 512.
  set.grow(1000);
  EXPECT_EQ(set.bufferCapacity(), 1024u);
  // Seven points were stored, and the three of slot 1 are dropped by the compaction.
  EXPECT_EQ(set.bufferUsed(), 4u);
  EXPECT_EQ(pointsOf(set.view(0)), (std::vector<P>{{1, 1}, {2, 2}}));
  EXPECT_EQ(pointsOf(set.view(2)), (std::vector<P>{{6, 6}, {7, 7}}));
  EXPECT_EQ(set.view(2).points(), set.view(0).points() + 2);  // compacted in slot order

  set.reset(true);
  EXPECT_EQ(set.bufferCapacity(), 512u);
  // The slots themselves outlive a reset, emptied, so slotCount stays at 4 while polylineCount
  // falls to 0.
  EXPECT_EQ(set.slotCount(), 4u);
  EXPECT_EQ(set.polylineCount(), 0u);
  EXPECT_EQ(set.totalPoints(), 0u);
  EXPECT_EQ(set.bufferUsed(), 0u);
  EXPECT_EQ(set.view(0).count(), 0u);

  // Filling past the buffer compacts and grows it.
  for (int i = 0; i < 300; ++i) add(set, {{i, 0}, {i, 1}});
  EXPECT_EQ(set.totalPoints(), 600u);
  EXPECT_GE(set.bufferCapacity(), 600u);
  // The loop fills the four empty slots first, which is why piece 299 sits in slot 299. Its points
  // must have survived the growth past 512.
  EXPECT_EQ(pointsOf(set.view(299)), (std::vector<P>{{299, 0}, {299, 1}}));
}

TEST(VectorUnitorTest, JoinsStraightContinuations) {
  VectorUnitor u;
  // The middle piece comes first, so the order of adding cannot be what puts the line together.
  add(u, {{10, 0}, {15, 0}, {20, 0}});
  add(u, {{0, 0}, {5, 0}, {10, 0}});
  add(u, {{20, 0}, {25, 0}, {30, 0}, {35, 0}});
  u.unite();
  auto lines = polylines(u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 8u);  // 3 + 3 + 4 - 2
  EXPECT_EQ(u.polylineCount(), 1u);
  EXPECT_EQ(u.totalPoints(), 8u);
  // In order along the line, one way or the other.
  for (std::size_t i = 1; i < lines[0].size(); ++i) {
    // A shared point stored twice would show as a step of 0, and a piece put in the wrong way
    // round as a longer step.
    EXPECT_EQ(std::abs(lines[0][i].x - lines[0][i - 1].x), 5) << i;
  }
}

TEST(VectorUnitorTest, AnglesDecide) {
  {
    VectorUnitor u;  // a right angle joins
    add(u, {{0, 0}, {10, 0}});
    add(u, {{10, 0}, {10, 10}});
    u.unite();
    EXPECT_EQ(polylines(u).size(), 1u);
  }
  {
    VectorUnitor u;  // folding back at 30 degrees does not
    add(u, {{0, 0}, {1000, 0}});
    // From (1000, 0) this runs by (-866, 500), which is 30 degrees off the way the first piece
    // came.
    add(u, {{1000, 0}, {134, 500}});
    u.unite();
    EXPECT_EQ(polylines(u).size(), 2u);
  }
  {
    VectorUnitor u;  // of two continuations the straighter wins
    add(u, {{0, 0}, {10, 0}});
    add(u, {{10, 0}, {10, 10}});
    add(u, {{10, 0}, {20, 0}});
    u.unite();
    auto lines = polylines(u);
    ASSERT_EQ(lines.size(), 2u);
    bool straight = false;
    for (const auto& line : lines) {
      // Neither slot nor direction is fixed here. With (10, 0) in the middle, ends 20 apart in x
      // can be none but (0, 0) and (20, 0).
      if (line.size() == 3 && line[1] == P{10, 0} && std::abs(line[0].x - line[2].x) == 20) straight = true;
    }
    EXPECT_TRUE(straight);
  }
}

TEST(VectorUnitorTest, ManyPiecesGrowTheBuffer) {
  VectorUnitor u;
  for (int p = 0; p < 100; ++p) {
    std::vector<P> piece;
    // Ten chains of ten pieces: p = 0 brings the last piece of chain 0 and p = 90 its first.
    int chain = p % 10, along = 9 - p / 10;  // added out of order
    // Neighbours share a point, as the piece at 0 ends with index 19 and the piece at 1 starts
    // with it. Chains lie 1000 apart in y and so never meet.
    for (int i = 0; i < 20; ++i) piece.push_back({(along * 19 + i) * 10, chain * 1000 + (along * 19 + i) % 3});
    add(u, piece);
  }
  u.unite();
  auto lines = polylines(u);
  ASSERT_EQ(lines.size(), 10u);
  for (const auto& line : lines) {
    // Ten pieces with 19 steps each make 190 steps, hence 191 points. The 2000 points added come
    // down to 1910 over the ten chains.
    ASSERT_EQ(line.size(), 191u);
    for (std::size_t i = 1; i < line.size(); ++i) ASSERT_EQ(std::abs(line[i].x - line[i - 1].x), 10);
  }
  EXPECT_EQ(u.totalPoints(), 1910u);
}

TEST(VectorUnitorTest, RingsAndSingles) {
  VectorUnitor u;
  add(u, {{0, 0}, {10, 0}, {10, 10}});
  add(u, {{10, 10}, {0, 10}, {0, 0}});
  u.unite();
  auto lines = polylines(u);
  ASSERT_EQ(lines.size(), 1u);
  // The halves meet at both ends but are joined at one, 3 + 3 - 1 = 5, so the ring closes by
  // repeating its first point.
  EXPECT_EQ(lines[0].size(), 5u);
  EXPECT_EQ(lines[0].front(), lines[0].back());

  VectorUnitor one;
  add(one, {{0, 0}, {10, 1}, {20, 0}});
  one.unite();
  EXPECT_EQ(polylines(one), (std::vector<std::vector<P>>{{{0, 0}, {10, 1}, {20, 0}}}));

  VectorUnitor singles;  // a piece of one point takes no part
  add(singles, {{5, 5}});
  add(singles, {{5, 5}, {9, 9}});
  add(singles, {{0, 0}, {5, 5}});
  singles.unite();
  // The two longer pieces become one line through (5, 5), and the single point remains as the
  // second polyline.
  EXPECT_EQ(polylines(singles).size(), 2u);
}

// Which pair joins first, and so the result, hangs on the order of the
// pieces when scores tie; the table pins the joined polylines, in slot
// order, for the same shapes arriving in different orders and directions.
TEST(VectorUnitorTest, ResultFollowsThePieceOrder) {
  // All four arms meet at the origin, where a runs straight on into b and c into d.
  const std::vector<P> a{{-10, 0}, {0, 0}}, b{{0, 0}, {10, 0}}, c{{0, -10}, {0, 0}}, d{{0, 0}, {0, 10}};
  const std::vector<P> aBack{{0, 0}, {-10, 0}}, dBack{{0, 10}, {0, 0}};
  // Three loops from the origin and two stems: every join meets there.
  const std::vector<P> loop1{{0, 0}, {20, 5}, {20, 20}, {5, 20}, {0, 0}};
  const std::vector<P> loop2{{0, 0}, {-20, 5}, {-20, 20}, {-5, 20}, {0, 0}};
  const std::vector<P> loop3{{0, 0}, {5, -20}, {20, -20}, {20, -5}, {0, 0}};
  // Three loops with two ends each and two stems bring eight ends to the origin. They pair into
  // four joins, so 20 points become one line of 16.
  const std::vector<P> stem1{{0, -30}, {0, -15}, {0, 0}}, stem2{{0, 0}, {-30, -30}};
  // A tail into a fork whose branches meet again.
  const std::vector<P> y1{{0, 0}, {10, 0}}, y2{{10, 0}, {20, 6}}, y3{{10, 0}, {20, -6}}, y4{{20, 6}, {30, 6}};
  // Three ends meet at (10, 0) and one of them stays over, so the joined line passes through that
  // point and also starts or stops there.
  const std::vector<P> y5{{30, 6}, {40, 0}}, y6{{20, -6}, {30, -6}, {40, 0}};
  // A square with two tails.
  const std::vector<P> g1{{0, 0}, {10, 0}, {20, 0}}, g2{{20, 0}, {20, 10}}, g3{{20, 10}, {10, 10}, {0, 10}};
  // Three ends meet at (20, 0) and at (0, 10). The straight way wins at both, g1 into g5 and g3
  // into g6, which leaves two lines and not a closed square.
  const std::vector<P> g4{{0, 10}, {0, 0}}, g5{{20, 0}, {30, 0}}, g6{{0, 10}, {-10, 10}};
  using Lines = std::vector<std::vector<P>>;
  const struct {
    Lines pieces;
    Lines joined;
  } cases[] = {
      {{a, b, c, d},
       {{{-10, 0}, {0, 0}, {10, 0}}, {{0, -10}, {0, 0}, {0, 10}}}},
      {{d, c, b, a},
       {{{0, -10}, {0, 0}, {0, 10}}, {{-10, 0}, {0, 0}, {10, 0}}}},
      {{c, aBack, dBack, b},
       {{{0, -10}, {0, 0}, {0, 10}}, {{10, 0}, {0, 0}, {-10, 0}}}},
      {{b, d, a, c},
       {{{-10, 0}, {0, 0}, {10, 0}}, {{0, -10}, {0, 0}, {0, 10}}}},
      {{loop1, loop2, loop3, stem1, stem2},
       {{{-30, -30}, {0, 0}, {20, 5}, {20, 20}, {5, 20}, {0, 0}, {5, -20}, {20, -20}, {20, -5}, {0, 0}, {-20, 5}, {-20, 20}, {-5, 20}, {0, 0}, {0, -15}, {0, -30}}}},
      {{stem2, loop3, stem1, loop1, loop2},
       {{{0, -30}, {0, -15}, {0, 0}, {5, 20}, {20, 20}, {20, 5}, {0, 0}, {-20, 5}, {-20, 20}, {-5, 20}, {0, 0}, {5, -20}, {20, -20}, {20, -5}, {0, 0}, {-30, -30}}}},
      {{loop2, stem1, loop1, stem2, loop3},
       {{{0, -30}, {0, -15}, {0, 0}, {-5, 20}, {-20, 20}, {-20, 5}, {0, 0}, {20, -5}, {20, -20}, {5, -20}, {0, 0}, {5, 20}, {20, 20}, {20, 5}, {0, 0}, {-30, -30}}}},
      {{y1, y2, y3, y4, y5, y6},
       {{{10, 0}, {20, 6}, {30, 6}, {40, 0}, {30, -6}, {20, -6}, {10, 0}, {0, 0}}}},
      {{y6, y5, y4, y3, y2, y1},
       {{{0, 0}, {10, 0}, {20, -6}, {30, -6}, {40, 0}, {30, 6}, {20, 6}, {10, 0}}}},
      {{y3, y1, y5, y2, y6, y4},
       {{{10, 0}, {20, 6}, {30, 6}, {40, 0}, {30, -6}, {20, -6}, {10, 0}, {0, 0}}}},
      {{g1, g2, g3, g4, g5, g6},
       {{{0, 10}, {0, 0}, {10, 0}, {20, 0}, {30, 0}}, {{20, 0}, {20, 10}, {10, 10}, {0, 10}, {-10, 10}}}},
      {{g6, g4, g2, g5, g3, g1},
       {{{20, 0}, {20, 10}, {10, 10}, {0, 10}, {-10, 10}}, {{0, 10}, {0, 0}, {10, 0}, {20, 0}, {30, 0}}}},
      {{g3, g5, g1, g6, g2, g4},
       {{{20, 0}, {20, 10}, {10, 10}, {0, 10}, {-10, 10}}, {{0, 10}, {0, 0}, {10, 0}, {20, 0}, {30, 0}}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    VectorUnitor u;
    for (const auto& piece : cases[i].pieces) add(u, piece);
    u.unite();
    // Slot order and direction count too. The first two cases give the same two lines in swapped
    // slots, and the third gives one of them reversed, so a changed sort or tie rule shows up
    // here.
    EXPECT_EQ(polylines(u), cases[i].joined) << "case " << i;
  }
}

// A unitor reused name after name (reset between) joins each set as a
// fresh one does: with few ends and with more than are sorted by
// insertion, simplified and not.
TEST(VectorUnitorTest, AReusedUnitorJoinsAsAFreshOne) {
  // The fixed seed builds the same sets on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> grid(0, 4), bend(-3, 3), pieces(1, 30);
  for (int tolerance : {-1, 7}) {
    VectorUnitor reused;
    reused.tolerance = tolerance;
    for (int set = 0; set < 60; ++set) {
      VectorUnitor fresh;
      fresh.tolerance = tolerance;
      // Without this the lines joined for the previous set would take part in the next.
      reused.reset(false);
      for (int n = pieces(random); n > 0; --n) {
        // Ends on a coarse grid meet often; the middle point bends a little.
        const P a{grid(random) * 20, grid(random) * 20}, b{grid(random) * 20, grid(random) * 20};
        // Both ends may fall on the same grid point, which gives a closed piece. The grid has 25
        // points, so the 60 ends of 30 pieces are bound to share some.
        const std::vector<P> piece{a, {(a.x + b.x) / 2 + bend(random), (a.y + b.y) / 2 + bend(random)}, b};
        add(fresh, piece);
        add(reused, piece);
      }
      fresh.unite();
      reused.unite();
      ASSERT_EQ(polylines(reused), polylines(fresh)) << tolerance << " set " << set;
    }
  }
}

TEST(VectorUnitorTest, SimplifiesBeforeJoining) {
  VectorUnitor u;
  u.tolerance = 7;
  // Twice the distance from the chord is held against the tolerance: 2 x 3 = 6 is within 7 and the
  // point goes, while 2 x 4 = 8 in the next piece is not and it stays.
  add(u, {{0, 0}, {10, 3}, {20, 0}});
  add(u, {{100, 0}, {110, 4}, {120, 0}});
  u.unite();
  auto lines = polylines(u);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<P>{{0, 0}, {20, 0}}));
  EXPECT_EQ(lines[1], (std::vector<P>{{100, 0}, {110, 4}, {120, 0}}));
  EXPECT_EQ(u.totalPoints(), 5u);

  VectorUnitor none;  // tolerance -1: nothing simplified
  add(none, {{0, 0}, {10, 3}, {20, 0}});
  none.unite();
  EXPECT_EQ(polylines(none)[0].size(), 3u);
}

TEST(VectorDdpTest, ClosedRingKeepsEndsAndSharpestPoint) {
  std::vector<P> ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  VectorDdpC d;
  d.initFrom(VectorC(ring));
  EXPECT_EQ(d.kept(), 5u);
  // The ends coincide, so there is no chord to measure from, and the sharpest inner point is kept
  // whatever the tolerance. The rest is then judged against 1000.
  std::uint32_t kept = d.simplify(1000);
  EXPECT_TRUE(d.isKept(0));
  EXPECT_TRUE(d.isKept(4));
  EXPECT_TRUE(d.isKept(1) || d.isKept(2) || d.isKept(3));
  std::vector<P> out(kept);
  EXPECT_EQ(d.copyKept(out.data()), kept);
  EXPECT_EQ(out.front(), (P{0, 0}));
  // With a null target the points are just counted.
  EXPECT_EQ(d.copyKept(nullptr), kept);
}

// Algorithm C transcribed: exact integers, the unsigned halving, the first
// greatest value wins.
const char kDouglasPeucker[] = R"PY(
import sys, math
def hyp(a, b):
    return int(math.floor(math.sqrt(float((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2))))
def area2(a, b, c):
    return abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
def simplify(p, t):
    n = len(p)
    if n < 3: return [1] * n
    keep = [0] * n
    keep[0] = keep[-1] = 1
    def rng(f, l):
        while l - f >= 2:
            s = (f + l) // 2
            if p[f] == p[l]:
                best = 0
                for i in range(f + 1, l):
                    a = area2(p[i - 1], p[i], p[i + 1]); h = hyp(p[i - 1], p[i + 1])
                    g = -1 if a == 0 or h == 0 else a // h
                    if g > best: best, s = g, i
            else:
                best = -1
                for i in range(f + 1, l):
                    a = area2(p[f], p[i], p[l])
                    if a > best: best, s = a, i
                if 2 * best <= hyp(p[f], p[l]) * t: return
            keep[s] = 1
            rng(f, s)
            f = s
    rng(0, n - 1)
    return keep
for line in sys.stdin:
    v = list(map(int, line.split()))
    t = v[0]
    pts = [(v[i], v[i + 1]) for i in range(1, len(v), 2)]
    print(''.join(map(str, simplify(pts, t))))
)PY";

TEST(VectorDdpTest, AgreesWithATranscription) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> count(2, 40), step(-30, 30), tol(0, 20), coin(0, 4);
  std::ostringstream input;
  std::vector<std::vector<P>> lines;
  std::vector<int> tolerances;
  for (int i = 0; i < 1000; ++i) {
    std::vector<P> line(count(rng));
    P at{0, 0};
    for (P& p : line) {
      // The braces fix the order of the draws, x before y. The division holds y steps to 7 at
      // most, so the lines run rather flat.
      at = {at.x + step(rng), at.y + step(rng) / 4};
      p = at;
    }
    // About one line in five is closed, to reach the branch for equal ends. A line of two points
    // then becomes the same point twice.
    if (coin(rng) == 0) line.back() = line.front();  // closed
    lines.push_back(line);
    tolerances.push_back(tol(rng));
    // The script expects the tolerance first and then x y pairs, one polyline to a line, and
    // answers in the same order with a digit per point.
    input << tolerances.back();
    for (const P& p : line) input << ' ' << p.x << ' ' << p.y;
    input << '\n';
  }
  std::istringstream expected(testsupport::runPython(kDouglasPeucker, input.str()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    VectorDdpC d;
    d.initFrom(VectorC(lines[i]));
    d.simplify(tolerances[i]);
    std::string flags;
    for (std::uint32_t k = 0; k < d.count(); ++k) flags.push_back(d.isKept(k) ? '1' : '0');
    std::string want;
    // If an answer is missing, want stays empty and the comparison fails, since a line here has at
    // least two points.
    expected >> want;
    EXPECT_EQ(flags, want) << "polyline " << i;
  }
}

}  // namespace
