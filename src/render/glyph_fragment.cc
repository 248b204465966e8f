#include "render/glyph_fragment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/mul_div.h"
#include "render/label_polyline.h"

namespace laytext_engine {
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
  return fragmentShape(*this).overlaps(fragmentShape(g));
}

fragmentShape::fragmentShape(const fragment& f) {
  // The rectangle A +- n, B +- n (a parallelogram when n, rounded to whole
  // pixels, is not quite perpendicular to A-B).
  const double px = (f.bx - f.ax) / 2.0, py = (f.by - f.ay) / 2.0;
  const double qx = f.halfX, qy = -f.halfY;
  const double lp = std::hypot(px, py), lq = std::hypot(qx, qy);
  if (lp == 0 || lq == 0) return;
  // The half distances between opposite sides: |p| measured across q's
  // sides, |q| across p's.
  const double apart = std::abs(px * qy - py * qx);
  const double alongP = apart / lq, alongQ = apart / lp;
  if (alongP <= 1 || alongQ <= 1) return;
  const double sp = (alongP - 1) / alongP, sq = (alongQ - 1) / alongQ;
  cx_ = (f.ax + f.bx) / 2.0;
  cy_ = (f.ay + f.by) / 2.0;
  px_ = px * sp;
  py_ = py * sp;
  qx_ = qx * sq;
  qy_ = qy * sq;
  const double pLength = std::hypot(px_, py_);
  pNormalX_ = -py_ / pLength;
  pNormalY_ = px_ / pLength;
  const double qLength = std::hypot(qx_, qy_);
  qNormalX_ = -qy_ / qLength;
  qNormalY_ = qx_ / qLength;
  empty_ = false;
}

double fragmentShape::reach(double wx, double wy) const {
  return std::abs(px_ * wx + py_ * wy) + std::abs(qx_ * wx + qy_ * wy);
}

bool fragmentShape::separates(const fragmentShape& other, double wx, double wy) const {
  constexpr double kRounding = 1e-9;
  const double distance = std::abs((other.cx_ - cx_) * wx + (other.cy_ - cy_) * wy);
  return distance >= reach(wx, wy) + other.reach(wx, wy) - kRounding;
}

bool fragmentShape::overlaps(const fragmentShape& other) const {
  // Two convex shapes share an interior point unless one of their edge
  // directions separates them.
  if (empty_ || other.empty_) return false;
  return !separates(other, pNormalX_, pNormalY_) && !separates(other, qNormalX_, qNormalY_) &&
         !separates(other, other.pNormalX_, other.pNormalY_) && !separates(other, other.qNormalX_, other.qNormalY_);
}

std::u16string_view fragment::textOf(std::u16string_view text) const {
  if (firstGlyph < 0 || static_cast<std::size_t>(firstGlyph) >= text.size() || lastGlyph < firstGlyph) return {};
  return text.substr(static_cast<std::size_t>(firstGlyph), static_cast<std::size_t>(lastGlyph - firstGlyph) + 1);
}

}  // namespace laytext_engine
