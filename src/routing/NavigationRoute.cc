/*
 * Places GPS fixes on a route and gives each place a heading. snapToRoute searches the stretch
 * ahead of the last place, widens the search when the nearest point is too far off, and keeps the
 * result as the start for the next fix. The last merged fix and the last place are the shared
 * state: they set how far to search, which heading a slow vehicle keeps and whether a search is
 * needed at all.
 */
#include "routing/NavigationRoute.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/angle_units.h"
#include "foundation/geometry/polyline.h"
#include "gps_core/FixPlausibility.h"
#include "routing/LocalProjection.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing_core/PolylineBearing.h"

namespace navigation {

namespace {

using nolt::kDegreesPerRadian;
// Below this speed (km/h) the road's bearing says nothing about the
// direction of travel.
constexpr int kHeadingSpeed = 4;
// A course further than this (degrees) from the road's bearing wins.
constexpr int kCourseTolerance = 45;

TmPoint<int> positionOf(const GpsFixRecord& fix) { return {fix.longitude, fix.latitude}; }

// Whole metres per second of a speed in km/h, truncated.
int64_t metresPerSecond(int64_t kmh) { return kmh * 10 / 36; }

// Saturates instead of wrapping, so an unlimited reach stays the longest length rather than
// becoming a short one.
uint32_t clamp32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFF)); }

// The angle between two headings in whole degrees, 0..180.
int angleBetween(int a, int b) {
  // Headings 350 and 10 differ by 340, which is 20 the short way round.
  int difference = std::abs(a - b) % 360;
  return difference > 180 ? 360 - difference : difference;
}

}  // namespace

NavigationRoute::NavigationRoute(rtg::Route* route) : route_(route), lastFix_(clearedGpsFix()) {}

NavigationRoute::~NavigationRoute() {
  // The route lives in its core only as long as this object, so two of these must not share one
  // route.
  if (route_ != nullptr) route_->core().removeRoute(route_->id());
}

bool NavigationRoute::snapToRoute(const GpsFixRecord& fix, SnappedRoutePosition& out) {
  out.reset();
  if (!gpsFixHasPosition(fix)) return false;
  const TmPoint<int> position = positionOf(fix);
  // A repeated position is answered from the last place. Searching again would move that place on
  // by another second of travel, also when the caller hands back a point already snapped. The last
  // fix is not merged here, so its time and speed remain those of the last search.
  if ((gpsFixHasPosition(lastFix_) && position == positionOf(lastFix_)) ||
      (lastSnapped_.hasPoint() && position == lastSnapped_.point())) {
    out.copy(lastSnapped_);
    return lastSnapped_.hasPoint() && static_cast<uint32_t>(lastSnapped_.snapDistance()) <= kOnRouteDistance;
  }

  // Both figures are measured from lastFix_ to the new fix, so they must be taken before the merge
  // below changes lastFix_.
  const uint64_t travel = expectedTravel(fix);
  const uint64_t reach = plausibleReach(fix);
  const GpsFixRecord previous = lastFix_;
  gpsFixMerge(lastFix_, fix);

  const rtg::RoutePosition routeStart(route_, 0, 0, 0);
  const rtg::RoutePosition start = lastSnapped_.isValid() ? static_cast<const rtg::RoutePosition&>(lastSnapped_)
                                                          : routeStart;
  rtg::RoutePosition hint = start;
  // The hint is where the vehicle is expected by now; it decides between equally near places, as
  // where the route uses the same road twice.
  hint.assignNext(clamp32(travel));
  SnappedRoutePosition result = searchNearest(lastFix_, start, clamp32(std::min(3 * travel, reach)), 0, hint);
  if (static_cast<uint32_t>(result.snapDistance()) > kAcceptedDistance) {
    // With a travel of 100 m the first search covers up to 300 m ahead; this one starts up to 200
    // m behind and runs 600 m, then five items more.
    rtg::RoutePosition back = start;
    back.assignPrevious(clamp32(2 * travel));
    SnappedRoutePosition wider = searchNearest(lastFix_, back, clamp32(6 * travel), 5, rtg::RoutePosition());
    const uint32_t first = static_cast<uint32_t>(result.snapDistance());
    const uint32_t second = static_cast<uint32_t>(wider.snapDistance());
    const bool moved = gpsFixHasPosition(previous) && positionOf(previous) != positionOf(lastFix_);
    // On a tie the wider result wins only if the vehicle moved, so a standing one does not jump to
    // another part of the route.
    if (second < first || (second == first && moved)) {
      SnappedRoutePosition nearer =
          second <= kAcceptedDistance ? wider
                                      : searchNearest(lastFix_, routeStart, 0xFFFFFFFF, 0, rtg::RoutePosition());
      // A place further on than the vehicle can have driven is another
      // part of the route that the fix happens to lie near (the other leg
      // of a bend): the fix stays placed on the way ahead, as far off it
      // as it is.
      const bool reachable = !lastSnapped_.isValid() || !nearer.isAfter(start) ||
                             static_cast<uint64_t>(nearer.distanceTo(start)) <= reach;
      if (reachable) result = nearer;
    }
  }
  lastSnapped_.copy(result);
  out.copy(result);
  return static_cast<uint32_t>(result.snapDistance()) <= kOnRouteDistance;
}

