// navigation::SnappedRoutePosition: the place on the route to which a GPS
// fix was snapped. So far the operations on its route position: moving the
// place without touching the cached remaining values, and the route item
// at the place.
#ifndef AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_
#define AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_

#include <cstdint>

#include "routing/RoutePosition.h"

struct RouteItem;

namespace navigation {

class SnappedRoutePosition : public rtg::RoutePosition {
 public:
  using rtg::RoutePosition::RoutePosition;

  // Sets route, leg, item and offset and nothing else: whoever moves the
  // position this way unsets the cached remaining values itself.
  void setPosition(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset) {
    setPlace(route, leg, item, offset);
  }
  // The route item at the place; the position must have a route and a
  // valid place (std::out_of_range otherwise).
  const RouteItem& routeItem() const;
};

}  // namespace navigation

#endif  // AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_
