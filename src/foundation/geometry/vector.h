// geometry::Vector: a polyline that owns its points. Storage grows to 128
// points, then to the next multiple of 128, and is kept across clear.
#ifndef AMBREL_FOUNDATION_GEOMETRY_VECTOR_H_
#define AMBREL_FOUNDATION_GEOMETRY_VECTOR_H_

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/geometry/polyline.h"

namespace geometry {

class Vector : public VectorC {
 public:
  // Room for 128 points, none stored.
  Vector();
  // Copies of the view's points; no storage for an empty view.
  explicit Vector(const VectorC& view);
  Vector(const Vector& other) : Vector(static_cast<const VectorC&>(other)) {}
  // `count` points from the coordinates x0, y0, x1, y1, ... (as many as the
  // list holds, at most `count`).
  Vector(std::uint32_t count, std::initializer_list<int> coordinates);
  explicit Vector(const std::vector<TmPoint<int>>& points);
  Vector& operator=(const Vector& other) {
    assign(other);
    return *this;
  }

  std::uint32_t capacity() const { return capacity_; }
  TmPoint<int>* data() { return storage_.get(); }

  std::uint32_t memorySize() const override { return 16 + 8 * capacity_; }
  // Copies the points; false, and nothing changes, for no points.
  bool set(const TmPoint<int>* points, std::uint32_t count) override { return setPoints(points, count); }
  bool setPoints(const TmPoint<int>* points, std::uint32_t count);

  void assign(const Vector& other) { assignMaybeReversed(other, false); }
  void assignMaybeReversed(const Vector& other, bool reversed);
  void append(const TmPoint<int>& point);
  void appendXY(std::int32_t x, std::int32_t y) { append({x, y}); }
  // One point; the storage must already hold one.
  void setSinglePoint(const TmPoint<int>& point);
  void reverse();
  // No points; the storage stays.
  void clear() { count_ = 0; }

  // Direction from point i to point j, clockwise from +y, in (-pi, pi].
  double segmentAngle(std::uint32_t i, std::uint32_t j) const;
  // Great-circle metres from point `first` to point `last` (milliseconds of
  // arc), each segment rounded; segments of equal points are skipped.
  std::int32_t geodesicLength(std::uint32_t first, std::uint32_t last) const;
  std::int32_t totalLength() const { return geodesicLength(0, count_ - 1); }

 private:
  // Makes room for `needed` points, keeping the stored ones.
  void grow(std::uint32_t needed);
  void adopt(std::unique_ptr<TmPoint<int>[]> storage, std::uint32_t capacity);

  std::unique_ptr<TmPoint<int>[]> storage_;
  std::uint32_t capacity_ = 0;
};

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_VECTOR_H_
