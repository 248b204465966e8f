#include "render/glyph_fragment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/mul_div.h"
#include "render/label_polyline.h"

namespace laytext_engine {
namespace {

// A fragment's rectangle A +- n, B +- n (a parallelogram when n, rounded to
// whole pixels, is not quite perpendicular to A-B) shrunk by one pixel on
// every side: its centre and its half edge vectors p (along A-B) and q
// (along n). Empty when a side pair is no more than two pixels apart.
struct Inner {
  double cx = 0, cy = 0;
  double px = 0, py = 0;
  double qx = 0, qy = 0;
  bool empty = true;
  // Half the parallelogram's extent projected on the unit axis (wx, wy).
  double reach(double wx, double wy) const { return std::abs(px * wx + py * wy) + std::abs(qx * wx + qy * wy); }
};

Inner innerOf(const fragment& f) {
  Inner r;
  const double px = (f.bx - f.ax) / 2.0, py = (f.by - f.ay) / 2.0;
  const double qx = f.halfX, qy = -f.halfY;
  const double lp = std::hypot(px, py), lq = std::hypot(qx, qy);
  if (lp == 0 || lq == 0) return r;
  // The half distances between opposite sides: |p| measured across q's
  // sides, |q| across p's.
  const double apart = std::abs(px * qy - py * qx);
  const double alongP = apart / lq, alongQ = apart / lp;
  if (alongP <= 1 || alongQ <= 1) return r;
  const double sp = (alongP - 1) / alongP, sq = (alongQ - 1) / alongQ;
  r = {(f.ax + f.bx) / 2.0, (f.ay + f.by) / 2.0, px * sp, py * sp, qx * sq, qy * sq, false};
  return r;
}

// Whether the unit axis (wx, wy) separates the two shapes; touching ones are
// apart, up to rounding.
bool separates(const Inner& a, const Inner& b, double wx, double wy) {
  constexpr double kRounding = 1e-9;
  const double distance = std::abs((b.cx - a.cx) * wx + (b.cy - a.cy) * wy);
  return distance >= a.reach(wx, wy) + b.reach(wx, wy) - kRounding;
}

// Whether the normal of the edge direction (dx, dy) separates them.
bool normalSeparates(const Inner& a, const Inner& b, double dx, double dy) {
  const double length = std::hypot(dx, dy);
  return separates(a, b, -dy / length, dx / length);
}

}  // namespace

fragment::fragment(std::int32_t first, std::int32_t last, std::int32_t height, TmPoint<int> a, TmPoint<int> b)
    : ax(a.x), ay(a.y), bx(b.x), by(b.y), halfX(-1), halfY(-1), firstGlyph(first), lastGlyph(last) {
  if (a == b) return;
  const std::int32_t s = quadrupleLength(a, b);
  halfX = platform::mulDiv(by - ay, 4 * height, 2 * s);
  halfY = platform::mulDiv(bx - ax, 4 * height, 2 * s);
}

geometry::Box fragment::boundingBox() const {
  const std::int32_t wx = std::abs(halfX);
  const std::int32_t wy = std::abs(halfY);
  return {std::min(ax, bx) - wx, std::min(ay, by) - wy, std::max(ax, bx) + wx, std::max(ay, by) + wy};
}

bool fragment::segmentsCross(TmPoint<int> p1, TmPoint<int> p2, TmPoint<int> q1, TmPoint<int> q2) {
  const std::int64_t px = std::int64_t{p2.x} - p1.x, py = std::int64_t{p2.y} - p1.y;
  const std::int64_t qx = std::int64_t{q2.x} - q1.x, qy = std::int64_t{q2.y} - q1.y;
  const std::int64_t wx = std::int64_t{p1.x} - q1.x, wy = std::int64_t{p1.y} - q1.y;
  const std::int64_t den = py * qx - qy * px;
  const std::int64_t t = wx * qy - wy * qx;
  const std::int64_t u = wx * py - wy * px;
  if (den > 0) return 0 <= t && t <= den && 0 <= u && u <= den;
  if (den < 0) return den <= t && t <= 0 && den <= u && u <= 0;
  // Parallel, or one segment a single point: they meet only when both lie on
  // one line and their extents along it overlap, which for points on one
  // line is the overlap of their boxes.
  if (t != 0 || u != 0) return false;
  return std::max(p1.x, p2.x) >= std::min(q1.x, q2.x) && std::max(q1.x, q2.x) >= std::min(p1.x, p2.x) &&
         std::max(p1.y, p2.y) >= std::min(q1.y, q2.y) && std::max(q1.y, q2.y) >= std::min(p1.y, p2.y);
}

bool fragment::overlaps(const fragment& g) const {
  // Apart boxes decide at once.
  const geometry::Box mine = boundingBox();
  const geometry::Box theirs = g.boundingBox();
  if (mine.maxX < theirs.minX || theirs.maxX < mine.minX || mine.maxY < theirs.minY || theirs.maxY < mine.minY) {
    return false;
  }
  // Two convex shapes share an interior point unless one of their edge
  // directions separates them.
  const Inner f = innerOf(*this);
  const Inner h = innerOf(g);
  if (f.empty || h.empty) return false;
  return !normalSeparates(f, h, f.px, f.py) && !normalSeparates(f, h, f.qx, f.qy) &&
         !normalSeparates(f, h, h.px, h.py) && !normalSeparates(f, h, h.qx, h.qy);
}

std::u16string_view fragment::textOf(std::u16string_view text) const {
  if (firstGlyph < 0 || static_cast<std::size_t>(firstGlyph) >= text.size() || lastGlyph < firstGlyph) return {};
  return text.substr(static_cast<std::size_t>(firstGlyph), static_cast<std::size_t>(lastGlyph - firstGlyph) + 1);
}

}  // namespace laytext_engine
