// ManoeuvreAnnouncer: decides, for every GPS fix on which the vehicle is on
// its route, which spoken instruction is due. The next manoeuvre is spoken
// on a ladder of distances ahead (2 km, 1 km, 500 m ... "now"), joined with
// the manoeuvre after it when that one follows within 75 m; the end of the
// current leg (a waypoint or the destination) is announced on its own
// ladder, with its arrival; waypoints whose leg ends were never reached are
// reported missed. It owns no timer: the guidance core calls update after
// every on-route fix and reset whenever it adopts a route or a threshold.
// GUI thread only.
#ifndef AMBREL_ROUTING_MANOEUVREANNOUNCER_H_
#define AMBREL_ROUTING_MANOEUVREANNOUNCER_H_

#include <cstdint>
#include <vector>

#include "routing/RoutePosition.h"

class NavigationCore;
class Troubadour;
struct GpsFixRecord;
struct ManoeuvreRecord;

namespace navigation {
class SnappedRoutePosition;
}

namespace nolt {
class UnitConvertor;
}

// One rung of the ladder.
struct AnnouncementStep {
  // Metres: the step is due when the look-ahead point is this close to the
  // manoeuvre or the leg's end.
  uint32_t trigger = 0;
  // The DISTANCE spoken: metres, or yards with thousands meaning miles; 0
  // is "now".
  uint32_t spoken = 0;
  // The step may be the first spoken for a manoeuvre while the step before
  // it is still to come.
  bool forManoeuvres = false;
  // The step announces waypoints and the destination.
  bool forPoints = false;
  // Spoken for the next manoeuvre, or not wanted for it.
  bool manoeuvreDone = false;
  // Spoken for the current leg's end, or not wanted for it.
  bool pointDone = false;
};

class ManoeuvreAnnouncer {
 public:
  // The threshold before the core sets one.
  static constexpr uint32_t kDefaultThreshold = 170;
  // Manoeuvres at most this far apart are spoken as one instruction.
  static constexpr int32_t kJoinDistance = 75;

  // Speaks through `troubadour`; numbers waypoints and marks routing points
  // passed through `core`. All three must outlive the announcer. The table
  // stays empty until the first reset or unit change.
  ManoeuvreAnnouncer(NavigationCore& core, Troubadour& troubadour, const nolt::UnitConvertor& units);
  ManoeuvreAnnouncer(const ManoeuvreAnnouncer&) = delete;
  ManoeuvreAnnouncer& operator=(const ManoeuvreAnnouncer&) = delete;

  // Forgets every position and the last leg, takes `threshold` (the lowest
  // manoeuvre weight announced) and rebuilds the table when the unit system
  // changed. The step flags stay: they are recomputed when the next
  // manoeuvre is found and when a leg is entered.
  void reset(uint32_t threshold);
  // Builds the table for the unit system when it differs from the table's;
  // an unknown system leaves the table empty, and nothing is announced.
  void rebuildDistances();
  // The decision for one fix: `position` is where the fix lies on the route,
  // `fix` the merged fix (its speed sets the look-ahead).
  void update(const navigation::SnappedRoutePosition& position, const GpsFixRecord& fix);

  const std::vector<AnnouncementStep>& steps() const { return steps_; }
  uint32_t threshold() const { return threshold_; }
  // Positions at the end of the items whose end is the manoeuvre; invalid
  // when there is none.
  const rtg::RoutePosition& nextManoeuvre() const { return next_; }
  const rtg::RoutePosition& followingManoeuvre() const { return following_; }
  // Metres from the next to the following manoeuvre; -1 when either is
  // missing.
  int32_t spacing() const { return spacing_; }

 private:
  // Finds the next manoeuvre again from `position` when it was passed;
  // true when it did (the search cursor is then the next one's item).
  bool findNextManoeuvre(const rtg::RoutePosition& position);
  // Marks the steps that are too far or not wanted for the new next
  // manoeuvre, `distance` metres ahead, done.
  void setUpManoeuvreSteps(uint32_t distance, uint32_t previousRoundabout);
  // Finds the manoeuvre after the next one; true when found.
  bool findFollowingManoeuvre();
  // Speaks the due manoeuvre step for the look-ahead point.
  void sayDueStep(const rtg::RoutePosition& lookAhead, const GpsFixRecord& fix);
  // Adds the manoeuvre's phrase at `spoken` distance to the stored message.
  void sayManoeuvre(uint32_t id, const ManoeuvreRecord& record, uint32_t spoken);
  // The approach and arrival messages of the current leg's end.
  void sayPointReached(const rtg::RoutePosition& lookAhead, int32_t number);
  void sayWaypointMissed(int32_t number);
  // Recomputes the point steps for the leg `position` lies on.
  void enterLeg(rtg::RoutePosition& position);
  // The number of the routing point that ends leg `leg` of `route`:
  // waypoints count from 1 and the destination is the last, also on a route
  // recalculated through the remaining points only.
  int32_t waypointNumber(const rtg::Route& route, uint32_t leg) const;
  // The manoeuvre at the end of the position's item; null when it cannot
  // be had.
  static const ManoeuvreRecord* recordAt(const rtg::RoutePosition& position);
  // Bits 0-15 of word b of a roundabout's record; 0 for any other.
  static uint32_t roundaboutMetres(const rtg::RoutePosition& manoeuvre);
  bool closeToFollowing() const { return spacing_ >= 0 && spacing_ <= kJoinDistance; }

  NavigationCore& core_;
  Troubadour& troubadour_;
  const nolt::UnitConvertor& units_;
  int32_t tableSystem_ = 0;
  std::vector<AnnouncementStep> steps_;
  uint32_t threshold_ = kDefaultThreshold;
  int32_t lastLeg_ = -1;
  rtg::RoutePosition next_;
  rtg::RoutePosition following_;
  uint32_t nextRoundabout_ = 0;
  uint32_t followingRoundabout_ = 0;
  int32_t spacing_ = -1;
};

#endif  // AMBREL_ROUTING_MANOEUVREANNOUNCER_H_
