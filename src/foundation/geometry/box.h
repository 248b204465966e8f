// Axis-aligned integer boxes and rectangles.
#ifndef AMBREL_FOUNDATION_GEOMETRY_BOX_H_
#define AMBREL_FOUNDATION_GEOMETRY_BOX_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace geometry {

// A corner pair. Functions that take a box accept the corners in any order
// unless they say otherwise.
struct Box {
  std::int32_t minX;
  std::int32_t minY;
  std::int32_t maxX;
  std::int32_t maxY;

  friend bool operator==(const Box&, const Box&) = default;
};

// Largest values as minimum, smallest as maximum: the start of every
// bounding-box computation, and the "no box" answer.
inline constexpr Box emptyBox{0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};

// A rectangle with an empty flag. While empty, the four values mean nothing
// (except right after default construction, when they equal emptyBox).
class Rect {
 public:
  Rect() = default;
  // The box's corners ordered per axis; not empty.
  explicit Rect(const Box& box) { setCorners(box); }
  Rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) : Rect(Box{x1, y1, x2, y2}) {}

  std::int32_t minX = emptyBox.minX;
  std::int32_t minY = emptyBox.minY;
  std::int32_t maxX = emptyBox.maxX;
  std::int32_t maxY = emptyBox.maxY;
  bool empty = true;

  // The four values as a box.
  Box box() const { return {minX, minY, maxX, maxY}; }

  // Marks the rectangle empty; the four values stay.
  void makeEmpty() { empty = true; }
  // The box's corners ordered per axis; not empty.
  void setCorners(const Box& box);
  // The bounding rectangle of `count` (at least 1) points.
  void fromPoints(const TmPoint<int>* points, std::uint32_t count);
  // An empty rectangle becomes the point; otherwise each axis widens to it.
  void extend(const TmPoint<int>& point);
  // Widens to the box; emptyBox is ignored, an empty rectangle takes the box.
  void uniteBox(const Box& box);
  // Moves every side outwards by `margin` (inwards when negative, unchecked);
  // an empty rectangle stays as it is.
  void inflate(std::int32_t margin);

  // True for an empty rectangle; otherwise bounds included.
  bool containsPoint(const TmPoint<int>& point) const;
  // False when empty or count <= 0; otherwise whether some point lies inside.
  bool containsAny(const TmPoint<int>* points, std::int32_t count) const;
  // `box` must be ordered. False when empty; touching edges intersect.
  bool intersects(const Box& box) const;
  // As intersects with the box widened by `margin` on every side.
  bool intersectsWithMargin(const Box& box, std::int32_t margin) const;
  bool isEmptyOrPoint() const { return empty || (minX == maxX && minY == maxY); }
  // The value limited to the rectangle's range on that axis (unchanged when
  // empty).
  std::int32_t clampX(std::int32_t x) const;
  std::int32_t clampY(std::int32_t y) const;
  // ((minX + maxX + 1) / 2, (minY + maxY + 1) / 2), the sums wrapping in 32
  // bits; the missing point when empty.
  TmPoint<int> centre() const;
};

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_BOX_H_
