// rtg::RoutePosition: a place on a route (leg, item, metres from the item's
// start in travel direction) with the distances and times that remain to
// the end of its leg and of its route, computed on first request and
// cached. Every operation that yields a new place yields it with the cache
// unset. Two positions compared or measured must lie on one route.
#ifndef AMBREL_ROUTING_ROUTEPOSITION_H_
#define AMBREL_ROUTING_ROUTEPOSITION_H_

#include <cstdint>

struct RouteItem;
struct RoutePointInfo;

namespace rtg {

class Route;

class RoutePosition {
 public:
  static constexpr uint32_t kUnset = 0xFFFFFFFF;

  // No position.
  RoutePosition() = default;
  RoutePosition(Route* route, uint32_t leg, uint32_t item, uint32_t offset)
      : route_(route), leg_(leg), item_(item), offset_(offset) {}
  virtual ~RoutePosition() = default;
  RoutePosition(const RoutePosition&) = default;
  RoutePosition& operator=(const RoutePosition&) = default;

  // No route, place 0, cache unset.
  virtual void reset();
  // The position has a route.
  virtual bool isValid() const { return route_ != nullptr; }

  Route* route() const { return route_; }
  uint32_t leg() const { return leg_; }
  uint32_t item() const { return item_; }
  uint32_t offset() const { return offset_; }

  bool isFirstOfLeg() const { return item_ == 0; }
  // The item is the leg's last (0xFFFFFFFF for a leg without items).
  bool isLastOfLeg() const;
  bool isLastOfRoute() const;
  // The route's record of the item; null without a route.
  RoutePointInfo* pointInfo() const;

  // Metres along the route from `other` to this position: negative when
  // this one comes first.
  int32_t distanceTo(const RoutePosition& other) const;
  // The place `metres` further on, at most the end of the route.
  RoutePosition advancedBy(uint32_t metres) const;
  // The place `metres` back, at least the start of the route.
  RoutePosition retreatedBy(uint32_t metres) const;

  // Metres to the end of the leg and of the route, and whole seconds to the
  // end of the route. A position without a route is reset and answers
  // 0xFFFFFFFF (seconds: 4294967).
  uint32_t remainingLegDistance();
  uint32_t remainingRouteDistance();
  uint32_t remainingRouteSeconds();

  // Not after `other`, comparing leg, item and offset.
  bool isBeforeOrEqual(const RoutePosition& other) const;
  // Strictly beyond `other`; equal positions answer false.
  bool isAfter(const RoutePosition& other) const { return compare(other) > 0; }
  // Become advancedBy / retreatedBy `metres` (cache unset) and answer a
  // copy of the new place.
  RoutePosition assignNext(uint32_t metres);
  RoutePosition assignPrevious(uint32_t metres);
  friend bool operator==(const RoutePosition& a, const RoutePosition& b) { return a.compare(b) == 0; }
  friend bool operator<(const RoutePosition& a, const RoutePosition& b) { return a.compare(b) < 0; }

  // Whether the remaining values are cached (for the leg, for the route).
  bool hasLegCache() const { return remainingLegDistance_ != kUnset; }
  bool hasRouteCache() const { return remainingRouteDistance_ != kUnset; }

 protected:
  // Changes the place only; the cache stays as it is.
  void setPlace(Route* route, uint32_t leg, uint32_t item, uint32_t offset);
  void unsetCache();
  // The metres and milliseconds from `offset` to the end of `item`. An
  // item of length 0 can only be at offset 0, so it keeps its whole time;
  // an offset beyond the end leaves nothing.
  static void restOfItem(const RouteItem& item, uint32_t offset, uint64_t& metres, uint64_t& milliseconds);

 private:
  friend class Route;

  // -1, 0 or 1 by (leg, item, offset).
  int compare(const RoutePosition& other) const;
  void computeLegRemainder();
  void computeRouteRemainder();

  Route* route_ = nullptr;
  uint32_t leg_ = 0;
  uint32_t item_ = 0;
  uint32_t offset_ = 0;
  uint32_t remainingLegDistance_ = kUnset;
  uint32_t remainingLegTime_ = kUnset;
  uint32_t remainingRouteDistance_ = kUnset;
  uint32_t remainingRouteTime_ = kUnset;
};

}  // namespace rtg

#endif  // AMBREL_ROUTING_ROUTEPOSITION_H_
