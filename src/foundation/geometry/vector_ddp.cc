/*
 * Thins a polyline by recursive splitting in the Douglas-Peucker manner, without touching the
 * points themselves. The result lives in keep_, one flag per point, and in kept_, the number of
 * flags set. Setting new points marks all of them as kept, simplify recomputes the flags, and
 * copyKept writes out the flagged points in their original order.
 */
#include "foundation/geometry/vector_ddp.h"

#include <cmath>
#include <utility>

namespace geometry {
namespace {

using DdpWide = __int128;
using DdpPoint = TmPoint<int>;

// Twice the area of the triangle a, b, c, exact.
DdpWide twiceArea(const DdpPoint& a, const DdpPoint& b, const DdpPoint& c) {
  // Coordinate differences can need 33 bits, so their products can exceed 64.
  DdpWide cross = DdpWide{std::int64_t{b.x} - a.x} * (std::int64_t{c.y} - a.y) -
               DdpWide{std::int64_t{b.y} - a.y} * (std::int64_t{c.x} - a.x);
  return cross < 0 ? -cross : cross;
}

// floor(|b - a|) in floating point.
std::int64_t floorDistance(const DdpPoint& a, const DdpPoint& b) {
  double dx = static_cast<double>(b.x) - a.x;
  double dy = static_cast<double>(b.y) - a.y;
  return static_cast<std::int64_t>(std::floor(std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

bool VectorDdpC::set(const TmPoint<int>* points, std::uint32_t count) {
  VectorC::set(points, count);
  kept_ = count_;
  keep_.assign(count_, true);
  return true;
}

std::uint32_t VectorDdpC::simplify(std::int32_t tolerance) {
  if (count_ < 3) {
    kept_ = count_;
    keep_.assign(count_, true);
    return kept_;
  }
  keep_.assign(count_, false);
  keep_[0] = keep_[count_ - 1] = true;
  kept_ = 2;
  // Each range's points are independent of the others', so the order of
  // work does not change the result.
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges = ranges_;
  ranges.assign(1, {0, count_ - 1});
  while (!ranges.empty()) {
    auto [f, l] = ranges.back();
    ranges.pop_back();
    if (l - f < 2) continue;
    std::uint32_t s = (f + l) / 2;
    // With equal ends there is no base line to measure from, so each point is judged against its
    // own two neighbours. If no deviation reaches 1, the middle index s stands.
    if (points_[f] == points_[l]) {
      // A closed range splits at its sharpest point, whatever the tolerance.
      DdpWide best = 0;
      for (std::uint32_t i = f + 1; i < l; ++i) {
        DdpWide area = twiceArea(points_[i - 1], points_[i], points_[i + 1]);
        std::int64_t length = floorDistance(points_[i - 1], points_[i + 1]);
        DdpWide deviation = (area == 0 || length == 0) ? -1 : area / length;
        if (deviation > best) {
          best = deviation;
          s = i;
        }
      }
    } else {
      DdpWide best = -1;
      for (std::uint32_t i = f + 1; i < l; ++i) {
        DdpWide area = twiceArea(points_[f], points_[i], points_[l]);
        if (area > best) {
          best = area;
          s = i;
        }
      }
      // The doubled area is height times base, so a range is dropped when its farthest point lies
      // within about half the tolerance. For ends (0,0) and (10,0) and point (5,3) the area is 30:
      // tolerance 6 drops it (60 <= 60), tolerance 5 keeps it (60 > 50).
      if (2 * best <= DdpWide{floorDistance(points_[f], points_[l])} * tolerance) continue;
    }
    // Since s lies strictly between f and l, both halves are shorter and no point is counted
    // twice.
    keep_[s] = true;
    ++kept_;
    ranges.push_back({s, l});
    ranges.push_back({f, s});
  }
  return kept_;
}

std::uint32_t VectorDdpC::copyKept(TmPoint<int>* out) const {
  // A null buffer just asks for the size; otherwise out needs room for kept_ points.
  if (out == nullptr) return kept_;
  for (std::uint32_t i = 0, j = 0; i < count_; ++i) {
    if (keep_[i]) out[j++] = points_[i];
  }
  return kept_;
}

}  // namespace geometry
