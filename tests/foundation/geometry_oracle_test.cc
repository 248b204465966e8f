// Point in polygon and segment intersection against independent python
// references written from the rules alone, in exact integers or fractions.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/geometry/polyline.h"
#include "support/test_support.h"

namespace {

using P = TmPoint<int>;

// Reads "count x y ..." polygons and "x y" points; for every point and
// polygon prints three digits: inside with tolerance -1, 0 and 2.
const char kPointInPolygon[] = R"PY(
import sys
data = sys.stdin.read().split('\n')
polygons = []
out = []
def on_line(q, pts, t):
    segs = list(zip(pts, pts[1:]))
    if pts[0] != pts[-1]:
        segs = [(pts[-1], pts[0])] + segs
    qx, qy = q
    for (ax, ay), (bx, by) in segs:
        if qx < min(ax, bx) - t or qx > max(ax, bx) + t: continue
        if qy < min(ay, by) - t or qy > max(ay, by) + t: continue
        cross = (qx - bx) * (ay - by) - (qy - by) * (ax - bx)
        if t == 0:
            if cross == 0: return True
        elif cross * cross <= t * t * ((ax - bx) ** 2 + (ay - by) ** 2):
            return True
    return False
def inside(q, pts):
    ring = pts[:-1] if pts[0] == pts[-1] else pts
    qx, qy = q
    odd = False
    px, py = ring[-1]
    for cx, cy in ring:
        lo, hi = min(py, cy), max(py, cy)
        if lo <= qy < hi:
            # x at height qy is px + (qy - py) * (cx - px) / (cy - py)
            num = (px - qx) * (cy - py) + (qy - py) * (cx - px)
            if (num > 0) == (cy - py > 0) and num != 0:
                odd = not odd
        px, py = cx, cy
    return odd
for line in data:
    f = line.split()
    if not f: continue
    if f[0] == 'G':
        v = list(map(int, f[1:]))
        polygons.append([(v[i], v[i + 1]) for i in range(0, len(v), 2)])
    else:
        q = (int(f[0]), int(f[1]))
        pts = polygons[-1]
        ins = inside(q, pts)
        r0 = on_line(q, pts, 0) or ins
        r2 = on_line(q, pts, 2) or ins
        out.append('%d%d%d' % (ins, r0, r2))
print(' '.join(out))
)PY";

