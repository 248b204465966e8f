/*
 * Serves ticks, calendar time and sleeping from one replaceable source. The free functions look
 * the source up at each call and fall back to the system clock when none is installed. The system
 * and virtual clocks build calendar fields through calendarAt, while the manual clock hands back
 * the fields it was given. Both settable clocks guard their changing state with a mutex.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace platform {

CalendarTime calendarAt(int64_t secondsSinceEpoch, int millisecond, bool local) {
  time_t seconds = static_cast<time_t>(secondsSinceEpoch);
  std::tm tm;
  if (local) {
    localtime_r(&seconds, &tm);
  } else {
    gmtime_r(&seconds, &tm);
  }
  CalendarTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = millisecond;
  t.dayOfWeek = tm.tm_wday;
  return t;
}

std::tm brokenDownTime(const CalendarTime& time) {
  // Value-initialising leaves tm_yday and tm_isdst at zero; mktime reads a zero tm_isdst as
  // standard time.
  std::tm fields{};
  fields.tm_year = time.year - 1900;
  fields.tm_mon = time.month - 1;
  fields.tm_mday = time.day;
  fields.tm_hour = time.hour;
  fields.tm_min = time.minute;
  fields.tm_sec = time.second;
  fields.tm_wday = time.dayOfWeek;
  return fields;
}

namespace {

class SystemClock : public ClockSource {
 public:
  uint32_t tickCount() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and then cut to 32, which makes the wrap; an unsigned difference of two
    // ticks stays right across it.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000;
    return static_cast<uint32_t>(ms);
  }
  CalendarTime localTime() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return calendarAt(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), true);
  }
  CalendarTime utcTime() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return calendarAt(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), false);
  }
  void sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

SystemClock& systemClock() {
  // Created on first use and not deleted, so it still works for code that runs during exit.
  static SystemClock* clock = new SystemClock;
  return *clock;
}

std::atomic<ClockSource*> g_source{nullptr};

ClockSource& source() {
  // Pairs with the release store in setClockSource: a thread that sees the new pointer also sees
  // what was written to the source before it was installed.
  ClockSource* s = g_source.load(std::memory_order_acquire);
  return s ? *s : systemClock();
}

std::mutex& manualClockMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

}  // namespace

void setClockSource(ClockSource* s) { g_source.store(s, std::memory_order_release); }

uint32_t tickCount() { return source().tickCount(); }
CalendarTime localTime() { return source().localTime(); }
CalendarTime utcTime() { return source().utcTime(); }
void sleepMilliseconds(uint32_t milliseconds) { source().sleep(milliseconds); }

uint32_t ManualClock::tickCount() {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  return tick_;
}

CalendarTime ManualClock::localTime() {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  return local_;
}

CalendarTime ManualClock::utcTime() {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  return utc_;
}

// Takes no lock itself, because advance locks the same non-recursive mutex. Only the tick moves;
// the calendar fields change through their setters.
void ManualClock::sleep(uint32_t milliseconds) {
  advance(milliseconds);
  std::this_thread::yield();
}

void ManualClock::advance(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  tick_ += milliseconds;
}

void ManualClock::setTick(uint32_t tick) {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  tick_ = tick;
}

void ManualClock::setLocalTime(const CalendarTime& time) {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  local_ = time;
}

void ManualClock::setUtcTime(const CalendarTime& time) {
  std::lock_guard<std::mutex> lock(manualClockMutex());
  utc_ = time;
}

uint32_t VirtualClock::tickCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tick_;
}

void VirtualClock::sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void VirtualClock::advance(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  tick_ += milliseconds;
}

CalendarTime VirtualClock::calendar(bool local) {
  uint32_t elapsed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tick 1002500 gives 2500 ms elapsed, hence start_ plus 2 seconds and 500 ms. The unsigned
    // subtraction survives a wrap of tick_ until 2^32 ms have elapsed.
    elapsed = tick_ - kStartTick;
  }
  return calendarAt(start_ + elapsed / 1000, static_cast<int>(elapsed % 1000), local);
}

}  // namespace platform
