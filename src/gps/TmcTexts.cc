/*
 * Maps small integer codes to English phrases, and a coded duration to a lapse time. The functions
 * work from their arguments and constant tables alone, so they share no mutable state and need no
 * order of calls. A code without a text comes back as nullptr or an empty string, not as an error,
 * so a caller has to expect a missing phrase.
 */
#include "gps/TmcTexts.h"

#include "platform/format.h"

namespace rdstmc {

namespace {

// Indexed by duration + 8 * nature + 24 * duration type; the silent rows
// are empty.
constexpr const char16_t* kDurationTexts[48] = {
    nullptr,
    u"for at least next 15 minutes",
    u"for at least next 30 minutes",
    u"for at least next 1 hour",
    u"for at least next 2 hours",
    u"for at least next 3 hours",
    u"for at least next 4 hours",
    u"for the rest of the day",
    nullptr,
    u"within the next 15 minutes",
    u"within the next 30 minutes",
    u"within the next 1 hour",
    u"within the next 2 hours",
    u"within the next 3 hours",
    u"within the next 4 hours",
    u"later today",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    u"for the next few hours",
    u"for the rest of the day",
    u"until tomorrow evening",
    u"for the rest of the week",
    u"until the end of next week",
    u"until the end of the month",
    u"for a long period",
    nullptr,
    u"within the next few hours",
    u"later today",
    u"Tomorrow",
    u"the day after tomorrow",
    u"this weekend",
    u"later this week",
    u"next week",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr const char16_t* kMonths[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                         u"July",    u"August",   u"September", u"October", u"November", u"December"};

constexpr size_t kStartStopLimit = 99;

// Types 8 and 9: tenths up to 10, then steps of a half.
std::u16string decimalQuantity(int value, const char16_t* unit) {
  // 100 gives 10.0 by the first rule and 101 gives 10.5 by the second, so the scale runs on
  // unbroken where the step changes; 255 gives 87.5.
  double x = value <= 100 ? value / 10.0 : 10 + (value - 100) * 0.5;
  return platform::formatWide(u"%.2f %ls", x, unit);
}

std::u16string number(int value) { return platform::formatWide(u"%d", value); }

}  // namespace

// Each duration type takes 24 entries, three rows of eight, so nature 1, type 1 and duration 3
// read entry 3 + 8 + 24 = 35, "Tomorrow". The multi-group 255 is turned away before an index is
// formed.
const char16_t* tmcDurationText(int nature, int durationType, int duration) {
  if (nature < 0 || durationType < 0 || duration < 0 || duration > 7) return nullptr;
  int index = duration + 8 * nature + 24 * durationType;
  return index < 48 ? kDurationTexts[index] : nullptr;
}

// In types 0, 1, 4 and 5 the value 0 stands for the step after 31: type 0 would reach 30 + 2 * 3 =
// 36 and type 5 would reach 18 + 6 * 9 = 72. It must therefore be tested before the ranges.
std::u16string tmcQuantifierText(int type, int value) {
  if (type <= 5 && (value < 0 || value >= 32)) return {};
  switch (type) {
    case 0:
      if (value == 0) return u"36";
      if (value <= 28) return number(value);
      return number(30 + 2 * (value - 29));
    case 1:
      if (value == 0) return u"1000";
      // The step widens from 1 to 10 to 50: 4 stays 4, 5 gives 10, 14 gives 100, 15 gives 150 and
      // 31 gives 950.
      if (value <= 4) return number(value);
      if (value <= 14) return number(10 * (value - 4));
      return number(100 + 50 * (value - 14));
    case 2:
      if (value == 0 || value == 31) return {};
      return platform::formatWide(u"less than %d m", 10 * value);
    case 3:
      if (value > 20) return {};
      return platform::formatWide(u"%d%%", 5 * value);
    case 4:
      return platform::formatWide(u"max. %d km/h", value == 0 ? 160 : 5 * value);
    case 5:
      if (value == 0) return u"max. 72 hours";
      if (value <= 10) return platform::formatWide(u"max. %d min", 5 * value);
      // Kept apart for the singular "hour"; 12 then gives 2 hours, 22 gives 12, and from 23 (18
      // hours) the step is six, up to 66 hours for 31.
      if (value == 11) return u"max. 1 hour";
      if (value <= 22) return platform::formatWide(u"max. %d hours", value - 10);
      return platform::formatWide(u"max. %d hours", 18 + 6 * (value - 23));
    case 6:
      return platform::formatWide(u"%d C", value - 51);
    case 7:
      return platform::formatWide(u"%d:%d", (value - 1) / 6, (value - 1) % 6);
    case 8:
      return decimalQuantity(value, u"t");
    case 9:
      return decimalQuantity(value, u"m");
    case 10:
      return platform::formatWide(u"%d mm", value);
    default:
      return {};
  }
}

std::u16string tmcSpeedLimitText(int value) {
  if (value < 1 || value > 26) return {};
  return number(5 * value);
}

std::u16string tmcStartStopText(int value, const std::u16string& dayWord, const std::u16string& hourWord) {
  std::u16string text;
  if (value < 0 || value > 255) return text;
  if (value <= 95) {
    text = platform::formatWide(u"%02u:%02u", value / 4, (value % 4) * 15);
  } else if (value <= 200) {
    // 96 gives 0 days and 0 hours; 200 gives 104 hours, shown as 4 days and 8 hours.
    int hours = value - 96;
    text = platform::formatWide(u"%u ", hours / 24) + dayWord + platform::formatWide(u", %u ", hours % 24) + hourWord;
  } else if (value <= 231) {
    text = platform::formatWide(u"%u ", value - 200) + dayWord;
  } else {
    // Two codes a month: 232 gives mid-January and 255, with n = 23, the end of December, so n / 2
    // stays within the twelve names.
    int n = value - 232;
    text = (n % 2 == 0 ? u"mid-" : u"end of ") + std::u16string(kMonths[n / 2]);
  }
  // The caller's words can be of any length, so the cut comes after the text is put together.
  if (text.size() > kStartStopLimit) text.resize(kStartStopLimit);
  return text;
}

nolt::PackedDateTime tmcExpirySeconds(const nolt::PackedDateTime& now, bool longerLasting, int duration) {
  int hour = static_cast<int>(now.time >> 16);
  int minute = static_cast<int>((now.time >> 8) & 0xFF);
  int second = static_cast<int>(now.time & 0xFF);
  // Seconds left until midnight: at 22:30:15 this is (2 * 60 - 30) * 60 - 15 = 5385.
  int endOfDay = ((24 - hour) * 60 - minute) * 60 - second;
  // -1 marks the rest of the day, which depends on `now`; entry 0 is not read, as duration 0 is
  // handled first.
  static constexpr int kDynamic[8] = {900, 900, 1800, 3600, 7200, 10800, 14400, -1};
  int seconds = 0;
  if (duration == 255 || duration == 0) {
    seconds = longerLasting ? 3600 : 900;
  } else if (duration >= 1 && duration <= 7) {
    if (!longerLasting) {
      seconds = kDynamic[duration] < 0 ? endOfDay : kDynamic[duration];
    } else if (duration == 1) {
      seconds = 7200;
    } else if (duration == 2) {
      seconds = endOfDay;
    } else {
      // Codes 3 to 7 all lapse at the end of tomorrow, whatever span their text names.
      seconds = endOfDay + 86400;
    }
  }
  return now.addSeconds(seconds);
}

}  // namespace rdstmc
