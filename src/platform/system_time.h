// Setting the machine's clock. Tests never touch it: while requests are
// only recorded (the test driver asks for that when it starts), each
// request is kept for the driver's dump instead.
#ifndef AMBREL_PLATFORM_SYSTEM_TIME_H_
#define AMBREL_PLATFORM_SYSTEM_TIME_H_

#include <vector>

#include "platform/clock.h"

namespace platform {

// Sets the system clock to `time` (UTC, milliseconds and day of week
// ignored). A failure (EPERM too) is logged as a warning and answered
// false; a recorded request answers true.
bool setSystemTimeUtc(const CalendarTime& time);

// From now on requests are recorded, not carried out.
void recordSystemTimeRequests();
// The recorded requests, oldest first.
std::vector<CalendarTime> recordedSystemTimeRequests();

}  // namespace platform

#endif  // AMBREL_PLATFORM_SYSTEM_TIME_H_
