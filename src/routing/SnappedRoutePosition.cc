/*
 * Keeps a snapped place on a route and works out from it how far off the next weighty manoeuvre
 * is. A place is stored by set(), or its offset is derived from the item's polyline by
 * polylineDistance(). The manoeuvre queries all pass through refresh(), which walks the route once
 * for a threshold and leaves distance, time and position in the fields they read. Those fields
 * hold until set() or reset() clears them or another threshold is asked for.
 */
#include "routing/SnappedRoutePosition.h"

#include <algorithm>

#include "foundation/geometry/polyline.h"
#include "foundation/int_math.h"
#include "foundation/site_log.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"

namespace navigation {

namespace {

uint32_t clampTo32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFF)); }

int64_t segmentLength(const TmPoint<int>& a, const TmPoint<int>& b) { return nolt::hypotInt(b.x - a.x, b.y - a.y); }

}  // namespace

SnappedRoutePosition::SnappedRoutePosition(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset,
                                           TmPoint<int> point, int32_t snapDistance, int16_t heading)
    : rtg::RoutePosition(route, leg, item, offset), point_(point), snapDistance_(snapDistance), heading_(heading) {}

SnappedRoutePosition SnappedRoutePosition::fromRoutePosition(const rtg::RoutePosition& position, TmPoint<int> point,
                                                             int32_t snapDistance, int16_t heading) {
  return SnappedRoutePosition(position.route(), position.leg(), position.item(), position.offset(), point,
                              snapDistance, heading);
}

void SnappedRoutePosition::reset() {
  rtg::RoutePosition::reset();
  point_ = kMissingPoint;
  snapDistance_ = -1;
  heading_ = kNoHeading;
  unsetManoeuvre();
}

void SnappedRoutePosition::set(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset, TmPoint<int> point,
                               int32_t snapDistance, int16_t heading) {
  setPosition(route, leg, item, offset);
  // setPosition() changes the place alone, so both groups of cached values, which were computed
  // for the old place, have to be dropped here.
  unsetCache();
  unsetManoeuvre();
  point_ = point;
  snapDistance_ = snapDistance;
  heading_ = heading;
}

const RouteItem& SnappedRoutePosition::routeItem() const {
  if (route() == nullptr) NOLT_THROW(nolt::exception, "no route");
  return route()->item(leg(), item());
}

void SnappedRoutePosition::polylineDistance(const geometry::VectorC& polyline, int32_t index) {
  const uint32_t count = polyline.count();
  const uint32_t last = count - 1;
  uint64_t before = 0;
  uint64_t after = 0;
  // An index outside the polyline, or an empty polyline, enters neither branch; both lengths stay
  // 0 and the offset becomes 0.
  if (index >= 0 && static_cast<uint32_t>(index) < count) {
    before = polyline.lengthBetween(0, index);
    after = polyline.lengthBetween(index, last);
  } else if (index < 0 && static_cast<uint32_t>(-int64_t{index}) < count) {
    // An index of -3 puts the point between vertices 2 and 3: end is 3, and that segment is split
    // at the point. The negation is done in 64 bits because the lowest int32_t has no positive
    // counterpart.
    const uint32_t end = static_cast<uint32_t>(-int64_t{index});
    before = polyline.lengthBetween(0, end - 1) + segmentLength(polyline[end - 1], point_);
    after = segmentLength(point_, polyline[end]) + polyline.lengthBetween(end, last);
  }
  // A polyline of one repeated point has no length to share.
  const uint64_t length = routeItem().length;
  // An item of 100 m whose polyline measures 30 before the point and 20 after it gets offset 100 *
  // 30 / 50 = 60. Scaling keeps the offset in the item's own length even where the polyline
  // measures differently.
  const uint32_t offset = before + after == 0 ? 0 : clampTo32(length * before / (before + after));
  setPosition(route(), leg(), item(), offset);
}

void SnappedRoutePosition::refresh(int32_t threshold, bool lock) {
  rtg::Route* route = this->route();
  if (route == nullptr) {
    reset();
    return;
  }
  // The threshold alone does not prove a cached result, since -1 also marks the unset state; the
  // position must be valid too.
  if (manoeuvrePosition_.isValid() && cachedThreshold_ == threshold) return;
  cachedThreshold_ = threshold;
  uint64_t distance;
  uint64_t time;
  // The first item counts only from the offset on, later ones in full, because a manoeuvre lies at
  // the end of its item. With 40 m left here and items of 120 m and 300 m behind, a manoeuvre on
  // the last one is 460 m away.
  restOfItem(routeItem(), offset(), distance, time);
  uint32_t leg = this->leg();
  uint32_t item = this->item();
  for (;;) {
    RoutePointInfo* record = route->pointInfo(leg, item);
    if (record == nullptr) break;
    if (lock) route->lockPoint(leg, item, true);
    // The weight is read just below, so the record's manoeuvre has to be there first.
    record->ensureManeuver(*route, leg, item);
    if (static_cast<int32_t>(record->maneuver.weight) >= threshold) break;
    // At the route's end the walk stops on the last item, and the values then describe the end of
    // the route, whatever the weight there.
    if (!route->nextPoint(leg, item)) break;
    const RouteItem& next = route->item(leg, item);
    distance += next.length;
    time += next.time;
  }
  manoeuvreDistance_ = clampTo32(distance);
  manoeuvreTime_ = clampTo32(time);
  manoeuvrePosition_ = rtg::RoutePosition(route, leg, item, route->item(leg, item).length);
}

uint32_t SnappedRoutePosition::metresToManoeuvre(int32_t threshold) {
  refresh(threshold, false);
  return manoeuvreDistance_;
}

uint32_t SnappedRoutePosition::secondsToManoeuvre(int32_t threshold) {
  refresh(threshold, false);
  // The time is kept in milliseconds; 1999 gives 1.
  return manoeuvreTime_ / 1000;
}

rtg::RoutePosition SnappedRoutePosition::routePosition(int32_t threshold) {
  refresh(threshold, false);
  return manoeuvrePosition_;
}

SnappedRoutePosition SnappedRoutePosition::advancedBy(uint32_t metres) const {
  // The new object starts with its manoeuvre values unset, so nothing computed for the old place
  // is carried along.
  return fromRoutePosition(rtg::RoutePosition::advancedBy(metres), point_, snapDistance_, heading_);
}

void SnappedRoutePosition::unsetManoeuvre() {
  manoeuvreDistance_ = kUnset;
  manoeuvreTime_ = kUnset;
  manoeuvrePosition_.reset();
  cachedThreshold_ = -1;
}

}  // namespace navigation
