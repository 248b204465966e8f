/*
 * Picks one point to stand for an entity; a line gets one of its own points, not an average.
 */
#include "mapdata/MpvData.h"

#include "foundation/geometry/polyline.h"

namespace magma {

TmPoint<int> MpvData::representativePoint() const {
  if (points == nullptr || pointCount <= 0) return kMissingPoint;
  if (geometryKind == kKindArea) {
    return geometry::VectorC(points, static_cast<std::uint32_t>(pointCount)).centroid();
  }
  return points[pointCount / 2];
}

}  // namespace magma
