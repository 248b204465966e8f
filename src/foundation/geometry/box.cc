/*
 * Computes with integer rectangles whose bounds are inclusive. The empty flag decides before the
 * four values are looked at, since they may be stale: growing an empty rectangle replaces them,
 * and the queries give a fixed answer. That answer differs by method, true from containsPoint but
 * false from the intersection tests.
 */
#include "foundation/geometry/box.h"

#include <algorithm>
#include <cstdint>

namespace geometry {
namespace {

// The 32-bit sum a + b + 1, wrapping as the stored layout always has.
std::int32_t wrappedSumPlusOne(std::int32_t a, std::int32_t b) {
  // The 64-bit sum avoids signed overflow, and the casts then keep its low 32 bits: 0x7FFFFFFF
  // twice gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{a} + b + 1));
}

}  // namespace

void Rect::setCorners(const Box& box) {
  minX = std::min(box.minX, box.maxX);
  maxX = std::max(box.minX, box.maxX);
  minY = std::min(box.minY, box.maxY);
  maxY = std::max(box.minY, box.maxY);
  empty = false;
}

void Rect::fromPoints(const TmPoint<int>* points, std::uint32_t count) {
  minX = maxX = points[0].x;
  minY = maxY = points[0].y;
  empty = false;
  for (std::uint32_t i = 1; i < count; ++i) extend(points[i]);
}

void Rect::extend(const TmPoint<int>& point) {
  if (empty) {
    minX = maxX = point.x;
    minY = maxY = point.y;
    empty = false;
    return;
  }
  minX = std::min(minX, point.x);
  maxX = std::max(maxX, point.x);
  minY = std::min(minY, point.y);
  maxY = std::max(maxY, point.y);
}

void Rect::uniteBox(const Box& box) {
  // Both corners are compared on each axis below, so emptyBox would stretch the rectangle over the
  // whole 32-bit range.
  if (box == emptyBox) return;
  if (empty) {
    setCorners(box);
    return;
  }
  minX = std::min({minX, box.minX, box.maxX});
  maxX = std::max({maxX, box.minX, box.maxX});
  minY = std::min({minY, box.minY, box.maxY});
  maxY = std::max({maxY, box.minY, box.maxY});
}

void Rect::inflate(std::int32_t margin) {
  if (empty) return;
  // Unchecked, as callers expect, but wrapping rather than overflowing.
  auto add = [](std::int32_t v, std::int64_t d) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v + d));
  };
  // The margin is widened before it is negated, because INT32_MIN has no 32-bit negative. A margin
  // of -3 turns the range 0 to 4 into 3 to 1, leaving minimum above maximum.
  minX = add(minX, -std::int64_t{margin});
  minY = add(minY, -std::int64_t{margin});
  maxX = add(maxX, margin);
  maxY = add(maxY, margin);
}

bool Rect::containsPoint(const TmPoint<int>& point) const {
  if (empty) return true;
  return minX <= point.x && point.x <= maxX && minY <= point.y && point.y <= maxY;
}

bool Rect::containsAny(const TmPoint<int>* points, std::int32_t count) const {
  // The empty case must be settled here, as containsPoint would answer true for it.
  if (empty || count <= 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (containsPoint(points[i])) return true;
  }
  return false;
}

bool Rect::intersects(const Box& box) const {
  if (empty) return false;
  return !(maxX < box.minX || box.maxX < minX || maxY < box.minY || box.maxY < minY);
}

bool Rect::intersectsWithMargin(const Box& box, std::int32_t margin) const {
  if (empty) return false;
  // Widened in 64 bits so a margin at the edge of the plane cannot wrap.
  std::int64_t m = margin;
  // With maxX = 10, a box starting at x = 15 still meets the rectangle at margin 5, since 10 < 10
  // is false.
  return !(maxX < box.minX - m || box.maxX + m < minX || maxY < box.minY - m || box.maxY + m < minY);
}

// std::clamp needs ordered bounds, which a negative inflate can break; the inner max then makes
// the answer minX.
std::int32_t Rect::clampX(std::int32_t x) const { return empty ? x : std::clamp(x, minX, std::max(minX, maxX)); }

std::int32_t Rect::clampY(std::int32_t y) const { return empty ? y : std::clamp(y, minY, std::max(minY, maxY)); }

TmPoint<int> Rect::centre() const {
  if (empty) return kMissingPoint;
  // The range 0 to 3 gives 4 / 2 = 2. Division truncates towards zero, so -4 to -2 gives -5 / 2 =
  // -2.
  return {wrappedSumPlusOne(minX, maxX) / 2, wrappedSumPlusOne(minY, maxY) / 2};
}

}  // namespace geometry