SnappedRoutePosition NavigationRoute::searchNearest(const GpsFixRecord& fix, const rtg::RoutePosition& start,
                                                    uint32_t length, uint32_t extraItems,
                                                    const rtg::RoutePosition& hint) {
  SnappedRoutePosition best;
  uint32_t leg = start.leg();
  uint32_t item = start.item();
  if (route_ == nullptr || !gpsFixHasPosition(fix) || leg >= route_->legCount() ||
      item >= route_->leg(leg).itemCount()) {
    return best;
  }
  const TmPoint<int> position = positionOf(fix);
  int32_t bestIndex = 0;
  uint64_t bestToHint = 0;
  // The sum below counts from the beginning of the first item, not from the start place, so the
  // offset is added: offset 30 and length 100 give a limit of 130.
  const uint64_t limit = uint64_t{length} + start.offset();
  uint64_t sum = 0;
  uint32_t extras = 0;
  for (;;) {
    RoutePointInfo* record = route_->pointInfo(leg, item);
    if (record != nullptr && record->ensureGeometry() && record->geometry.count() > 0) {
      int32_t index = 0;
      TmPoint<int> nearest;
      const uint32_t distance = rtg::distanceToPolyline(record->geometry, position, index, &nearest);
      const auto snapDistance = static_cast<int32_t>(std::min<uint32_t>(distance, 0x7FFFFFFF));
      SnappedRoutePosition candidate(route_, leg, item, 0, nearest, snapDistance, SnappedRoutePosition::kNoHeading);
      candidate.polylineDistance(record->geometry, index);
      const uint64_t toHint = hint.isValid() ? std::abs(int64_t{candidate.distanceTo(hint)}) : 0;
      const uint32_t bestDistance = static_cast<uint32_t>(best.snapDistance());
      // Without a hint the strict comparison keeps the earliest of equally near places.
      if (!best.isValid() || distance < bestDistance ||
          (distance == bestDistance && hint.isValid() && toHint < bestToHint)) {
        best = candidate;
        bestIndex = index;
        bestToHint = toHint;
      }
    }
    // Items without usable geometry are passed over as candidates, yet their length still counts
    // towards the limit.
    sum += route_->item(leg, item).length;
    if (sum >= limit) {
      if (extras == extraItems) break;
      ++extras;
    }
    if (!route_->nextPoint(leg, item)) break;
  }
  if (!best.isValid()) return best;

  // Taken before the place is moved on, because bestIndex belongs to the geometry of the item
  // found and the advanced place may lie in another.
  const int16_t heading = headingAt(fix, best, bestIndex);
  // One second of travel on.
  if (fix.speed != GpsFixRecord::kNoSpeed) {
    best = best.advancedBy(clamp32(std::max<int64_t>(0, metresPerSecond(fix.speed))));
  }
  best.setHeading(heading);
  return best;
}

uint64_t NavigationRoute::plausibleReach(const GpsFixRecord& fix) const {
  const int64_t elapsed = gpsFixSecondsBetween(lastFix_, fix);
  // A negative elapsed time sets no limit: the first search then runs its full three travels, and
  // no place is refused as too far on.
  if (elapsed < 0) return UINT64_MAX;
  const int16_t faster = std::max(fix.speed, lastFix_.speed);
  return static_cast<uint64_t>(FixPlausibility::allowedMetres(elapsed + 1, faster));
}

uint64_t NavigationRoute::expectedTravel(const GpsFixRecord& fix) const {
  int64_t speed = 0;
  if (fix.speed != GpsFixRecord::kNoSpeed && lastFix_.speed != GpsFixRecord::kNoSpeed) {
    speed = (int64_t{fix.speed} + lastFix_.speed) / 2;
  } else if (fix.speed != GpsFixRecord::kNoSpeed) {
    speed = fix.speed;
  } else if (lastFix_.speed != GpsFixRecord::kNoSpeed) {
    speed = lastFix_.speed;
  }
  const int64_t elapsed = gpsFixSecondsBetween(lastFix_, fix);
  // Speeds of 50 and 70 km/h average 60, truncated to 16 m/s; three seconds give 48 m. The lower
  // bound kAcceptedDistance keeps the search windows from shrinking to nothing when the vehicle
  // stands or no speed is known.
  const int64_t travel = std::max<int64_t>(elapsed, 0) * metresPerSecond(speed);
  return static_cast<uint64_t>(std::max<int64_t>(travel, kAcceptedDistance));
}

int16_t NavigationRoute::headingAt(const GpsFixRecord& fix, const SnappedRoutePosition& best, int32_t index) {
  if (fix.speed == GpsFixRecord::kNoSpeed || fix.speed < kHeadingSpeed) {
    // lastSnapped_ is still the place of the previous fix here, as snapToRoute stores the new one
    // only after its searches.
    return lastSnapped_.heading() != SnappedRoutePosition::kNoHeading ? lastSnapped_.heading() : fix.course;
  }
  RoutePointInfo* record = best.pointInfo();
  if (record == nullptr || !record->ensureGeometry()) return fix.course;
  const geometry::VectorC& polyline = record->geometry;
  // The segment holding the nearest place, read from its first vertex; at
  // the last vertex the segment before it.
  uint32_t segment = index >= 0 ? static_cast<uint32_t>(index) : static_cast<uint32_t>(-int64_t{index} - 1);
  // A negative index stands for a place inside a segment: -1 is segment 0, -4 is segment 3. A
  // non-negative one is a vertex; of five vertices the last, 4, begins no segment and becomes 3.
  if (polyline.count() > 0 && segment == polyline.count() - 1) --segment;
  const int bearing = static_cast<int>(rtg::polylineBearing(polyline, segment, true, 0) * kDegreesPerRadian);
  // For a road bearing of 350, a course of 20 is 30 degrees off and the road's bearing is kept; a
  // course of 90 is 100 off and is returned instead.
  if (fix.course != GpsFixRecord::kNoCourse && angleBetween(bearing, fix.course) > kCourseTolerance) {
    return fix.course;
  }
  return static_cast<int16_t>(bearing);
}

}  // namespace navigation