// Writes each polygon followed by its own points, because the script tests a point against the
// last polygon read. The answers come back in the same order, one group of digits per point, so
// the second loop must visit polygons and points exactly as the first did.
TEST(GeometryOracleTest, PointInPolygonAgreesWithExactReference) {
  std::mt19937 rng(20071);
  // Coordinates differ by up to 2,000,000, so products of two differences reach 4,000,000,000,000,
  // far beyond 32 bits. Python's integers stay exact there.
  std::uniform_int_distribution<int> coord(-1000000, 1000000);
  std::uniform_int_distribution<int> vertices(3, 9);
  std::uniform_int_distribution<int> small(-3, 3);
  std::ostringstream input;
  std::vector<std::vector<P>> polygons;
  std::vector<std::vector<P>> queries;
  for (int g = 0; g < 50; ++g) {
    std::vector<P> polygon(vertices(rng));
    for (P& p : polygon) p = {coord(rng), coord(rng)};
    // Even-numbered polygons repeat their first point at the end, the others leave the closing
    // edge implied; both forms must be handled. The next line changes only the second point, so
    // the repeated one still equals the first.
    if (g % 2 == 0) polygon.push_back(polygon[0]);   // closed by repetition
    if (g % 5 == 0) polygon[1].y = polygon[0].y;      // a horizontal edge
    polygons.push_back(polygon);
    input << "G";
    for (const P& p : polygon) input << ' ' << p.x << ' ' << p.y;
    input << '\n';
    std::vector<P> qs;
    for (int i = 0; i < 20000; ++i) {
      P q;
      // Random points would hardly ever hit an edge, so every fourth one is built from an edge. k
      // runs from 0 to 12 and picks a twelfth of the way, cut to whole numbers: from x 10 to 35
      // with k = 5 gives 10 + 125 / 12 = 20.
      if (i % 4 == 0) {
        // Near or on an edge: a lattice point of the edge, moved a little.
        const P& a = polygon[i / 4 % polygon.size()];
        const P& b = polygon[(i / 4 + 1) % polygon.size()];
        long k = i % 13;
        q = {static_cast<int>(a.x + (static_cast<long>(b.x) - a.x) * k / 12),
             static_cast<int>(a.y + (static_cast<long>(b.y) - a.y) * k / 12)};
        // Shifts of up to 3 each way put points on both sides of the tolerance of 2.
        if (i % 8 == 0) q = {q.x + small(rng), q.y + small(rng)};
        // Multiples of 52 have k = 0 and mean the corner itself; this undoes the shift that those
        // divisible by 8, such as 104, have just received.
        if (i % 52 == 0) q = a;
      } else {
        q = {coord(rng), coord(rng)};
      }
      qs.push_back(q);
      input << q.x << ' ' << q.y << '\n';
    }
    queries.push_back(qs);
  }
  std::istringstream results(testsupport::runPython(kPointInPolygon, input.str()));
  int mismatches = 0;
  for (std::size_t g = 0; g < polygons.size(); ++g) {
    geometry::VectorC polygon(polygons[g]);
    for (const P& q : queries[g]) {
      std::string expected;
      results >> expected;
      // If the script printed too little, the token is empty, and the test stops here instead of
      // reporting every remaining point.
      ASSERT_EQ(expected.size(), 3u);
      // The digits follow the order of the script's output: inside alone, then with points on an
      // edge counted in, then with points up to 2 away from one.
      std::string got = {static_cast<char>('0' + polygon.containsPoint(q, -1)),
                         static_cast<char>('0' + polygon.containsPoint(q, 0)),
                         static_cast<char>('0' + polygon.containsPoint(q, 2))};
      // The count goes up only when the answers differ, and the first five are printed; the final
      // check still sees the full number.
      if (got != expected && ++mismatches <= 5) {
        ADD_FAILURE() << "polygon " << g << " point " << q.x << "," << q.y << " got " << got << " want "
                      << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// For segments that are not parallel, u and v tell how far along each one the lines cross, and
// both must lie in 0 to 1, ends included. For (0,0)-(4,0) and (2,-1)-(2,3) den is 16, u is 8/16
// and v is 4/16, so they meet. Fractions keep a touch at an end exact.
const char kSegments[] = R"PY(
import sys
from fractions import Fraction as F
def on(p, a, b):
    return min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1]) and \
        (b[0] - a[0]) * (p[1] - a[1]) == (b[1] - a[1]) * (p[0] - a[0])
def meet(a0, a1, b0, b1):
    rx, ry = a1[0] - a0[0], a1[1] - a0[1]
    qx, qy = b1[0] - b0[0], b1[1] - b0[1]
    den = rx * qy - ry * qx
    if den != 0:
        u = F((b0[0] - a0[0]) * qy - (b0[1] - a0[1]) * qx, den)
        v = F((b0[0] - a0[0]) * ry - (b0[1] - a0[1]) * rx, den)
        return 0 <= u <= 1 and 0 <= v <= 1
    # parallel or degenerate: some end point lies on the other segment
    return on(a0, b0, b1) or on(a1, b0, b1) or on(b0, a0, a1) or on(b1, a0, a1)
out = []
for line in sys.stdin:
    v = list(map(int, line.split()))
    out.append('1' if meet((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])) else '0')
print(''.join(out))
)PY";

TEST(GeometryOracleTest, SegmentIntersectionAgreesWithFractions) {
  std::mt19937 rng(99);
  // On so small a grid, shared ends, touching segments and segments shrunk to a point turn up
  // often.
  std::uniform_int_distribution<int> coord(-5, 5);
  std::ostringstream input;
  std::vector<std::array<P, 4>> cases;
  for (int i = 0; i < 100000; ++i) {
    std::array<P, 4> c;
    for (P& p : c) p = {coord(rng), coord(rng)};
    // Every third case puts the second segment on the first one's line, which random points seldom
    // do. The factors run from -2 to 2 and from -3 to 3; 0 gives the first end and 1 the second,
    // others lie beyond them. For i = 3 they are 1 and 0, the same segment reversed.
    if (i % 3 == 0) {
      // On one line through a0-a1 where it has lattice points.
      c[2] = {c[0].x + (c[1].x - c[0].x) * (i % 5 - 2), c[0].y + (c[1].y - c[0].y) * (i % 5 - 2)};
      c[3] = {c[0].x + (c[1].x - c[0].x) * (i % 7 - 3), c[0].y + (c[1].y - c[0].y) * (i % 7 - 3)};
    }
    cases.push_back(c);
    for (const P& p : c) input << p.x << ' ' << p.y << ' ';
    input << '\n';
  }
  std::string expected = testsupport::runPython(kSegments, input.str());
  // The script prints one digit per case with nothing between, so digit i belongs to case i. The
  // output may be longer because print ends it with a newline; a shorter one would be read past
  // its end below.
  ASSERT_GE(expected.size(), cases.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The four points lie side by side in the array: the first two make one segment, the last two
    // the other.
    geometry::VectorC a(c.data(), 2);
    geometry::VectorC b(c.data() + 2, 2);
    bool got = a.intersectsPolyline(b, 0);
    if (got != (expected[i] == '1') && ++mismatches <= 5) {
      ADD_FAILURE() << c[0].x << "," << c[0].y << " " << c[1].x << "," << c[1].y << " / " << c[2].x << ","
                    << c[2].y << " " << c[3].x << "," << c[3].y << " want " << expected[i];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
