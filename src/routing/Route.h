// rtg::Route: the result of one route computation. It holds its own copies
// of the routing points it was computed through (stored in the
// routing-point profile's tube under the set name pointSetName()), its
// legs of route items, totals computed once, a cache of per-item records
// filled on demand, and the highlight that draws it on the map.
//
// A place on a route is a leg index and an item index inside that leg.
// The routing core creates a route, appends its legs and keeps it in its
// table under the route's id; ids come from a program-wide counter that
// starts at 1 and skips 0. GUI thread only.
#ifndef AMBREL_ROUTING_ROUTE_H_
#define AMBREL_ROUTING_ROUTE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "routing/ARtgCore.h"
#include "routing/ManoeuvreRecord.h"
#include "routing/RoutePointCache.h"
#include "routing_core/ARouting.h"

namespace geometry {
class Vector;
}

namespace kanagom {
class tube;
class usrObject;
class usrObjectLoose;
}

class UserEntityLineProfile;

namespace rtg {

class Route;
class RoutePosition;

// One leg: the items between two consecutive routing points.
class Leg {
 public:
  // The leg owns `items` (null: none); totals are computed on first use.
  Leg(Route& route, uint32_t index, std::unique_ptr<std::vector<RouteItem>> items);
  // Removes the connector lines (through the route line profile); failures
  // are logged.
  ~Leg();
  Leg(const Leg&) = delete;
  Leg& operator=(const Leg&) = delete;

  uint32_t index() const { return index_; }
  const std::vector<RouteItem>& items() const { return *items_; }
  // The number of items; the last item's index is itemCount() - 1, which
  // wraps to 0xFFFFFFFF for a leg without items.
  uint32_t itemCount() const { return static_cast<uint32_t>(items_->size()); }

  // Metres of all items, computed once; a sum of 0 counts as 1.
  uint32_t length();
  // Milliseconds of all items divided by 1000, computed once; 0 counts as 1.
  uint32_t durationSeconds();
  // The position at the end of the last item.
  RoutePosition endPosition() const;
  // The route's routing point that ends the leg.
  const kanagom::usrObject& endRoutingPoint() const;

  // The id of the connector line drawing item 0, made on first request
  // from the routing point the leg starts at; 0 when it cannot be made
  // (no route line profile, no such routing point).
  uint32_t startConnector(kanagom::tube& tube);
  // The same for the last item and the routing point that ends the leg; a
  // leg of one item has none (0).
  uint32_t endConnector(kanagom::tube& tube);
  // Stores a new connector line in `tube`: a user object of the route line
  // profile in the line model of the point's "nearest_edge_line_model_id",
  // "status" 1, "coordinates" the polyline of item `item`'s record. Answers
  // its "_id", 0 when it cannot be made.
  uint32_t createConnectorLine(Route& route, const kanagom::usrObject& point, uint32_t item,
                               kanagom::tube& tube);

 private:
  Route& route_;
  uint32_t index_;
  std::unique_ptr<std::vector<RouteItem>> items_;
  uint32_t length_ = 0;
  uint32_t duration_ = 0;
  uint32_t startConnector_ = 0;
  uint32_t endConnector_ = 0;
};

// One manoeuvre ahead, as distanceToManeuver sums it up: the metres and
// whole seconds from the start to the end of the manoeuvre's item, the
// manoeuvre, and the texts of the item after it.
struct ManeuverSummary {
  uint32_t distance = 0;
  uint32_t time = 0;
  ManoeuvreRecord maneuver;
  EdgeTexts texts;
};

class Route {
 public:
  // Takes the next id, makes the point cache (capacity 10, then
  // `capacity`; 0xFFFFFFFF keeps every record) and stores a copy of each
  // routing point in the core's routing-point tube: "name", "description",
  // "unsnapped_coordinate" and "type" copied, "rtg_points_set_name" set to
  // pointSetName(), and a "home" type made "departure" for the first
  // point and "destination" for any other. No legs.
  Route(ARtgCore& core, const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
        uint32_t capacity);
  // Removes the highlight, leaves the core's table (when still there) and
  // deletes the point copies from the tube; failures are logged.
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  uint32_t id() const { return id_; }
  // "__copy_for_route_" and the id.
  std::u16string pointSetName() const;
  ARtgCore& core() const { return core_; }
  const std::vector<kanagom::usrObject>& routingPoints() const { return points_; }
  int32_t routeType() const { return routeType_; }
  int32_t vehicle() const { return vehicle_; }

