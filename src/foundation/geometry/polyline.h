// Polyline views over point arrays owned by someone else, and the measuring,
// searching and testing operations on them. The pair
// (0x7FFFFFFF, 0x7FFFFFFF) marks a missing point.
#ifndef AMBREL_FOUNDATION_GEOMETRY_POLYLINE_H_
#define AMBREL_FOUNDATION_GEOMETRY_POLYLINE_H_

#include <cstdint>
#include <vector>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"

namespace geometry {

class VectorC {
 public:
  VectorC() = default;
  // A view of `count` points; empty when either is zero or missing.
  VectorC(const TmPoint<int>* points, std::uint32_t count) { VectorC::set(points, count); }
  VectorC(const VectorC& other) : VectorC(other.points_, other.count_) {}
  // A view of the vector's elements (empty for an empty vector).
  explicit VectorC(const std::vector<TmPoint<int>>& points)
      : VectorC(points.data(), static_cast<std::uint32_t>(points.size())) {}
  VectorC& operator=(const VectorC& other) {
    viewOf(other);
    return *this;
  }
  virtual ~VectorC() = default;

  const TmPoint<int>* points() const { return points_; }
  std::uint32_t count() const { return count_; }
  const TmPoint<int>& operator[](std::uint32_t i) const { return points_[i]; }

  // Takes the other view's points and count.
  void viewOf(const VectorC& other) {
    points_ = other.points_;
    count_ = other.count_;
  }

  // Bytes the polyline occupies (12 for a view).
  virtual std::uint32_t memorySize() const { return 12; }
  // Shows the array (empty when either argument is zero or missing); true.
  virtual bool set(const TmPoint<int>* points, std::uint32_t count);
  // Sum of the floored segment lengths from point `first` to point `last`;
  // 0 with fewer than 2 points, an index not below count, or last <= first.
  virtual std::int32_t lengthBetween(std::uint32_t first, std::uint32_t last) const;
  virtual std::int32_t length() const { return lengthBetween(0, count_ - 1); }

  // The box of all points except missing ones; emptyBox when none.
  Box bounds() const;
  // The mean of all points, rounded; the missing point when there are none.
  TmPoint<int> centroid() const;
  // Whether the rectangle of `bounds` meets `box` (always, for a polyline
  // without points: its bounds order to the whole plane).
  bool intersectsRect(const Box& box) const;

  // The rounded distance from `point` to the polyline. `index` receives the
  // nearest vertex (>= 0), or -i when the nearest place lies inside the
  // segment from point i - 1 to point i; `nearest` receives that place.
  // Without points: 0x7FFFFFFF, outputs unchanged.
  std::int32_t distanceToPoint(const TmPoint<int>& point, std::int32_t* index = nullptr,
                               TmPoint<int>* nearest = nullptr) const;
  std::int32_t nearestPoint(const TmPoint<int>& point, std::int32_t* index = nullptr,
                            TmPoint<int>* nearest = nullptr) const {
    return distanceToPoint(point, index, nearest);
  }
  // 1 when the point lies left of the polyline's direction (y upwards), 2
  // when right, 0 when on it or the polyline has fewer than 2 points.
  int sideOfPoint(const TmPoint<int>& point) const;

  // The polyline as a closed polygon: with tolerance > 0, on the outline
  // within the tolerance; with 0, exactly on it; otherwise (and when not on
  // it) inside by the even-odd rule. False with fewer than 3 points.
  bool containsPoint(const TmPoint<int>& point, std::int32_t tolerance) const;
  bool containsXY(std::int32_t x, std::int32_t y, std::int32_t tolerance) const {
    return containsPoint({x, y}, tolerance);
  }
  // The polyline as an open line: the point lies on it (within the tolerance
  // when > 0). False with fewer than 2 points.
  bool touchesPoint(const TmPoint<int>& point, std::int32_t tolerance) const;
  // Whether the other polyline has a point inside this polygon (with the
  // tolerance) or a segment that meets a segment of this open chain.
  bool intersectsPolyline(const VectorC& other, std::int32_t tolerance) const;

  // The points copied into `out`, resized to count.
  void toVector(std::vector<TmPoint<int>>& out) const;

 protected:
  // The squared distance to the nearest vertex or segment; `index` as for
  // distanceToPoint. Needs at least one point.
  long double nearestSquared(const TmPoint<int>& point, std::int32_t& index) const;

  const TmPoint<int>* points_ = nullptr;
  std::uint32_t count_ = 0;
};

// Whether the closed segments a0-a1 and b0-b1 have a point in common.
bool segmentsIntersect(const TmPoint<int>& a0, const TmPoint<int>& a1, const TmPoint<int>& b0,
                       const TmPoint<int>& b1);

// The view held by code that searches along a polyline.
class VectorFindC : public VectorC {
 public:
  using VectorC::VectorC;
  VectorFindC() = default;
  // Whether the two polylines share any place: a point of one on or inside
  // the other (as a polygon of at least 3 points), or meeting segments.
  bool overlaps(const VectorC& other) const;
};

// The view held by the route manoeuvre code.
class VectorTestC : public VectorC {
 public:
  using VectorC::VectorC;
  VectorTestC() = default;
};

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_POLYLINE_H_
