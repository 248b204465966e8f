/*
 * Gives the local offset from UTC and short UTF-16 time and date texts; both text functions go
 * through one formatter that builds a locale object for the call and frees it, so no state is kept
 * here.
 */
#include "platform/local_time.h"

#include <locale.h>
#include <time.h>

#include <ctime>

namespace platform {
namespace {

constexpr size_t kMaxText = 15;

std::u16string formatted(const CalendarTime& calendar, const char* format) {
  std::tm fields = brokenDownTime(calendar);
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::u16string();
  char text[64];
  // strftime_l returns 0 when the text does not fit, which gives an empty result.
  const size_t length = strftime_l(text, sizeof text, format, &fields, locale);
  freelocale(locale);
  // The time and date formats of every locale are ASCII digits and signs.
  std::u16string wide(text, text + length);
  if (wide.size() > kMaxText) wide.resize(kMaxText);
  return wide;
}

}  // namespace

int utcOffsetMinutes() {
  // localtime_r need not read the time zone setting itself, so tzset comes first.
  tzset();
  const time_t now = time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  // tm_gmtoff counts seconds: -12600 / 60 = -210.
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::u16string localeTimeText(const CalendarTime& time, bool withSeconds) {
  return formatted(time, withSeconds ? "%X" : "%H:%M");
}

std::u16string localeDateText(const CalendarTime& time) { return formatted(time, "%x"); }

}  // namespace platform
