// Time as the program sees it: a wrapping millisecond tick count, calendar
// time in local and universal form, and sleeping. Tests replace the source
// with a clock of their own, so polls and retries run in fake time.
#ifndef AMBREL_PLATFORM_CLOCK_H_
#define AMBREL_PLATFORM_CLOCK_H_

#include <cstdint>
#include <ctime>
#include <mutex>

namespace platform {

// A broken-down calendar time; month 1-12, dayOfWeek 0 (Sunday) to 6.
struct CalendarTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 4;
};

// The source of time. The default reads the system clocks.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual uint32_t tickCount() = 0;
  virtual CalendarTime localTime() = 0;
  virtual CalendarTime utcTime() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
};

// Replaces the clock for the whole process; nullptr restores the system
// clock. The source must outlive its use.
void setClockSource(ClockSource* source);

uint32_t tickCount();
CalendarTime localTime();
CalendarTime utcTime();
// The local or UTC calendar time of a count of seconds since the epoch, with
// the given milliseconds.
CalendarTime calendarAt(int64_t secondsSinceEpoch, int millisecond, bool local);
// The fields of `time` in the C library's form (milliseconds dropped; no
// daylight flag).
std::tm brokenDownTime(const CalendarTime& time);
void sleepMilliseconds(uint32_t milliseconds);

// A clock for tests: time stands still until advanced, and sleeping advances
// it by the time slept. Thread-safe.
class ManualClock : public ClockSource {
 public:
  explicit ManualClock(CalendarTime start = {}) : local_(start), utc_(start) {}
  uint32_t tickCount() override;
  CalendarTime localTime() override;
  CalendarTime utcTime() override;
  void sleep(uint32_t milliseconds) override;

  void advance(uint32_t milliseconds);
  void setTick(uint32_t tick);
  void setLocalTime(const CalendarTime& time);
  void setUtcTime(const CalendarTime& time);

 private:
  uint32_t tick_ = 0;
  CalendarTime local_;
  CalendarTime utc_;
};

// The test driver's clock: the tick and the calendar move only when
// advanced, the tick from kStartTick and the calendar from `start`;
// sleeping takes real time and leaves them. Thread-safe.
class VirtualClock : public ClockSource {
 public:
  static constexpr uint32_t kStartTick = 1000000;

  explicit VirtualClock(time_t start) : start_(start) {}
  uint32_t tickCount() override;
  CalendarTime localTime() override { return calendar(true); }
  CalendarTime utcTime() override { return calendar(false); }
  void sleep(uint32_t milliseconds) override;
  void advance(uint32_t milliseconds);

 private:
  CalendarTime calendar(bool local);

  std::mutex mutex_;
  uint32_t tick_ = kStartTick;
  time_t start_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_CLOCK_H_