  uint32_t legCount() const { return static_cast<uint32_t>(legs_.size()); }
  // Throws std::out_of_range for an index not below legCount().
  Leg& leg(uint32_t index) const { return *legs_.at(index); }
  void appendLeg(std::unique_ptr<Leg> leg);
  // Throws std::out_of_range unless both indexes are valid.
  const RouteItem& item(uint32_t leg, uint32_t item) const { return legs_.at(leg)->items().at(item); }

  // The place of the route's last item.
  bool isLastPoint(uint32_t leg, uint32_t item) const;
  // The next item; after a leg's last item item 0 of the next leg. False,
  // both unchanged, after the route's last item.
  bool nextPoint(uint32_t& leg, uint32_t& item) const;
  // The previous item; before item 0 the previous leg's last item
  // (0xFFFFFFFF for a leg without items). False, unchanged, at leg 0 item 0.
  bool previousPoint(uint32_t& leg, uint32_t& item) const;
  // Moves the position to the next item keeping its offset; its cached
  // remaining values become unset. False, unchanged, at the route's end.
  bool stepForward(RoutePosition& position) const;
  // Sums of the legs' lengths and durations, computed once (ask only when
  // every leg is there).
  uint32_t totalLength();
  uint32_t totalSeconds();

  // The item's record, made (empty, evictable) on a miss; null for an index
  // out of range. It stays valid until a later insertion evicts it, so a
  // caller keeping it across other calls locks it first.
  RoutePointInfo* pointInfo(uint32_t leg, uint32_t item);
  // Caches a copy of `record`; an item already cached keeps its record and
  // flag.
  void storePoint(uint32_t leg, uint32_t item, const RoutePointInfo& record, bool locked);
  // False when the item is not cached.
  bool lockPoint(uint32_t leg, uint32_t item, bool locked);
  // False as well for an item that is not cached.
  bool isPointLocked(uint32_t leg, uint32_t item) const;

  // Moves to the first item from the given one whose manoeuvre weight is
  // at least `minimumWeight`; false when the route ends first.
  bool seekManeuver(uint32_t& leg, uint32_t& item, int32_t minimumWeight);
  // Up to `maximumCount` summaries of the manoeuvres of weight at least
  // `minimumWeight` ahead (the first item is always examined). The indexes
  // end on the item after the last manoeuvre summarised, or one past the
  // route's last item.
  std::vector<ManeuverSummary> distanceToManeuver(uint32_t& leg, uint32_t& item, uint32_t maximumCount,
                                                  int32_t minimumWeight);

  // Draws the route as one highlight group of the core's highlights layer
  // (each leg's inner items as one entry). True at once when drawn
  // already; false without a layer, when the group cannot be opened, or
  // after an exception, which is logged and whose partial group is removed.
  bool drawHighlight(const std::u16string& groupName, const std::u16string& highlightName,
                     const std::u16string& colourText, bool groupFlag);
  // Deletes the highlight group; true when there is none, otherwise
  // whether exactly one object went. False without a layer or after an
  // exception (logged).
  bool removeHighlight();
  bool hasHighlight() const { return highlightId_ != 0; }
  // The highlight group's id; 0 when none is drawn.
  uint32_t highlightId() const { return highlightId_; }

  // The style of a connector line in line model `model` of the roads'
  // category, as `profile` reads it from the map (syncModelParams). While
  // drawHighlight runs, each model's style is read once and copied for the
  // connectors after the first: the roads' category does not change while
  // the connectors are made (only their own categories are made) and no
  // frame is drawn under the group's redraw block, so a second read would
  // find what the first did.
  kanagom::usrObjectLoose connectorStyle(UserEntityLineProfile& profile, uint32_t model);

 private:
  void copyPoints(const std::vector<kanagom::usrObject>& points);
  // Adds the connector line's map elements to the highlight group as an
  // entry with an empty name.
  void addConnectorEntry(kanagom::AHighlightsProfile& layer, kanagom::tube& tube, uint32_t connector);
  void deleteCopies();

  ARtgCore& core_;
  uint32_t id_;
  std::vector<kanagom::usrObject> points_;
  int32_t routeType_;
  int32_t vehicle_;
  std::vector<std::unique_ptr<Leg>> legs_;
  uint32_t totalLength_ = 0;
  uint32_t totalSeconds_ = 0;
  RoutePointCache cache_;
  uint32_t highlightId_ = 0;
  // The connector styles read while drawHighlight runs; null otherwise.
  std::map<uint32_t, kanagom::usrObjectLoose>* connectorStyles_ = nullptr;
};

}  // namespace rtg

#endif  // AMBREL_ROUTING_ROUTE_H_
