#include "foundation/geometry/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/int_math.h"

namespace geometry {
namespace {

using Wide = __int128;
using Point = TmPoint<int>;

// floor(sqrt(dx^2 + dy^2)) in floating point, as hypotInt does, but for
// differences of 32-bit coordinates, which may need 33 bits.
std::int32_t floorHypot(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int32_t>(std::floor(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

// (q - p1) x (p0 - p1): zero exactly when q lies on the line through p0, p1.
Wide crossAt(const Point& q, const Point& p0, const Point& p1) {
  return Wide{std::int64_t{q.x} - p1.x} * (std::int64_t{p0.y} - p1.y) -
         Wide{std::int64_t{q.y} - p1.y} * (std::int64_t{p0.x} - p1.x);
}

// a * a <= b * c for non-negative values, exact wherever the products fit in
// 128 bits, in extended floating point beyond.
bool squareAtMost(unsigned __int128 a, unsigned __int128 b, unsigned __int128 c) {
  unsigned __int128 left;
  unsigned __int128 right;
  bool leftOverflows = __builtin_mul_overflow(a, a, &left);
  bool rightOverflows = __builtin_mul_overflow(b, c, &right);
  if (!leftOverflows && !rightOverflows) return left <= right;
  if (leftOverflows != rightOverflows) return rightOverflows;
  long double la = static_cast<long double>(a);
  return la * la <= static_cast<long double>(b) * static_cast<long double>(c);
}

unsigned __int128 magnitude(Wide v) { return static_cast<unsigned __int128>(v < 0 ? -v : v); }

// Whether q lies on the segment p0-p1: exactly (tolerance <= 0) or within
// `tolerance` of its line inside its box widened by the tolerance.
bool onSegment(const Point& q, const Point& p0, const Point& p1, std::int32_t tolerance) {
  std::int64_t t = tolerance > 0 ? tolerance : 0;
  if (q.x < std::min(p0.x, p1.x) - t || q.x > std::max(p0.x, p1.x) + t) return false;
  if (q.y < std::min(p0.y, p1.y) - t || q.y > std::max(p0.y, p1.y) + t) return false;
  Wide cross = crossAt(q, p0, p1);
  if (t == 0) return cross == 0;
  std::int64_t dx = std::int64_t{p0.x} - p1.x;
  std::int64_t dy = std::int64_t{p0.y} - p1.y;
  unsigned __int128 length2 = static_cast<unsigned __int128>(Wide{dx} * dx + Wide{dy} * dy);
  return squareAtMost(magnitude(cross), static_cast<unsigned __int128>(t * t), length2);
}

// Whether the point lies on the chain of segments, closed by a segment from
// the last point to the first when `closed` and they differ.
bool onOutline(const Point* points, std::uint32_t count, const Point& q, std::int32_t tolerance,
               bool closed) {
  if (count == 0) return false;
  if (closed && !(points[0] == points[count - 1]) && onSegment(q, points[count - 1], points[0], tolerance)) {
    return true;
  }
  for (std::uint32_t i = 1; i < count; ++i) {
    if (onSegment(q, points[i - 1], points[i], tolerance)) return true;
  }
  return false;
}

// Even-odd rule over the ring (the last point left out when it repeats the
// first). An edge counts when q.y lies in [min y, max y) of the edge and the
// edge crosses that height strictly right of q.x.
bool insideRing(const Point* points, std::uint32_t count, const Point& q) {
  if (count > 1 && points[0] == points[count - 1]) --count;
  if (count == 0) return false;
  bool inside = false;
  Point previous = points[count - 1];
  for (std::uint32_t i = 0; i < count; ++i) {
    const Point& current = points[i];
    std::int32_t low = std::min(previous.y, current.y);
    std::int32_t high = std::max(previous.y, current.y);
    if (q.y >= low && q.y < high) {
      // x of the edge at q.y minus q.x, times (current.y - previous.y).
      std::int64_t dy = std::int64_t{current.y} - previous.y;
      Wide scaled = Wide{std::int64_t{previous.x} - q.x} * dy +
                    Wide{std::int64_t{q.y} - previous.y} * (std::int64_t{current.x} - previous.x);
      if (dy > 0 ? scaled > 0 : scaled < 0) inside = !inside;
    }
    previous = current;
  }
  return inside;
}

bool segmentsMeet(const Point* a, std::uint32_t aCount, const Point* b, std::uint32_t bCount) {
  for (std::uint32_t j = 1; j < bCount; ++j) {
    for (std::uint32_t i = 1; i < aCount; ++i) {
      if (segmentsIntersect(a[i - 1], a[i], b[j - 1], b[j])) return true;
    }
  }
  return false;
}

// Whether q lies on or inside the polygon of `count` (at least 3) points.
bool onOrInside(const Point* points, std::uint32_t count, const Point& q) {
  return count >= 3 && (onOutline(points, count, q, 0, true) || insideRing(points, count, q));
}

}  // namespace

bool segmentsIntersect(const Point& a0, const Point& a1, const Point& b0, const Point& b1) {
  std::int64_t rx = std::int64_t{a1.x} - a0.x, ry = std::int64_t{a1.y} - a0.y;
  std::int64_t qx = std::int64_t{b1.x} - b0.x, qy = std::int64_t{b1.y} - b0.y;
  std::int64_t wx = std::int64_t{b0.x} - a0.x, wy = std::int64_t{b0.y} - a0.y;
  // a0 + u r = b0 + v q with u = s / den and v = t / den.
  Wide den = Wide{rx} * qy - Wide{ry} * qx;
  Wide s = Wide{wx} * qy - Wide{wy} * qx;
  Wide t = Wide{wx} * ry - Wide{wy} * rx;
  if (den != 0) {
    if (den < 0) {
      den = -den;
      s = -s;
      t = -t;
    }
    return s >= 0 && s <= den && t >= 0 && t <= den;
  }
  if (s != 0 || t != 0) return false;  // parallel
  // On one line: they meet when their boxes overlap, bounds included.
  return std::max(a0.x, a1.x) >= std::min(b0.x, b1.x) && std::max(b0.x, b1.x) >= std::min(a0.x, a1.x) &&
         std::max(a0.y, a1.y) >= std::min(b0.y, b1.y) && std::max(b0.y, b1.y) >= std::min(a0.y, a1.y);
}

bool VectorC::set(const TmPoint<int>* points, std::uint32_t count) {
  if (points == nullptr || count == 0) {
    points_ = nullptr;
    count_ = 0;
  } else {
    points_ = points;
    count_ = count;
  }
  return true;
}

std::int32_t VectorC::lengthBetween(std::uint32_t first, std::uint32_t last) const {
  if (count_ < 2 || first >= count_ || last >= count_ || last <= first) return 0;
  std::int32_t sum = 0;
  for (std::uint32_t i = first + 1; i <= last; ++i) {
    std::int32_t segment = floorHypot(std::int64_t{points_[i].x} - points_[i - 1].x,
                                      std::int64_t{points_[i].y} - points_[i - 1].y);
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(segment));
  }
  return sum;
}

Box VectorC::bounds() const {
  Rect rect;
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!intPairEquals(points_[i], kMissingPoint)) rect.extend(points_[i]);
  }
  return rect.empty ? emptyBox : rect.box();
}

TmPoint<int> VectorC::centroid() const {
  if (count_ == 0) return kMissingPoint;
  std::int64_t sx = 0, sy = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    sx += points_[i].x;
    sy += points_[i].y;
  }
  double n = count_;
  return {static_cast<int>(std::floor(static_cast<double>(sx) / n + 0.5)),
          static_cast<int>(std::floor(static_cast<double>(sy) / n + 0.5))};
}

