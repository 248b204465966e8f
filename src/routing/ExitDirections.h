// Direction words for all exits of a junction, kept apart where the junction
// would otherwise give two exits the same word.
#ifndef AMBREL_ROUTING_EXITDIRECTIONS_H_
#define AMBREL_ROUTING_EXITDIRECTIONS_H_

#include <vector>

#include "foundation/geometry/polyline.h"
#include "routing_core/MapEdgeKey.h"

struct RoutePointInfo;

namespace routing {
class ARouting;
}

namespace rtg {

// A side road leaving the junction: the route item it leaves from, its own
// item and its polyline in the direction away from the junction (a view;
// the points stay with the caller).
struct ExitBranch {
  MapEdgeKey from;
  MapEdgeKey item;
  geometry::VectorC polyline;
};

// The direction word (1..7) of every exit: one per branch in the given order,
// then the route's own outgoing road last (the word of the incoming road's
// turn). `incoming` ends at the junction, `outgoing` and the branches start
// there. Of the provider only turnAllowed (branch from-item to branch item)
// is asked. With `separate`, exits of equal angle are pulled one degree
// apart towards the side found, three exits of one sector spread over three
// sectors, and conflicting permitted exits move to free neighbouring words
// as their deviations from the sector centre suggest; exits that may not be
// entered are never moved in that last step. GUI thread only.
std::vector<int> assignExitDirections(routing::ARouting& provider, const geometry::VectorC& incoming,
                                      const geometry::VectorC& outgoing, const std::vector<ExitBranch>& branches,
                                      bool separate);

struct BranchRecord;

// The same over route point records: loads the polylines of `incoming`,
// `outgoing` and every branch's own record, and gives `incoming` (the
// route's word) and every branch record a turn {2, word, 0, 0}, marking
// them as having a manoeuvre. False, with the words given all the same,
// when one of the polylines has fewer than two points (a word measured on
// it means nothing).
bool assignExitDirections(routing::ARouting& provider, RoutePointInfo& incoming, RoutePointInfo& outgoing,
                          std::vector<BranchRecord>& branches, bool separate);

}  // namespace rtg

#endif  // AMBREL_ROUTING_EXITDIRECTIONS_H_
