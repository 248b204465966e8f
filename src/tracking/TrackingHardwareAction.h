// One run of an action: a copy of its definition with the request id, the
// moment it refers to and what it produced. A new action is made per run;
// a routine that needs a changed copy clones it.
#ifndef AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_H_
#define AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_H_

#include <cstdint>
#include <memory>

#include "tracking/TrackingHardwareActionDefinition.h"

namespace thd {

class TrackingHardwareAction : public TrackingHardwareActionDefinition {
 public:
  // `time` and `date` are packed as in the GPS fix record:
  // hour << 16 | minute << 8 | second and year << 16 | month << 8 | day;
  // 0 when the action refers to no moment.
  TrackingHardwareAction(const TrackingHardwareActionDefinition& definition, uint32_t requestId, uint32_t time = 0,
                         uint32_t date = 0);

  // A TrackingHardwareAction with the definition and every field copied.
  std::unique_ptr<TrackingHardwareActionDefinition> clone() const override;

  uint32_t requestId;
  uint32_t time;
  uint32_t date;
  int64_t result = 0;
};

// A new request id: 1, 2, 3 ... for the whole process; safe from any
// thread.
uint32_t nextRequestId();

}  // namespace thd

#endif  // AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_H_
