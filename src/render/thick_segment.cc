/*
 * Turns a segment's centre line and nominal width into four integer corners and keeps them for the
 * accessors, so build has to return true before corners, caps or width are read. At depth 0 one
 * offset serves both ends. Otherwise widthAt gives each end its own width pair, from which
 * doubledCross forms the divisor of that end's offsets.
 */
#include "render/thick_segment.h"

#include <algorithm>
#include <cmath>

namespace ptolemaios {
namespace {

// The low 32 bits, as the 32-bit arithmetic this replaces would keep them
// wherever nothing overflows.
std::int32_t low32(__int128 v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Coordinates and widths within this reach of 0 (every segment near a
// frame) keep the products below in 64 bits, which cost far less than
// 128-bit ones and give the same values.
constexpr std::int64_t kNear = std::int64_t{1} << 28;
bool withinReach(std::int64_t v) { return v > -kNear && v < kNear; }

// floor(sqrt(n)) for n >= 0.
std::int64_t isqrt128(__int128 n) {
  if (n < (__int128{1} << 62)) {
    const auto m = static_cast<std::int64_t>(n);
    // The floating-point root can land beside the exact one, so the loops settle it in integers; r
    // + 1 is at most 2^31 here, so the squares fit 64 bits.
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(m)));
    while (r > 0 && r * r > m) --r;
    while ((r + 1) * (r + 1) <= m) ++r;
    return r;
  }
  std::int64_t r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && __int128{r} * r > n) --r;
  while (__int128{r + 1} * (r + 1) <= n) ++r;
  return r;
}

// floor(2 sqrt(dy^2 wx^2 + dx^2 wy^2) + 0.5): twice the width across a
// segment of direction (dx, dy), times its length.
std::int64_t doubledCross(std::int64_t dx, std::int64_t dy, TmPoint<int> w) {
  __int128 sum = __int128{dy * dy} * (std::int64_t{w.x} * w.x) + __int128{dx * dx} * (std::int64_t{w.y} * w.y);
  return static_cast<std::int64_t>(std::floor(2 * std::sqrt(static_cast<long double>(sum)) + 0.5L));
}

}  // namespace

ThickSegment::ThickSegment(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t scale)
    : frameWidth_(width), frameHeight_(height), depth_(depth), scale_(scale) {}

// Horizontal width is linear in e, vertical width quadratic. Depth 220, scale 144, height 480, a =
// 10 and y = 20 give e = 240, then 7200 / 720 = 10 and 1728000 / 770000, cut to 2.
TmPoint<int> ThickSegment::widthAt(TmPoint<int> point, std::int32_t a) const {
  if (depth_ == 0) return {a, a};
  std::int64_t e = std::int64_t{point.y} + depth_;
  std::int64_t horizontalDivisor = 5 * std::int64_t{scale_};
  std::int64_t verticalDivisor = 5 * std::int64_t{depth_} * (std::int64_t{frameHeight_} + depth_);
  __int128 horizontal = __int128{e} * a * 3;
  __int128 vertical = __int128{e} * e * a * 3;
  return {horizontalDivisor == 0 ? 0 : low32(horizontal / horizontalDivisor),
          verticalDivisor == 0 ? 0 : low32(vertical / verticalDivisor)};
}

bool ThickSegment::build(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t a) {
  start_ = {x0, y0};
  end_ = {x1, y1};
  std::int64_t dx = std::int64_t{x1} - x0;
  std::int64_t dy = std::int64_t{y1} - y0;
  dx_ = low32(dx);
  dy_ = low32(dy);
  std::int64_t c = isqrt128(4 * (__int128{dx} * dx + __int128{dy} * dy));
  doubledLength_ = low32(c);
  if (depth_ == 0) {
    width_ = a;
    if (c == 0) return false;
    // About a dy / length and a dx / length, rounded.
    std::int64_t h, l;
    if (withinReach(a) && withinReach(dx) && withinReach(dy)) {
      h = low32((4 * a * dy + c) / (2 * c));
      l = low32((4 * a * dx + c) / (2 * c));
    } else {
      h = low32((4 * __int128{a} * dy + c) / (2 * c));
      l = low32((4 * __int128{a} * dx + c) / (2 * c));
    }
    // Subtracting the whole from its half keeps the sides exactly h and l apart when these are
    // odd: (0, 0)-(10, 0) with a = 5 has l = 5 and gets rows -3 and 2.
    p_[0] = {low32(x0 + h / 2), low32(y0 + l / 2 - l)};
    p_[1] = {low32(x0 + h / 2 - h), low32(y0 + l / 2)};
    p_[2] = {low32(x1 + h / 2 - h), low32(y1 + l / 2)};
    p_[3] = {low32(x1 + h / 2), low32(y1 + l / 2 - l)};
    return true;
  }
  startWidths_ = widthAt(start_, a);
  std::int64_t f = doubledCross(dx, dy, startWidths_);
  // Also 0 for a horizontal segment whose vertical width is 0; f divides the start offsets below.
  if (f == 0) return false;
  endWidths_ = widthAt(end_, a);
  std::int64_t g = doubledCross(dx, dy, endWidths_);
  if (g == 0) return false;
  if (c > f && c > g) return false;
  width_ = c == 0 ? 0 : low32(std::max(f, g) / c);
  std::int64_t ax = std::int64_t{startWidths_.x} * startWidths_.x;
  std::int64_t ay = std::int64_t{startWidths_.y} * startWidths_.y;
  std::int64_t bx = std::int64_t{endWidths_.x} * endWidths_.x;
  std::int64_t by = std::int64_t{endWidths_.y} * endWidths_.y;
  // Dividing the whole sum truncates the coordinate, not the offset: 10 with offsets of 2.5 either
  // way gives 12 and 7, still 5 apart.
  auto at = [](std::int64_t v, std::int64_t divisor, __int128 offset) {
    return low32((__int128{v} * divisor + offset) / divisor);
  };
  // Each corner is where the ellipse with the end's two widths as diameters has a tangent parallel
  // to the segment; equal widths give half the width along the normal.
  p_[0] = {at(x0, f, __int128{ax} * dy), at(y0, f, -__int128{ay} * dx)};
  p_[1] = {at(x0, f, -__int128{ax} * dy), at(y0, f, __int128{ay} * dx)};
  p_[2] = {at(x1, g, -__int128{bx} * dy), at(y1, g, __int128{by} * dx)};
  p_[3] = {at(x1, g, __int128{bx} * dy), at(y1, g, -__int128{by} * dx)};
  return true;
}

void ThickSegment::corners(TmPoint<int> out[4]) const { std::copy_n(p_, 4, out); }

void ThickSegment::startCap(Cap& out) const {
  out.cornerA = p_[0];
  out.cornerB = p_[1];
  out.direction = {dx_, dy_};
  out.widths = startWidths_;
  out.doubledLength = doubledLength_;
}

void ThickSegment::endCap(Cap& out) const {
  out.cornerA = p_[2];
  out.cornerB = p_[3];
  // Negated together with taking P2 first, so cornerA lies on the same side of its cap's direction
  // at both ends.
  out.direction = {low32(-std::int64_t{dx_}), low32(-std::int64_t{dy_})};
  out.widths = endWidths_;
  out.doubledLength = doubledLength_;
}

}  // namespace ptolemaios
