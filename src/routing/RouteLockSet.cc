/*
 * Locks route records on request and remembers which ones to unlock.
 */
#include "routing/RouteLockSet.h"

#include "routing/Route.h"

namespace rtg {

void LockSet::unlockAll() {
  for (auto it = places_.rbegin(); it != places_.rend(); ++it) route_.lockPoint(it->leg, it->item, false);
  places_.clear();
}

RoutePointInfo* pointRecordLocked(Route& route, uint32_t leg, uint32_t item, LockSet* locks) {
  RoutePointInfo* record = route.pointInfo(leg, item);
  // A record locked beforehand stays out of the set, so unlockAll leaves that earlier lock in
  // place.
  if (record != nullptr && locks != nullptr && !route.isPointLocked(leg, item)) {
    route.lockPoint(leg, item, true);
    locks->add(leg, item);
  }
  return record;
}

}  // namespace rtg
