// The program's log lines:
//   "<TAG> yyyy/mm/dd hh:mm:ss <text>\n"
// with the tag "ERR", "WRN" or "DMP" and the local date and time. The
// foundation's logger writes them; the platform layer writes its own
// warnings the same way to standard error, where the log goes before it is
// opened.
#ifndef AMBREL_PLATFORM_LOG_LINE_H_
#define AMBREL_PLATFORM_LOG_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

// Texts are cut at this many UTF-16 units, and "..." added.
constexpr size_t kLogTextLimit = 1024;

// Appends the finished UTF-8 line for `tag`, `time` and the formatted `text`
// to `out`: the text cut at kLogTextLimit units plus "...", then a line feed
// unless it ends in one.
void formatLogLine(const char* tag, const CalendarTime& time, std::u16string_view text, std::string& out);

// Writes a "WRN" line of `text` to standard error.
void warnOnStandardError(std::u16string_view text);

}  // namespace platform

#endif  // AMBREL_PLATFORM_LOG_LINE_H_
