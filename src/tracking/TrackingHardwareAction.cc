/*
 * Builds an action from a copy of its definition plus one request's values, and hands out request
 * ids.
 */
#include "tracking/TrackingHardwareAction.h"

#include "foundation/synchronization/mutex.h"

namespace thd {

TrackingHardwareAction::TrackingHardwareAction(const TrackingHardwareActionDefinition& definition,
                                               uint32_t requestId, uint32_t time, uint32_t date)
    : TrackingHardwareActionDefinition(definition), requestId(requestId), time(time), date(date) {}

std::unique_ptr<TrackingHardwareActionDefinition> TrackingHardwareAction::clone() const {
  // Copies the request's values too, although the return type names only the definition.
  return std::make_unique<TrackingHardwareAction>(*this);
}

uint32_t nextRequestId() {
  static synchronization::Mutex lock;
  static uint32_t next = 1;
  synchronization::MutexHold hold(lock);
  // Ids start at 1 and wrap to 0 after 4294967295; the lock keeps two threads from getting the
  // same one.
  return next++;
}

}  // namespace thd