bool VectorC::intersectsRect(const Box& box) const { return Rect(bounds()).intersects(box); }

long double VectorC::nearestSquared(const TmPoint<int>& q, std::int32_t& index) const {
  // Vertex pass in exact integers (squares of 33-bit differences).
  unsigned __int128 bestVertex = static_cast<unsigned __int128>(1) << 63;
  index = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    std::int64_t dx = std::int64_t{q.x} - points_[i].x;
    std::int64_t dy = std::int64_t{q.y} - points_[i].y;
    auto d2 = static_cast<unsigned __int128>(Wide{dx} * dx + Wide{dy} * dy);
    if (d2 < bestVertex) {
      bestVertex = d2;
      index = static_cast<std::int32_t>(i);
    }
  }
  long double best = static_cast<long double>(bestVertex);
  // Segment pass: segments whose foot lies beyond either end are skipped by
  // exact dot products; the others compare in extended floating point.
  for (std::uint32_t i = 1; i < count_; ++i) {
    const Point& p0 = points_[i - 1];
    const Point& p1 = points_[i];
    std::int64_t ex = std::int64_t{p0.x} - p1.x;  // P(i-1) - P(i)
    std::int64_t ey = std::int64_t{p0.y} - p1.y;
    if (Wide{ex} * (std::int64_t{q.x} - p0.x) + Wide{ey} * (std::int64_t{q.y} - p0.y) > 0) continue;
    if (Wide{ex} * (std::int64_t{q.x} - p1.x) + Wide{ey} * (std::int64_t{q.y} - p1.y) < 0) continue;
    if (ex == 0 && ey == 0) continue;
    Wide cross = Wide{ey} * (std::int64_t{q.x} - p0.x) - Wide{ex} * (std::int64_t{q.y} - p0.y);
    long double c = static_cast<long double>(cross);
    long double d2 = c * c / static_cast<long double>(Wide{ex} * ex + Wide{ey} * ey);
    if (d2 < best) {
      best = d2;
      index = -static_cast<std::int32_t>(i);
    }
  }
  return best;
}

