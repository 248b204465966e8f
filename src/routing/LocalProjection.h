// Short distances in metres: polylines projected into the "Flatten" plane
// centred on a latitude, where one unit is one metre. Both operations share
// one projector: GUI thread only.
#ifndef AMBREL_ROUTING_LOCALPROJECTION_H_
#define AMBREL_ROUTING_LOCALPROJECTION_H_

#include <cstdint>

#include "foundation/geometry/vector.h"
#include "foundation/tm_point.h"

namespace rtg {

// Every point of `polyline` projected flat at the latitude of its first
// point, in whole metres; empty for an empty polyline.
geometry::Vector flattenPolyline(const geometry::VectorC& polyline);

// The metres (floor) from `point` to the nearest place of `polyline`,
// measured flat at the point's latitude. `index` receives the nearest vertex
// (0 or more) or -i for the inside of the segment from vertex i - 1 to
// vertex i, `nearest` (when given) that place. A polyline without points
// answers 0x7FFFFFFF and leaves both outputs as they were.
uint32_t distanceToPolyline(const geometry::VectorC& polyline, const TmPoint<int>& point, int32_t& index,
                            TmPoint<int>* nearest = nullptr);

}  // namespace rtg

#endif  // AMBREL_ROUTING_LOCALPROJECTION_H_
