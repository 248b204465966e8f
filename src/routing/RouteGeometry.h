// The geometry of a manoeuvre: the short polyline around a manoeuvre point
// that the navigation screen draws as its turn picture. It holds the last
// 50 m of the route before the junction, the roundabout when the manoeuvre
// is one, the route up to a follow-on manoeuvre within 75 m, and the first
// 50 m after that. Built on request, not cached. GUI thread only.
#ifndef AMBREL_ROUTING_ROUTEGEOMETRY_H_
#define AMBREL_ROUTING_ROUTEGEOMETRY_H_

#include <cstdint>

#include "foundation/geometry/vector.h"

namespace rtg {
class Route;
}

class RouteGeometry {
 public:
  // The geometry of the manoeuvre at the end of item (`leg`, `item`); a
  // follow-on manoeuvre is one of weight `weightLimit` or more. Empty for
  // an item the route does not have.
  static geometry::Vector compute(rtg::Route& route, int32_t weightLimit, uint32_t leg, uint32_t item);
  // compute into `result`; answers it.
  static geometry::Vector& build(rtg::Route& route, geometry::Vector& result, uint32_t leg, uint32_t item,
                                 int32_t weightLimit);
};

#endif  // AMBREL_ROUTING_ROUTEGEOMETRY_H_
