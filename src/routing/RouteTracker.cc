#include "routing/RouteTracker.h"

#include <algorithm>

#include "gps_core/GpsFixRecord.h"
#include "routing/SnappedRoutePosition.h"
#include "routing_core/ARouting.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"

namespace {

// Snapped this close to the route, the vehicle is on it without asking
// the map.
constexpr uint32_t kSureSnapDistance = 30;
// Metres the snap distance may grow over its first value before the map is
// asked, and seconds it must stay so.
constexpr uint32_t kOffRouteMargin = 30;
constexpr int64_t kOffRouteSeconds = 3;
// Metres the remaining distance may grow over its least value, and seconds
// it must stay so, before the vehicle counts as going the wrong way.
constexpr uint32_t kWrongWayMargin = 150;
constexpr int64_t kWrongWaySeconds = 10;
// Consecutive fixes, each this many metres nearer the destination along the
// route than the fix before, that show the vehicle driving toward it: the
// wrong way ends at once. Fixes that jitter by 10 m while the vehicle
// drives away at 5 m/s or more never fall this far three times running.
constexpr uint32_t kFallingFixes = 3;
constexpr uint32_t kFallingMetres = 5;
// Seconds without a valid fix before GPS counts as lost.
constexpr int64_t kFixLostSeconds = 10;
// Metres before the destination that count as arrived.
constexpr uint32_t kArrivalDistance = 30;

int64_t secondsSince(const nolt::PackedDateTime& then, const nolt::PackedDateTime& now) {
  return now.secondsUntil(then);
}

}  // namespace

void RouteTracker::restart() {
  baseSnapDistance_ = -1;
  leastRemaining_ = -1;
  lastRemaining_ = -1;
  fallingFixes_ = 0;
  hadFix_ = true;
  arrived_ = false;
}

RouteTracker::State RouteTracker::state(const GpsFixRecord& fix, navigation::SnappedRoutePosition& snapped,
                                        kanagom::profile* points) {
  if (arrived_) return kArrived;
  const nolt::PackedDateTime now = nolt::PackedDateTime::nowLocal();
  if (fix.fix == 1) {
    hadFix_ = true;
  } else if (hadFix_) {
    hadFix_ = false;
    fixLostTime_ = now;
  } else if (secondsSince(fixLostTime_, now) >= kFixLostSeconds) {
    return kGpsLost;
  }
  if (!gpsFixHasPosition(fix)) return kNoPosition;

  const uint32_t snapDistance = static_cast<uint32_t>(snapped.snapDistance());
  const uint32_t remaining = snapped.remainingRouteDistance();
  const uint32_t previousRemaining = static_cast<uint32_t>(lastRemaining_);
  const bool falling = lastRemaining_ != -1 && uint64_t{remaining} + kFallingMetres <= previousRemaining;
  fallingFixes_ = falling ? fallingFixes_ + 1 : 0;
  lastRemaining_ = static_cast<int32_t>(remaining);
  if (baseSnapDistance_ == -1) {
    baseSnapDistance_ = snapped.snapDistance();
    leastRemaining_ = static_cast<int32_t>(remaining);
    closeTime_ = now;
    leastRemainingTime_ = now;
    if (!snapTest(fix, snapped, points)) return kOffRoute;
  }

  if (snapDistance <= static_cast<uint32_t>(baseSnapDistance_) + kOffRouteMargin) {
    closeTime_ = now;
  } else if (secondsSince(closeTime_, now) >= kOffRouteSeconds && !snapTest(fix, snapped, points)) {
    return kOffRoute;
  }

  if (fallingFixes_ >= kFallingFixes && remaining > static_cast<uint32_t>(leastRemaining_) + kWrongWayMargin) {
    // Turned back toward the destination: the least value starts again
    // from here, and is lowered from here as before.
    leastRemaining_ = static_cast<int32_t>(remaining);
    leastRemainingTime_ = now;
  } else if (leastRemaining_ == -1 || remaining <= static_cast<uint32_t>(leastRemaining_) + kWrongWayMargin) {
    // Lowered only as far as this fix and the one before agree: one fix
    // placed far on (near another part of the route) does not move it.
    const uint32_t agreed = std::max(remaining, previousRemaining);
    if (agreed < static_cast<uint32_t>(leastRemaining_)) leastRemaining_ = static_cast<int32_t>(agreed);
    leastRemainingTime_ = now;
  } else if (secondsSince(leastRemainingTime_, now) >= kWrongWaySeconds) {
    return kWrongDirection;
  }

  if (remaining >= kArrivalDistance) return kOnRoute;
  arrived_ = true;
  return kArrived;
}

bool RouteTracker::snapTest(const GpsFixRecord& fix, const navigation::SnappedRoutePosition& snapped,
                            kanagom::profile* points) {
  if (static_cast<uint32_t>(snapped.snapDistance()) < kSureSnapDistance) return true;
  if (points == nullptr) return false;
  const int64_t direction = fix.course == GpsFixRecord::kNoCourse ? int64_t{0x7FFFFFFF} : int64_t{fix.course};
  kanagom::usrObject point = kanagom::usrObject::build(
      points, {{"type", 7, {profileRtgPoint::typeEnumText(), std::string("departure")}},
               {"unsnapped_coordinate", 10, {int64_t{fix.latitude}, int64_t{fix.longitude}}},
               {"prefered_direction", 2, {direction}},
               {"conversion", 8, {std::string()}},
               {"rtg_points_set_name", 9, {std::u16string(u"_snap_test")}}});
  // The profile leaves the edge at its default when it finds none; only a
  // point that got a position was snapped.
  if (!point.hasAttribute("position") || point.attributeByName("position").valueCoord(kMissingPoint) == kMissingPoint) {
    return false;
  }
  const uint32_t mapId = point.attributeByName("nearest_edge_map_id").valueUint(0xFFFFFFFF);
  if (mapId == 0xFFFFFFFF || !snapped.isValid()) return false;
  const RouteItem& item = snapped.routeItem();
  return mapId == item.mapId && point.attributeByName("nearest_edge_parcell_id").valueUint(0) == item.parcel &&
         point.attributeByName("nearest_edge_edge_id").valueUint(0) == item.edge;
}
