#include "render/glyph_fragment.h"

#include <algorithm>
#include <cstdlib>

#include "platform/mul_div.h"
#include "render/label_polyline.h"

namespace laytext_engine {
namespace {

TmPoint<int> plus(TmPoint<int> p, TmPoint<int> n) { return {p.x + n.x, p.y + n.y}; }
TmPoint<int> minus(TmPoint<int> p, TmPoint<int> n) { return {p.x - n.x, p.y - n.y}; }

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
  // Every tested segment lies inside its fragment's box: apart boxes decide
  // at once, with the same answer.
  const geometry::Box mine = boundingBox();
  const geometry::Box theirs = g.boundingBox();
  if (mine.maxX < theirs.minX || theirs.maxX < mine.minX || mine.maxY < theirs.minY || theirs.maxY < mine.minY) {
    return false;
  }
  const TmPoint<int> a = this->a(), b = this->b(), n = normal();
  const TmPoint<int> a2 = g.a(), b2 = g.b(), n2 = g.normal();
  return segmentsCross(a, b, a2, b2) ||
         segmentsCross(minus(a, n), minus(b, n), minus(a2, n2), minus(b2, n2)) ||
         segmentsCross(minus(a, n), minus(b, n), plus(a2, n2), plus(b2, n2)) ||
         segmentsCross(plus(a, n), plus(b, n), minus(a2, n2), minus(b2, n2)) ||
         segmentsCross(plus(a, n), plus(b, n), plus(a2, n2), plus(b2, n2)) ||
         segmentsCross(plus(a, n), minus(b, n), minus(a2, n2), plus(b2, n2)) ||
         segmentsCross(minus(a, n), plus(a, n), a2, b2) ||
         segmentsCross(minus(b, n), plus(b, n), a2, b2) ||
         segmentsCross(a, b, minus(a2, n2), plus(a2, n2)) ||
         segmentsCross(a, b, minus(b2, n2), plus(b2, n2));
}

std::u16string_view fragment::textOf(std::u16string_view text) const {
  if (firstGlyph < 0 || static_cast<std::size_t>(firstGlyph) >= text.size() || lastGlyph < firstGlyph) return {};
  return text.substr(static_cast<std::size_t>(firstGlyph), static_cast<std::size_t>(lastGlyph - firstGlyph) + 1);
}

}  // namespace laytext_engine
