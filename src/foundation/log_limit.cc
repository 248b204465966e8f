/*
 * Rations log lines per kind: admit counts each line as written or left out, and endMinute reports
 * and clears the counts; a zero `written` means no minute is running.
 */
#include "foundation/log_limit.h"

#include "foundation/logger.h"
#include "platform/clock.h"

bool LogLimit::admit(std::string_view kind) {
  const uint32_t now = platform::tickCount();
  Kind* found = nullptr;
  for (Kind& known : kinds_) {
    if (known.name == kind) found = &known;
  }
  if (found == nullptr) {
    kinds_.push_back(Kind{std::string(kind)});
    found = &kinds_.back();
  }
  // Before the limit test, so that a full kind whose minute has passed is admitted again.
  endMinute(*found, now);
  if (found->written == 0) found->since = now;
  if (found->written == kLinesPerMinute) {
    ++found->leftOut;
    return false;
  }
  ++found->written;
  return true;
}

void LogLimit::endMinutes() {
  const uint32_t now = platform::tickCount();
  for (Kind& kind : kinds_) endMinute(kind, now);
}

void LogLimit::endMinute(Kind& kind, uint32_t now) {
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
  if (kind.written == 0 || now - kind.since < kMinute) return;
  if (kind.leftOut > 0) {
    logWarning(Logger::instance(), false, u"%d more lines left out in the last minute: %hs", kind.leftOut,
               kind.name.c_str());
  }
  kind.written = 0;
  kind.leftOut = 0;
}
