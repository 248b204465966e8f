#include "foundation/packed_date_time.h"

#include <locale.h>

#include <ctime>

#include "platform/clock.h"
#include "platform/text_codec.h"

namespace nolt {
namespace {

struct Fields {
  int64_t year, month, day, hour, minute, second;
};

Fields unpack(const PackedDateTime& packed) {
  return Fields{packed.date >> 16,        (packed.date >> 8) & 0xFF, packed.date & 0xFF,
                (packed.time >> 16) & 0xFFFF, (packed.time >> 8) & 0xFF, packed.time & 0xFF};
}

PackedDateTime pack(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second) {
  PackedDateTime packed;
  packed.date = static_cast<uint32_t>(year << 16 | month << 8 | day);
  packed.time = static_cast<uint32_t>(hour << 16 | minute << 8 | second);
  return packed;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
  year = yearOfEra + era * 400 + (month <= 2);
}

int64_t epochSeconds(const PackedDateTime& packed) {
  Fields f = unpack(packed);
  return daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 +
         f.second;
}

bool isCalendarDateTime(const Fields& f) {
  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour <= 23 &&
         f.minute <= 59 && f.second <= 59;
}

}  // namespace

bool PackedDateTime::isCalendarMoment() const { return date != kUnsetDate && isCalendarDateTime(unpack(*this)); }

PackedDateTime PackedDateTime::nowUtc() { return fromSystemTime(platform::utcTime()); }

PackedDateTime PackedDateTime::nowLocal() { return fromSystemTime(platform::localTime()); }

PackedDateTime PackedDateTime::fromSystemTime(const platform::CalendarTime& calendar) {
  return pack(calendar.year, calendar.month, calendar.day, calendar.hour, calendar.minute,
              calendar.second);
}

PackedDateTime PackedDateTime::addSeconds(int32_t seconds) const {
  int64_t total = epochSeconds(*this) + seconds;
  int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  int64_t secondOfDay = total - days * 86400;
  int64_t year, month, day;
  civilFromDays(days, year, month, day);
  return pack(year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

int64_t PackedDateTime::secondsUntil(const PackedDateTime& other) const {
  return epochSeconds(*this) - epochSeconds(other);
}

bool PackedDateTime::isValid(bool checkFuture) const {
  if (date == kUnsetDate) return false;
  if (checkFuture && static_cast<int64_t>(date >> 16) > platform::utcTime().year + 1) return false;
  return true;
}

std::u16string PackedDateTime::localeText() const {
  Fields f = unpack(*this);
  if (!isCalendarDateTime(f)) return std::u16string();
  std::tm calendar{};
  calendar.tm_year = static_cast<int>(f.year - 1900);
  calendar.tm_mon = static_cast<int>(f.month - 1);
  calendar.tm_mday = static_cast<int>(f.day);
  calendar.tm_hour = static_cast<int>(f.hour);
  calendar.tm_min = static_cast<int>(f.minute);
  calendar.tm_sec = static_cast<int>(f.second);
  // Day of the week and of the year, for formats that print them.
  int64_t days = daysFromCivil(f.year, f.month, f.day);
  calendar.tm_wday = static_cast<int>(((days % 7) + 11) % 7);
  calendar.tm_yday = static_cast<int>(days - daysFromCivil(f.year, 1, 1));

  // Only the time category comes from the environment; the process locale
  // stays as it is, so numbers elsewhere keep their decimal point.
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (locale == static_cast<locale_t>(nullptr)) return std::u16string();
  char dateText[255];
  char timeText[255];
  size_t dateLength = strftime_l(dateText, sizeof dateText, "%x", &calendar, locale);
  size_t timeLength = strftime_l(timeText, sizeof timeText, "%X", &calendar, locale);
  freelocale(locale);
  std::string text(dateText, dateLength);
  text += ", ";
  text.append(timeText, timeLength);
  return platform::utf8ToUtf16(text);
}

}  // namespace nolt
