/*
 * Gives a polyline its own point buffer, so that the measuring and testing code inherited from
 * VectorC works on a copy rather than on someone else's array. Writers first call grow, then fill
 * storage_, then set count_. The inherited code reads through points_, so that pointer has to
 * follow storage_ whenever the buffer is replaced, which adopt takes care of.
 */
#include "foundation/geometry/vector.h"

#include <algorithm>
#include <cmath>

namespace geometry {
namespace {

constexpr std::uint32_t kStep = 128;

std::uint32_t roundUpToStep(std::uint32_t n) { return (n + kStep - 1) / kStep * kStep; }

}  // namespace

Vector::Vector() { grow(kStep); }

Vector::Vector(const VectorC& view) {
  if (view.count() == 0) return;
  grow(roundUpToStep(view.count()));
  std::copy_n(view.points(), view.count(), storage_.get());
  count_ = view.count();
}

Vector::Vector(std::uint32_t count, std::initializer_list<int> coordinates) {
  // An unpaired last coordinate is dropped: a count of 5 with 7 numbers stores 3 points.
  count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(coordinates.size() / 2));
  if (count == 0) return;
  grow(roundUpToStep(count));
  const int* c = coordinates.begin();
  for (std::uint32_t i = 0; i < count; ++i) storage_[i] = {c[2 * i], c[2 * i + 1]};
  count_ = count;
}

Vector::Vector(const std::vector<TmPoint<int>>& points) : Vector(VectorC(points)) {}

// Replacing storage_ frees the old buffer, so whatever is still needed from it must be copied out
// before this call.
void Vector::adopt(std::unique_ptr<TmPoint<int>[]> storage, std::uint32_t capacity) {
  storage_ = std::move(storage);
  capacity_ = capacity;
  points_ = storage_.get();
}

void Vector::grow(std::uint32_t needed) {
  if (capacity_ >= needed) return;
  // Capacity grows by whole steps, not by doubling: appending to 128 points asks for 129 and gets
  // 256.
  std::uint32_t capacity = needed < kStep ? kStep : roundUpToStep(needed);
  auto storage = std::make_unique_for_overwrite<TmPoint<int>[]>(capacity);
  std::copy_n(storage_.get(), count_, storage.get());
  adopt(std::move(storage), capacity);
}

bool Vector::setPoints(const TmPoint<int>* points, std::uint32_t count) {
  if (points == nullptr || count == 0) return false;
  grow(count);
  std::copy_n(points, count, storage_.get());
  count_ = count;
  return true;
}

void Vector::assignMaybeReversed(const Vector& other, bool reversed) {
  // Copying onto itself in reverse would overwrite points not yet read, so this case swaps in
  // place.
  if (this == &other) {
    if (reversed) reverse();
    return;
  }
  grow(other.count_);
  if (reversed) {
    std::reverse_copy(other.points_, other.points_ + other.count_, storage_.get());
  } else {
    std::copy_n(other.points_, other.count_, storage_.get());
  }
  count_ = other.count_;
  points_ = storage_.get();
}

void Vector::append(const TmPoint<int>& point) {
  grow(count_ + 1);
  storage_[count_++] = point;
}

void Vector::setSinglePoint(const TmPoint<int>& point) {
  grow(1);
  storage_[0] = point;
  count_ = 1;
}

void Vector::reverse() { std::reverse(storage_.get(), storage_.get() + count_); }

double Vector::segmentAngle(std::uint32_t i, std::uint32_t j) const {
  // Passing x before y to atan2 measures from +y: a step of (1, 0) gives pi/2. Widening to double
  // first keeps the difference from overflowing int.
  return std::atan2(static_cast<double>(points_[j].x) - points_[i].x,
                    static_cast<double>(points_[j].y) - points_[i].y);
}

std::int32_t Vector::geodesicLength(std::uint32_t first, std::uint32_t last) const {
  // The count test also covers totalLength on an empty polyline, where count_ - 1 wraps to the
  // largest unsigned value.
  if (count_ <= 1 || first >= count_ || last >= count_ || last < first + 1) return 0;
  constexpr double kMasPerRadian = 206264806.24709636;
  constexpr double kEarthRadius = 6380935.276;
  std::int64_t sum = 0;
  for (std::uint32_t i = first + 1; i <= last; ++i) {
    const TmPoint<int>& a = points_[i - 1];
    const TmPoint<int>& b = points_[i];
    if (a == b) continue;
    double lon1 = a.x / kMasPerRadian, lat1 = a.y / kMasPerRadian;
    double lon2 = b.x / kMasPerRadian, lat2 = b.y / kMasPerRadian;
    // Spherical law of cosines, with x as longitude and y as latitude; c is the cosine of the
    // angle between the points.
    double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
    // Rounding can carry the cosine of nearby points just past 1.
    c = std::clamp(c, -1.0, 1.0);
    sum += static_cast<std::int64_t>(std::floor(std::acos(c) * kEarthRadius + 0.5));
  }
  // A sum beyond 32 bits wraps.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

}  // namespace geometry
