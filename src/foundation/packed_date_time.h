// The packed date and time of GPS fixes and history files: two 32-bit words,
//   date = year << 16 | month << 8 | day
//   time = hour << 16 | minute << 8 | second
// The date word 0xFFFFFFFF means unset.
#ifndef AMBREL_FOUNDATION_PACKED_DATE_TIME_H_
#define AMBREL_FOUNDATION_PACKED_DATE_TIME_H_

#include <cstdint>
#include <string>

namespace platform {
struct CalendarTime;
}

namespace nolt {

struct PackedDateTime {
  static constexpr uint32_t kUnsetDate = 0xFFFFFFFF;

  uint32_t date = kUnsetDate;
  uint32_t time = 0;

  // The current time (through the platform clock), milliseconds dropped.
  static PackedDateTime nowUtc();
  static PackedDateTime nowLocal();
  // Year, month, day, hour, minute and second of `calendar`.
  static PackedDateTime fromSystemTime(const platform::CalendarTime& calendar);

  // The date-time `seconds` later (earlier when negative); days, months and
  // leap years roll over as the Gregorian calendar does. For valid
  // calendar date-times only.
  PackedDateTime addSeconds(int32_t seconds) const;
  // The whole seconds from `other` to this one, positive when this one is
  // later. For valid calendar date-times only.
  int64_t secondsUntil(const PackedDateTime& other) const;

  // False when the date is unset; with `checkFuture`, also when the year is
  // past the current UTC year plus one (only years are compared).
  bool isValid(bool checkFuture) const;
  // Month 1-12, day 1-31, hour, minute and second in range: fields that
  // the calendar arithmetic may take.
  bool isCalendarMoment() const;

  // The date in the user's short date format, ", ", then the time in the
  // user's time format, both taken from the LC_TIME setting of the
  // environment alone. Empty when the fields are not a calendar date-time.
  std::u16string localeText() const;
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_PACKED_DATE_TIME_H_
