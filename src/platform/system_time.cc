/*
 * Either queues a requested time or sets the realtime clock to it, as a flag kept under one mutex
 * decides.
 */
#include "platform/system_time.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/log_line.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

std::mutex requestsMutex;
bool recording = false;
std::vector<CalendarTime> requests;

}  // namespace

bool setSystemTimeUtc(const CalendarTime& time) {
  {
    // Test and push share one lock; it is released before the clock is set.
    std::lock_guard<std::mutex> lock(requestsMutex);
    if (recording) {
      requests.push_back(time);
      return true;
    }
  }
  std::tm broken = brokenDownTime(time);
  const timespec value{::timegm(&broken), 0};
  if (::clock_settime(CLOCK_REALTIME, &value) == 0) return true;
  // Saved first, because building the message may change errno.
  const int error = errno;
  warnOnStandardError(utf8ToUtf16("The system clock cannot be set: " + std::string(std::strerror(error))));
  return false;
}

void recordSystemTimeRequests() {
  std::lock_guard<std::mutex> lock(requestsMutex);
  recording = true;
}

std::vector<CalendarTime> recordedSystemTimeRequests() {
  std::lock_guard<std::mutex> lock(requestsMutex);
  return requests;
}

}  // namespace platform