std::int32_t VectorC::distanceToPoint(const TmPoint<int>& point, std::int32_t* index,
                                      TmPoint<int>* nearest) const {
  if (count_ == 0) return 0x7FFFFFFF;
  std::int32_t found;
  long double best = nearestSquared(point, found);
  if (index != nullptr) *index = found;
  if (nearest != nullptr) {
    if (found >= 0) {
      *nearest = points_[found];
    } else {
      nolt::perpendicularFoot(*nearest, point, points_[-found - 1], points_[-found]);
    }
  }
  return static_cast<std::int32_t>(std::floor(std::sqrt(best) + 0.5L));
}

int VectorC::sideOfPoint(const TmPoint<int>& q) const {
  if (count_ <= 1) return 0;
  std::int32_t index;
  if (nearestSquared(q, index) == 0) return 0;
  if (index > 0 && static_cast<std::uint32_t>(index) < count_ - 1) {
    const Point& v = points_[index];
    auto direction = [&v](const Point& to) {
      return std::atan2(static_cast<double>(to.x) - v.x, static_cast<double>(to.y) - v.y);
    };
    constexpr double kTwoPi = 6.283185307179586;
    double toQ = direction(q);
    double a1 = direction(points_[index - 1]) - toQ;
    double a2 = direction(points_[index + 1]) - toQ;
    if (a1 < 0) a1 += kTwoPi;
    if (a2 < 0) a2 += kTwoPi;
    return a1 > a2 ? 1 : 2;
  }
  std::uint32_t m = index < 0 ? static_cast<std::uint32_t>(-index) : (index == 0 ? 1 : count_ - 1);
  const Point& a = points_[m - 1];
  const Point& b = points_[m];
  Wide c = Wide{std::int64_t{b.x} - a.x} * (std::int64_t{q.y} - a.y) -
           Wide{std::int64_t{b.y} - a.y} * (std::int64_t{q.x} - a.x);
  return c == 0 ? 0 : (c > 0 ? 1 : 2);
}

bool VectorC::containsPoint(const TmPoint<int>& point, std::int32_t tolerance) const {
  if (count_ < 3) return false;
  if (tolerance >= 0 && onOutline(points_, count_, point, tolerance, true)) return true;
  return insideRing(points_, count_, point);
}

bool VectorC::touchesPoint(const TmPoint<int>& point, std::int32_t tolerance) const {
  if (count_ < 2) return false;
  return onOutline(points_, count_, point, tolerance, false);
}

bool VectorC::intersectsPolyline(const VectorC& other, std::int32_t tolerance) const {
  if (count_ == 0 || other.count_ == 0) return false;
  Box theirs = other.bounds();
  if (!Rect(bounds()).intersectsWithMargin(theirs, tolerance)) return false;
  for (std::uint32_t j = 0; j < other.count_; ++j) {
    if (containsPoint(other.points_[j], tolerance)) return true;
    if (j >= 1) {
      for (std::uint32_t i = 1; i < count_; ++i) {
        if (segmentsIntersect(other.points_[j - 1], other.points_[j], points_[i - 1], points_[i])) return true;
      }
    }
  }
  return false;
}

void VectorC::toVector(std::vector<TmPoint<int>>& out) const {
  out.assign(count_, kMissingPoint);
  std::copy_n(points_, count_, out.begin());
}

bool VectorFindC::overlaps(const VectorC& other) const {
  if (count_ == 0 || other.count() == 0) return false;
  if (!Rect(bounds()).intersects(Rect(other.bounds()).box())) return false;
  for (std::uint32_t j = 0; j < other.count(); ++j) {
    if (onOrInside(points_, count_, other[j])) return true;
  }
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (onOrInside(other.points(), other.count(), points_[i])) return true;
  }
  return segmentsMeet(points_, count_, other.points(), other.count());
}

}  // namespace geometry

