// RouteTracker: decides from successive snapped positions whether the
// vehicle is on the route, going the wrong way, without GPS, off the route
// or arrived. Times are local wall-clock times in whole seconds; distances
// are compared as unsigned numbers, so an unset one (-1) is the largest.
#ifndef AMBREL_ROUTING_ROUTETRACKER_H_
#define AMBREL_ROUTING_ROUTETRACKER_H_

#include <cstdint>

#include "foundation/packed_date_time.h"

struct GpsFixRecord;

namespace kanagom {
class profile;
}

namespace navigation {
class SnappedRoutePosition;
}

class RouteTracker {
 public:
  enum State : int {
    kNoPosition = 0,
    kOnRoute = 1,
    kWrongDirection = 2,
    kGpsLost = 3,
    kOffRoute = 4,
    kArrived = 5,
  };

  // As restarted.
  RouteTracker() = default;

  // Starts tracking afresh: no base snap distance, least or last remaining
  // distance, a fix assumed, not arrived. The times stay as they are.
  void restart();

  // The state for the merged `fix` placed at `snapped`; `points` is the
  // routing-point profile the re-snap test uses (null: the test fails).
  // Once arrived, every call answers kArrived until restart.
  State state(const GpsFixRecord& fix, navigation::SnappedRoutePosition& snapped, kanagom::profile* points);

  // Whether the vehicle may still be on the route: a snap distance below
  // 30 m passes; otherwise a temporary routing point at the fix's position
  // (and course) in the set "_snap_test" is snapped by `points`, and the
  // test passes when its nearest road edge is the edge of the route item
  // under `snapped`. A point left without position counts as not snapped.
  bool snapTest(const GpsFixRecord& fix, const navigation::SnappedRoutePosition& snapped, kanagom::profile* points);

  // Whether the last fix came nearer the destination along the route than
  // the fix before (by the margin that ends the wrong way once three fixes
  // running do): a vehicle going the wrong way that does may be turning.
  bool comingNearer() const { return fallingFixes_ > 0; }

 private:
  int32_t baseSnapDistance_ = -1;
  nolt::PackedDateTime closeTime_;
  // The least remaining distance that two consecutive fixes agree on, and
  // the last fix's remaining distance.
  int32_t leastRemaining_ = -1;
  int32_t lastRemaining_ = -1;
  // How many fixes running have each come kFallingMetres nearer the
  // destination than the fix before.
  uint32_t fallingFixes_ = 0;
  nolt::PackedDateTime leastRemainingTime_;
  bool hadFix_ = true;
  nolt::PackedDateTime fixLostTime_;
  bool arrived_ = false;
};

#endif  // AMBREL_ROUTING_ROUTETRACKER_H_
