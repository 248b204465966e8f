// Bearings of road polylines measured in a local flat plane, and the folding
// of whole degrees. Route headings, snapping and the junction rules all take
// their directions from here.
#ifndef AMBREL_ROUTING_CORE_POLYLINEBEARING_H_
#define AMBREL_ROUTING_CORE_POLYLINEBEARING_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace geometry {
class VectorC;
}

namespace rtg {

// Folds any whole number of degrees into 0..359.
uint16_t normalizeDegrees(int degrees);

// The bearing (radians, clockwise from north, -pi..pi) from the vertex at
// `index` to the point `distance` metres further along the polyline, walking
// towards higher indices when `forward` is set and towards lower ones
// otherwise. Distance 0 means the first vertex at another place. A polyline
// shorter than the distance gives the bearing to its end vertex. The points
// are measured in the "Flatten" plane at the latitude of the polyline's
// first point, segments in whole metres, the interpolated target truncated.
// 0 when the walk never leaves the vertex, and for a polyline of fewer than
// two points, an index outside it or an index at the end of the walk.
// Shares one scratch array: GUI thread only.
double polylineBearing(const geometry::VectorC& polyline, uint32_t index, bool forward, uint32_t distance);

// The bearing from `from` to `to` in the "Flatten" plane at from's latitude;
// false, and `bearing` untouched, when both fall on the same whole-metre
// point there. GUI thread only.
bool pointBearing(const TmPoint<int>& from, const TmPoint<int>& to, double& bearing);

}  // namespace rtg

#endif  // AMBREL_ROUTING_CORE_POLYLINEBEARING_H_
