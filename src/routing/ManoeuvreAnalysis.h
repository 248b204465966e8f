// The manoeuvre of every route item, decided on demand from the shape of
// the roads at each junction, function classes, one-way rules, ramps,
// roundabouts, the map's navigation data and the country's traffic side.
//
// One request walks a stretch of items and gives every item it passes its
// manoeuvre, so later requests for them are answered from the records. The
// records in use are locked in the route's cache for the duration of one
// request. GUI thread only.
#ifndef AMBREL_ROUTING_MANOEUVREANALYSIS_H_
#define AMBREL_ROUTING_MANOEUVREANALYSIS_H_

#include <cstdint>

#include "routing/ManoeuvreRecord.h"
#include "routing/RouteLockSet.h"

struct RoutePointInfo;

namespace routing {
class ARouting;
}

namespace rtg {

class Route;

// The manoeuvre at the end of the route's item (leg, item): what
// computeManeuverCore answers, with every record it locked unlocked again
// whatever the result (the requested record is unlocked last).
bool computeManeuver(routing::ARouting& provider, Route& route, uint32_t leg, uint32_t item, ManoeuvreRecord& out);

// True, with `out` set and stored in the item's record, once the item's
// manoeuvre is known. False, `out` untouched, when the route ran out while
// looking for an item without a manoeuvre. Records it uses are locked
// through `locks`.
bool computeManeuverCore(routing::ARouting& provider, Route& route, uint32_t leg, uint32_t item,
                         ManoeuvreRecord& out, LockSet& locks);

// Whether the country of the record's map data set drives on the left
// (its level-2 atlas sheet is "britain_ta", "ireland_ta" or "cyprus_tr").
// False when the route's core knows no atlas.
bool isLeftHandTrafficMap(const Route& route, const RoutePointInfo& record);

// The data vendor id of the atlas sheet of the record's map data set; 0
// when there is none or the core knows no atlas.
uint8_t dataVendorId(const Route& route, const RoutePointInfo& record);

}  // namespace rtg

#endif  // AMBREL_ROUTING_MANOEUVREANALYSIS_H_
