// The side branches of a stretch of route: the other roads a driver could
// take at its junctions, how much each matters for what is said, their
// angles, and the small checks on ramps, rejoining branches, carriageway
// crossings and roundabouts that the manoeuvre analysis asks.
//
// Everything runs on the GUI thread inside the manoeuvre analysis. Of the
// provider only successors, turnAllowed and edgeAttributes are used.
#ifndef AMBREL_ROUTING_JUNCTIONBRANCHES_H_
#define AMBREL_ROUTING_JUNCTIONBRANCHES_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/geometry/vector.h"
#include "routing/ManoeuvreRecord.h"
#include "routing/RouteLockSet.h"
#include "routing/RoutePointInfo.h"

namespace routing {
class ARouting;
}

namespace rtg {

class Route;

// A road leaving the route at the end of the item `from`.
struct BranchRecord {
  BranchRecord(const MapEdgeKey& fromItem, const MapEdgeKey& branchItem);

  MapEdgeKey from;
  // The branch's own record (length and time 0xFFFFFFFF), filled on demand;
  // it receives the branch's direction word.
  RoutePointInfo own;
  // The junction angle from the from-item; 0xFFFF until measured.
  uint16_t angle = 0xFFFF;
  // Relevance: the smaller, the more the branch matters; below 14 it is
  // relevant, and the smallest int32 (a more important road) always is.
  int32_t score = std::numeric_limits<int32_t>::min();
};
using BranchList = std::vector<BranchRecord>;

// The relevance limit: a branch scoring below it is relevant.
constexpr int32_t kRelevantBelow = 14;

// The record's attribute word, asked of `provider` once (flag 1); 0 when
// the provider cannot give it.
uint32_t attributesOf(routing::ARouting& provider, RoutePointInfo& record);
// The polyline the record is measured on (RoutePointInfo::measuredGeometry);
// empty when it cannot be loaded.
const geometry::Vector& polylineOf(RoutePointInfo& record);
// Whether the polyline can be measured: loaded, with at least two points.
bool isMeasurable(RoutePointInfo& record);

// Collects into `all` every road that leaves the route between the items
// `first` and `last` (each edge once, in the order met), gives the branches
// and `first`'s record their direction words (with `separate`, kept apart),
// scores every branch against the route's direction and class, and copies
// those scoring below 14 into `relevant`. The record of `first` keeps the
// manoeuvre it had (or stays without one). False when a polyline that the
// directions need could not be measured (the lists are filled all the same).
bool collectBranches(routing::ARouting& provider, Route& route, ItemPlace first, ItemPlace last, BranchList& all,
                     BranchList& relevant, bool separate);

// The route's junction angle from `incoming` into `next`, and every relevant
// branch's angle from its from-item. False when a polyline needed could not
// be measured.
bool branchAngles(RoutePointInfo& incoming, RoutePointInfo& next, uint16_t& routeAngle, BranchList& relevant);

// The route's direction word past one relevant branch (route angle `a`,
// branch angle `c`): kind 2 with the word, or kind 0 when undecided.
ManoeuvreRecord singleBranchDirection(uint16_t a, uint16_t c);
// The same past two relevant branches at `b1` and `b2`: decided only at a
// plain crossing (one angle near straight on, the other two opposite).
ManoeuvreRecord twoBranchDirection(uint16_t a, uint16_t b1, uint16_t b2);
// True when the route goes on within 45 degrees of straight while every
// relevant branch lies at least 60 degrees off straight.
bool isStraightPastBranches(uint16_t routeAngle, const BranchList& relevant);

// Whether `link` is a ramp between the main road (attribute word `mainWord`)
// and the other road (`otherWord`): the two are one-way roads without the
// link bit, the link road is a one-way link with navigation flag 1, the main
// road is important enough (class 1 or less in town, 3 or less outside) and
// the link road is no more important than either.
bool isRampOf(routing::ARouting& provider, uint32_t mainWord, uint32_t otherWord, RoutePointInfo& link);

// Whether the one branch leaving at the end of `e` (at `place`) is a road
// that comes back onto the route: the turn into it is allowed, and past
// `next` the route runs through items of single successors to a fork of two
// of which one is that branch.
bool branchRejoinsRoute(routing::ARouting& provider, Route& route, ItemPlace place, RoutePointInfo& e,
                        RoutePointInfo& next, const BranchList& all);

// Looks between `first` and `last` for the route crossing a dual
// carriageway: one-way branches at two consecutive items, the first of them
// not enterable, that continue into each other. True with `found` set to the
// first of the two items.
bool findCarriagewayCrossing(routing::ARouting& provider, Route& route, ItemPlace first, ItemPlace last,
                             const BranchList& all, ItemPlace& found);

// The sense of a roundabout entered from `before` onto `ring`: anticlockwise
// unless the other ring edge at the entry lies more to the right than
// `ring`; anticlockwise too when there is no other ring edge. Empty when a
// polyline needed could not be measured.
std::optional<bool> roundaboutIsAnticlockwise(routing::ARouting& provider, RoutePointInfo& before,
                                              RoutePointInfo& ring);

// The polyline arriving at a roundabout, the route's item at `place` being
// the one before the ring: its own, or its predecessor's when the road
// splits just before the roundabout into two one-way pieces that both reach
// the ring.
geometry::Vector roundaboutEntryPolyline(routing::ARouting& provider, Route& route, ItemPlace place);
// The polyline leaving a roundabout, the route's item at `place` being the
// exit: its own, or the next item's when the exit splits into two branches
// that meet again.
geometry::Vector roundaboutExitPolyline(routing::ARouting& provider, Route& route, ItemPlace place);

}  // namespace rtg

#endif  // AMBREL_ROUTING_JUNCTIONBRANCHES_H_
