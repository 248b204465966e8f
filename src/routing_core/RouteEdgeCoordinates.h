// A route edge's polyline, viewed in the direction of travel.
#ifndef AMBREL_ROUTING_CORE_ROUTEEDGECOORDINATES_H_
#define AMBREL_ROUTING_CORE_ROUTEEDGECOORDINATES_H_

#include <cstdint>

#include "foundation/geometry/polyline.h"
#include "routing_core/PolylineBearing.h"

namespace rtg {

// A view over a route record's points; the points stay with their owner.
class RouteEdgeCoordinates : public geometry::VectorC {
 public:
  using geometry::VectorC::VectorC;
  RouteEdgeCoordinates() = default;

  // The heading in radians from the point at `index` towards the end
  // (`forward`) or the start, over `distance` metres: polylineBearing.
  double headingAt(uint32_t index, bool forward, uint32_t distance) const {
    return polylineBearing(*this, index, forward, distance);
  }
};

}  // namespace rtg

#endif  // AMBREL_ROUTING_CORE_ROUTEEDGECOORDINATES_H_
