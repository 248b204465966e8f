// The messages a source's reader thread and tuner post to the source's
// hidden window. A group or fix travels as a heap copy owned by the
// receiving window procedure; a post that fails frees it at once, so no
// payload is ever lost.
#ifndef AMBREL_GPS_SOURCE_MESSAGES_H_
#define AMBREL_GPS_SOURCE_MESSAGES_H_

#include <cstdint>

#include "gps/RdsGroup.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/window.h"

namespace gpstmc {

constexpr uint32_t kWmRdsGroup = platform::kWmUser + 1;  // lParam: RdsGroup*
constexpr uint32_t kWmGpsFix = platform::kWmUser + 2;    // lParam: GpsFixRecord*
constexpr uint32_t kWmGpsTimeout = platform::kWmUser + 4;
constexpr uint32_t kWmCantConnect = platform::kWmUser + 5;

// Post a heap copy; false (the copy freed) when the window is gone.
bool postRdsGroup(platform::WindowHandle window, const RdsGroup& group);
bool postGpsFix(platform::WindowHandle window, const GpsFixRecord& fix);

// Take the payload of a message posted by the calls above.
RdsGroup takeRdsGroup(intptr_t lParam);
GpsFixRecord takeGpsFix(intptr_t lParam);

// Frees the payloads of `window`'s messages still queued on the calling
// thread, and drops the messages.
void discardQueuedPayloads(platform::WindowHandle window);

}  // namespace gpstmc

#endif  // AMBREL_GPS_SOURCE_MESSAGES_H_
