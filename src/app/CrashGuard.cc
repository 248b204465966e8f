/*
 * Turns a fatal signal into one timestamped log line and then lets the signal end the process.
 * Installation prepares what the handler reads later, the UTC offset and the logger, so the
 * handler itself can manage with arithmetic, a stack buffer and direct writes.
 */
#include "app/CrashGuard.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "foundation/logger.h"
#include "platform/signal_stack.h"

namespace korvane {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr char kMessage[] = "__except-ion handling (hard crash)\n";

// Read once at installation, because localtime_r is not safe to call in a signal handler; a later
// clock change does not alter it.
long g_utcOffsetSeconds = 0;
Logger* g_logger = nullptr;

// Writes `value` as `digits` decimal digits, zero-padded.
char* putNumber(char* out, int64_t value, int digits) {
  // Filled from the right, so 7 in two digits gives "07"; digits that do not fit are dropped.
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + digits;
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  // Counts from 1 March of year 0, which puts the leap day at the end of the shifted year. Day 0
  // becomes 719468: era 4, year 369 of it, day 306, shifted month 10, hence 1 January 1970.
  days += 719468;
  // Division truncates towards zero, so negative counts are lowered first to round down.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // One write may take just part of the data, so the loop goes on from there; a result of 0 or
    // less gives up.
    ssize_t written = write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void onFault(int signalNumber) {
  int fd = g_logger != nullptr ? g_logger->descriptor() : -1;
  {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t seconds = static_cast<int64_t>(now.tv_sec) + g_utcOffsetSeconds;
    // Rounds down before 1970 too: second -1 is day -1, second 86399, that is 23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t secondOfDay = seconds - days * 86400;
    int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    // The prefix and timestamp take 24 characters and kMessage 35, so 59 are used; kMessage may
    // not grow past 72.
    char line[96];
    char* out = line;
    for (char c : {'E', 'R', 'R', ' '}) *out++ = c;
    out = putNumber(out, year, 4);
    *out++ = '/';
    out = putNumber(out, month, 2);
    *out++ = '/';
    out = putNumber(out, day, 2);
    *out++ = ' ';
    out = putNumber(out, secondOfDay / 3600, 2);
    *out++ = ':';
    out = putNumber(out, secondOfDay / 60 % 60, 2);
    *out++ = ':';
    out = putNumber(out, secondOfDay % 60, 2);
    *out++ = ' ';
    for (const char* c = kMessage; *c != '\0'; ++c) *out++ = *c;
    size_t size = static_cast<size_t>(out - line);
    if (fd >= 0) writeAll(fd, line, size);
    // Standard error hears it too, unless that is where the log goes.
    if (fd != STDERR_FILENO) writeAll(STDERR_FILENO, line, size);
  }
  // Ends the process as the fault would have without the guard.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  // The default action must be back in place by now, or this would enter the handler again.
  // SA_NODEFER keeps the signal unblocked here, so it takes effect at once.
  raise(signalNumber);
}

}  // namespace

void installCrashGuard() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  g_utcOffsetSeconds = local.tm_gmtoff;
  g_logger = &Logger::instance();
  // The GUI thread's own; each synchronization::Thread makes its own.
  static platform::SignalStack guiThreadStack;
  struct sigaction action {};
  action.sa_handler = onFault;
  sigemptyset(&action.sa_mask);
  // SA_ONSTACK runs the handler on the alternate stack, so a fault from an exhausted stack can
  // still be reported.
  action.sa_flags = SA_NODEFER | SA_ONSTACK;
  // Registered last, once the offset, logger and stack are ready for a fault.
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace korvane
