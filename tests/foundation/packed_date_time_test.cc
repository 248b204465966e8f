/*
 * Checks a date and time packed into two words, its arithmetic, its validity rule and its text.
 * Python's datetime serves as the reference for adding seconds and for differences, over random
 * starts from a fixed seed. Helpers build a value from calendar fields and print the packed fields
 * back as numbers, so failures are readable. Tests that depend on the current time set a manual
 * clock first.
 */
#include "foundation/packed_date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/test_support.h"

namespace {

using nolt::PackedDateTime;

PackedDateTime at(int year, int month, int day, int hour, int minute, int second) {
  platform::CalendarTime calendar;
  calendar.year = year;
  calendar.month = month;
  calendar.day = day;
  calendar.hour = hour;
  calendar.minute = minute;
  calendar.second = second;
  return PackedDateTime::fromSystemTime(calendar);
}

// "Y M D h m s", the fields of the packed words.
std::string fields(const PackedDateTime& t) {
  std::ostringstream out;
  // The shift binds tighter than the mask, so this is (date >> 8) & 0xFF. The year and hour need
  // no mask because nothing lies above them.
  out << (t.date >> 16) << ' ' << (t.date >> 8 & 0xFF) << ' ' << (t.date & 0xFF) << ' '
      << (t.time >> 16) << ' ' << (t.time >> 8 & 0xFF) << ' ' << (t.time & 0xFF);
  return out.str();
}

TEST(PackedDateTimeTest, PacksDateAndTimeWords) {
  PackedDateTime t = at(2007, 9, 14, 8, 5, 3);
  // In hexadecimal the date is 0x07D7090E and the time 0x00080503, so later moments also have
  // larger words.
  EXPECT_EQ(t.date, 2007u << 16 | 9u << 8 | 14u);
  EXPECT_EQ(t.time, 8u << 16 | 5u << 8 | 3u);
  EXPECT_EQ(fields(at(2008, 2, 28, 23, 59, 59).addSeconds(1)), "2008 2 29 0 0 0");
  EXPECT_EQ(fields(at(2008, 3, 1, 0, 0, 0).addSeconds(-1)), "2008 2 29 23 59 59");
}

TEST(PackedDateTimeTest, ArithmeticMatchesPythonDatetime) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> year(1990, 2100), month(1, 12), day(1, 28), hour(0, 23),
      minute(0, 59);
  // A billion seconds is almost 32 years, so results reach from about 1958 to 2132.
  std::uniform_int_distribution<int32_t> seconds(-1000000000, 1000000000);
  std::vector<PackedDateTime> starts;
  std::vector<int32_t> steps;
  std::string input;
  for (int i = 0; i < 10000; ++i) {
    // Days 29-31 where the month has them, to cover month ends.
    int d = day(random);
    int m = month(random);
    int y = year(random);
    // Every third row takes the last day of its month. The century rule matters here: 2100 is
    // divisible by 100 but not by 400, so its February ends on the 28th.
    if (i % 3 == 0) d = (m == 2) ? ((y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28)
                               : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
    // C++ does not fix the order in which these arguments are drawn, so the input line is built
    // from the stored value, never from the draws.
    starts.push_back(at(y, m, d, hour(random), minute(random), minute(random)));
    steps.push_back(seconds(random));
    input += fields(starts.back()) + ' ' + std::to_string(steps.back()) + '\n';
  }
  std::string oracle = testsupport::runPython(
      "import sys, datetime\n"
      "rows = [list(map(int, l.split())) for l in sys.stdin.read().splitlines()]\n"
      "times = [datetime.datetime(*r[:6]) for r in rows]\n"
      "for i, r in enumerate(rows):\n"
      "    t = times[i] + datetime.timedelta(seconds=r[6])\n"
      "    o = times[(i * 7919 + 1) % len(rows)]\n"
      "    print(t.year, t.month, t.day, t.hour, t.minute, t.second,"
      " int((times[i] - o).total_seconds()))\n",
      input);
  std::istringstream expected(oracle);
  for (size_t i = 0; i < starts.size(); ++i) {
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    // This index formula must equal the one in the script, or the two sides would compare
    // different pairs.
    const PackedDateTime& other = starts[(i * 7919 + 1) % starts.size()];
    // The expected difference is this start minus the other, so it is positive when the other is
    // earlier. Starts can be about 111 years apart, some 3.5 billion seconds, more than a signed
    // 32-bit number holds.
    std::string actual = fields(starts[i].addSeconds(steps[i])) + ' ' +
                         std::to_string(starts[i].secondsUntil(other));
    ASSERT_EQ(actual, line) << fields(starts[i]) << " + " << steps[i];
  }
}

TEST(PackedDateTimeTest, ValidityComparesYearsOnly) {
  testsupport::ScopedManualClock clock({2007, 9, 14, 8, 5, 3, 0, 5});
  PackedDateTime unset;
  EXPECT_FALSE(unset.isValid(false));
  // With true, a year up to one after the clock's 2007 passes, whatever the month and day; with
  // false that upper limit is not applied.
  EXPECT_TRUE(at(2008, 12, 31, 23, 59, 59).isValid(true));
  EXPECT_FALSE(at(2009, 1, 1, 0, 0, 0).isValid(true));
  EXPECT_TRUE(at(2009, 1, 1, 0, 0, 0).isValid(false));
}

TEST(PackedDateTimeTest, NowComesFromTheClock) {
  // The 999 milliseconds must be dropped, not rounded up to second 4.
  testsupport::ScopedManualClock clock({2007, 9, 14, 8, 5, 3, 999, 5});
  clock.clock().setUtcTime({2007, 9, 14, 6, 5, 3, 500, 5});
  EXPECT_EQ(fields(PackedDateTime::nowLocal()), "2007 9 14 8 5 3");
  EXPECT_EQ(fields(PackedDateTime::nowUtc()), "2007 9 14 6 5 3");
}

TEST(PackedDateTimeTest, LocaleTextUsesTimeCategoryOnly) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string savedValue = saved ? saved : "";
  // LC_ALL overrides every other locale variable, so the expected text does not depend on the
  // machine's settings.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(at(2007, 9, 14, 8, 5, 3).localeText(), u"09/14/07, 08:05:03");
  EXPECT_EQ(PackedDateTime().localeText(), u"");
  // Unset and empty are different states, so a variable that was missing is removed again and not
  // set to "".
  if (saved) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // The process locale is left alone.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
