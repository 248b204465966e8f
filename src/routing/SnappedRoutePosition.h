// navigation::SnappedRoutePosition: the place on the route to which a GPS
// fix was snapped. Beside the route position it keeps the snapped point, how
// far the fix lay from it, the heading there, and, computed on demand for a
// manoeuvre weight threshold, the distance, time and position of the next
// manoeuvre of at least that weight.
#ifndef AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_
#define AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_

#include <cstdint>

#include "foundation/tm_point.h"
#include "routing/RoutePosition.h"

struct RouteItem;

namespace geometry {
class VectorC;
}

namespace navigation {

class SnappedRoutePosition : public rtg::RoutePosition {
 public:
  static constexpr int16_t kNoHeading = 0x7FFF;

  // An empty position: no route, no point, no snap distance (-1).
  SnappedRoutePosition() = default;
  // A place without point, snap distance or heading.
  using rtg::RoutePosition::RoutePosition;
  SnappedRoutePosition(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset, TmPoint<int> point,
                       int32_t snapDistance, int16_t heading);
  static SnappedRoutePosition fromRoutePosition(const rtg::RoutePosition& position, TmPoint<int> point,
                                                int32_t snapDistance, int16_t heading);

  // The route position reset; point, snap distance, heading and the
  // manoeuvre values unset.
  void reset() override;

  // Sets route, leg, item and offset and nothing else: whoever moves the
  // position this way unsets the cached remaining values itself.
  void setPosition(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset) {
    setPlace(route, leg, item, offset);
  }
  // Moves to the place and stores point, snap distance and heading; the
  // cached remaining values and manoeuvre values are computed again.
  void set(rtg::Route* route, uint32_t leg, uint32_t item, uint32_t offset, TmPoint<int> point,
           int32_t snapDistance, int16_t heading);
  // Assigns every field of `other`.
  void copy(const SnappedRoutePosition& other) { *this = other; }

  // The route item at the place; the position must have a route
  // (nolt::exception otherwise) and a valid place (std::out_of_range, from
  // Route::item, otherwise).
  const RouteItem& routeItem() const;

  // Sets the offset from the snapped point on the item's `polyline`, whose
  // nearest vertex is `index` (>= 0) or which it lies inside the segment
  // from vertex -index - 1 to vertex -index: the item's length shared in
  // the ratio of the polyline lengths before and after the point (0 when
  // both are 0).
  void polylineDistance(const geometry::VectorC& polyline, int32_t index);

  // Computes the distance, time and position of the next manoeuvre whose
  // weight reaches `threshold` (signed), walking from this item to the end
  // of the first such item or of the route; with `lock` every record
  // visited is locked in the route's point cache. Nothing happens while
  // the values are cached for the threshold; a position without route is
  // reset.
  void refresh(int32_t threshold, bool lock);
  // Refreshed without locking: metres, whole seconds (truncated) and the
  // position at the end of the manoeuvre's item.
  uint32_t metresToManoeuvre(int32_t threshold);
  uint32_t secondsToManoeuvre(int32_t threshold);
  rtg::RoutePosition routePosition(int32_t threshold);

  // This position moved `metres` on (at most to the route's end) with the
  // same point, snap distance and heading; its cached values unset.
  SnappedRoutePosition advancedBy(uint32_t metres) const;

  TmPoint<int> point() const { return point_; }
  bool hasPoint() const { return !(point_ == kMissingPoint); }
  // Metres from the fix to the point; -1 when unset.
  int32_t snapDistance() const { return snapDistance_; }
  // Whole degrees clockwise from north; kNoHeading when unknown.
  int16_t heading() const { return heading_; }
  void setHeading(int16_t heading) { heading_ = heading; }
  // The threshold the manoeuvre values hold; -1 when not computed.
  int32_t cachedThreshold() const { return cachedThreshold_; }

 private:
  void unsetManoeuvre();

  TmPoint<int> point_ = kMissingPoint;
  int32_t snapDistance_ = -1;
  int16_t heading_ = kNoHeading;
  uint32_t manoeuvreDistance_ = kUnset;
  uint32_t manoeuvreTime_ = kUnset;
  rtg::RoutePosition manoeuvrePosition_;
  int32_t cachedThreshold_ = -1;
};

}  // namespace navigation

#endif  // AMBREL_ROUTING_SNAPPEDROUTEPOSITION_H_
