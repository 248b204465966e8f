// The local clock as the screens show it: the system's offset from UTC and
// time and date texts in the form the environment's LC_TIME asks for (the
// process locale stays as it is, so numbers keep their decimal point).
#ifndef AMBREL_PLATFORM_LOCAL_TIME_H_
#define AMBREL_PLATFORM_LOCAL_TIME_H_

#include <string>

#include "platform/clock.h"

namespace platform {

// Minutes to add to UTC for the local time now, daylight time included
// (positive east of Greenwich: 330 for UTC+5:30).
int utcOffsetMinutes();
// "%X" with seconds, "%H:%M" without; at most 15 characters. Empty when
// the calendar fields cannot be formatted.
std::u16string localeTimeText(const CalendarTime& time, bool withSeconds);
// The short date "%x"; at most 15 characters.
std::u16string localeDateText(const CalendarTime& time);

}  // namespace platform

#endif  // AMBREL_PLATFORM_LOCAL_TIME_H_
