// navigation::NavigationRoute: the route being followed, as guidance sees
// it. It places every GPS fix on the route: first in a short window ahead of
// where the vehicle was last placed, then in a wider window around it, and
// only as a last resort along the whole route. The wider and whole-route
// searches never place the vehicle further on than the time since the last
// fix and a plausible speed allow, and the first window is no longer. It keeps the merged last fix
// and the last snapped position from fix to fix. GUI thread only.
#ifndef AMBREL_ROUTING_NAVIGATIONROUTE_H_
#define AMBREL_ROUTING_NAVIGATIONROUTE_H_

#include <cstdint>

#include "gps_core/GpsFixRecord.h"
#include "routing/SnappedRoutePosition.h"

namespace rtg {
class Route;
}

namespace navigation {

class NavigationRoute {
 public:
  // A snapped position is accepted up to this many metres from the fix...
  static constexpr uint32_t kAcceptedDistance = 25;
  // ...and reported as on the route up to this many.
  static constexpr uint32_t kOnRouteDistance = 20;

  // Follows `route`, which the routing core keeps in its table; the last
  // fix holds every marker, the last snapped position is empty.
  explicit NavigationRoute(rtg::Route* route);
  // Has the route's core remove the route (and so delete it).
  virtual ~NavigationRoute();
  NavigationRoute(const NavigationRoute&) = delete;
  NavigationRoute& operator=(const NavigationRoute&) = delete;

  // Places `fix` on the route into `out` and answers whether it lies within
  // kOnRouteDistance of it. A fix at the position of the last fix or of the
  // last snapped point answers the last snapped position and is not merged;
  // any other is merged into the last fix, which the searches place. A
  // fix without position answers false with `out` reset.
  bool snapToRoute(const GpsFixRecord& fix, SnappedRoutePosition& out);

  // The position nearest to `fix` on the items from `start`'s item on, as
  // long as their lengths sum to less than `length` + start's offset, then
  // `extraItems` more (to the route's end at most). Of equally near
  // places the one nearer along the route to `hint` wins when the hint is
  // valid, else the first. With a speed in the fix the place moves one
  // second of travel on and takes the road's bearing as heading (from 4
  // km/h; the fix's course when they differ by more than 45 degrees).
  // Empty when no item on the way has geometry.
  SnappedRoutePosition searchNearest(const GpsFixRecord& fix, const rtg::RoutePosition& start, uint32_t length,
                                     uint32_t extraItems, const rtg::RoutePosition& hint);

  rtg::Route* route() const { return route_; }
  const GpsFixRecord& lastFix() const { return lastFix_; }
  const SnappedRoutePosition& lastSnapped() const { return lastSnapped_; }

 private:
  // The metres the vehicle is expected to have travelled since the last
  // fix, at least kAcceptedDistance.
  uint64_t expectedTravel(const GpsFixRecord& fix) const;
  // The metres along the route that the vehicle can plausibly have gone
  // since the last fix, with the one second of travel that placing adds:
  // FixPlausibility's allowance at the faster of the two fixes' speeds.
  // Unbounded when the time between them cannot be told.
  uint64_t plausibleReach(const GpsFixRecord& fix) const;
  int16_t headingAt(const GpsFixRecord& fix, const SnappedRoutePosition& best, int32_t index);

  rtg::Route* route_;
  GpsFixRecord lastFix_;
  SnappedRoutePosition lastSnapped_;
};

}  // namespace navigation

#endif  // AMBREL_ROUTING_NAVIGATIONROUTE_H_
