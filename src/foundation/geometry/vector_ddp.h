// geometry::VectorDdpC: a polyline view that simplifies itself by
// Douglas-Peucker, keeping a flag per point.
#ifndef AMBREL_FOUNDATION_GEOMETRY_VECTOR_DDP_H_
#define AMBREL_FOUNDATION_GEOMETRY_VECTOR_DDP_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/geometry/polyline.h"

namespace geometry {

class VectorDdpC : public VectorC {
 public:
  VectorDdpC() = default;

  // Shows the points with every one kept.
  bool set(const TmPoint<int>* points, std::uint32_t count) override;
  void initFrom(const VectorC& view) { set(view.points(), view.count()); }

  // Keeps the first and last point and, between them, the points farther
  // than tolerance / 2 from the chord of their range (a range whose ends are
  // equal always splits at its sharpest point). Returns the kept count.
  std::uint32_t simplify(std::int32_t tolerance);
  // Writes the kept points in order to `out` (when given); the kept count.
  std::uint32_t copyKept(TmPoint<int>* out) const;

  std::uint32_t kept() const { return kept_; }
  bool isKept(std::uint32_t i) const { return keep_[i]; }

 private:
  std::vector<bool> keep_;
  std::uint32_t kept_ = 0;
  // The ranges still to simplify, kept so that its storage serves every
  // polyline simplified.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
};

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_VECTOR_DDP_H_
