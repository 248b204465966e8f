/*
 * These tests pin the texts and expiry times derived from numeric traffic-message fields:
 * quantifiers, speed limits, start and stop times, and durations. Most of them walk a table of
 * inputs with expected results and stream the inputs into the failure message, so a broken row
 * names itself. The expiry test shares one fixed current time among its rows and compares packed
 * dates and times, built by a small helper.
 */
#include "gps/TmcTexts.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using rdstmc::tmcDurationText;
using rdstmc::tmcExpirySeconds;
using rdstmc::tmcQuantifierText;
using rdstmc::tmcSpeedLimitText;
using rdstmc::tmcStartStopText;

TEST(TmcTextsTest, Quantifiers) {
  struct Case {
    int type;
    int value;
    const char16_t* text;
  };
  // Rows sit at the edges where a type changes its step. Type 0 counts by one up to 28 and then by
  // two, so 29 gives 30 and 31 gives 34; value 0 acts as 32 and gives 36. Type 5 goes from
  // 5-minute steps (10 is 50 min) to hours (22 is 12 hours) and then to 6-hour steps: 31 is 12 + 9
  // * 6 = 66.
  const Case cases[] = {
      {0, 0, u"36"},           {0, 28, u"28"},           {0, 29, u"30"},          {0, 31, u"34"},
      {0, 32, u""},            {1, 0, u"1000"},          {1, 4, u"4"},            {1, 5, u"10"},
      {1, 14, u"100"},         {1, 15, u"150"},          {2, 0, u""},             {2, 1, u"less than 10 m"},
      {2, 30, u"less than 300 m"}, {2, 31, u""},         {3, 20, u"100%"},        {3, 21, u""},
      {4, 0, u"max. 160 km/h"}, {4, 31, u"max. 155 km/h"}, {5, 0, u"max. 72 hours"}, {5, 10, u"max. 50 min"},
      {5, 11, u"max. 1 hour"}, {5, 12, u"max. 2 hours"}, {5, 22, u"max. 12 hours"}, {5, 23, u"max. 18 hours"},
      {5, 31, u"max. 66 hours"}, {6, 71, u"20 C"},       {6, 41, u"-10 C"},       {7, 13, u"2:0"},
      {8, 55, u"5.50 t"},      {8, 101, u"10.50 t"},     {9, 101, u"10.50 m"},    {10, 7, u"7 mm"},
      {11, 5, u""},            {13, 5, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tmcQuantifierText(c.type, c.value), c.text) << c.type << ", " << c.value;
  }
}

// The value counts steps of 5, so 16 gives 80 and 26 gives 130; 0 and 27 lie just outside the
// range and give an empty text.
TEST(TmcTextsTest, SpeedLimits) {
  EXPECT_EQ(tmcSpeedLimitText(16), u"80");
  EXPECT_EQ(tmcSpeedLimitText(26), u"130");
  EXPECT_EQ(tmcSpeedLimitText(0), u"");
  EXPECT_EQ(tmcSpeedLimitText(27), u"");
}

TEST(TmcTextsTest, StartAndStopTimes) {
  struct Case {
    int value;
    const char16_t* text;
  };
  // Values up to 95 are quarter hours: 5 is 75 minutes, so 01:15. Value 231 is 231 - 200 = 31
  // days. From 232 on, each month has two values, middle then end: 255 - 232 = 23 is the second
  // value of the twelfth month.
  const Case cases[] = {
      {0, u"00:00"},
      {5, u"01:15"},
      {95, u"23:45"},
      // (value - 96) / 24 days and the rest in hours.
      {97, u"0 day(s), 1 hour(s)"},
      {121, u"1 day(s), 1 hour(s)"},
      {200, u"4 day(s), 8 hour(s)"},
      {231, u"31 day(s)"},
      {232, u"mid-January"},
      {233, u"end of January"},
      {255, u"end of December"},
      {256, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tmcStartStopText(c.value, u"day(s)", u"hour(s)"), c.text) << c.value;
  }
}

// The caller's words are data of any length: an overlong one is cut so that the whole text has 99
// characters, and percent signs in them come out unchanged instead of acting as format directives.
TEST(TmcTextsTest, StartAndStopTimesStayWithinTheLimitWhateverTheWords) {
  std::u16string longWord(120, u'w');
  EXPECT_EQ(tmcStartStopText(97, longWord, u"h").size(), 99u);
  EXPECT_EQ(tmcStartStopText(97, u"%s%n", u"%ls"), u"0 %s%n, 1 %ls");
}

TEST(TmcTextsTest, Durations) {
  struct Case {
    int nature;
    int type;
    int duration;
    const char16_t* text;  // nullptr: none
  };
  const Case cases[] = {
      {0, 0, 0, nullptr},
      {0, 0, 7, u"for the rest of the day"},
      {1, 0, 2, u"within the next 30 minutes"},
      {0, 1, 2, u"for the rest of the day"},
      {1, 1, 3, u"Tomorrow"},
      {1, 1, 7, u"next week"},
      {2, 0, 1, nullptr},  // silent
      {2, 1, 1, nullptr},
      {0, 2, 1, nullptr},  // unspoken
      {0, 1, 255, nullptr},
  };
  for (const Case& c : cases) {
    const char16_t* text = tmcDurationText(c.nature, c.type, c.duration);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr) << c.nature << c.type << c.duration;
    } else {
      // This must be a fatal check, because building a string from a null pointer on the next line
      // is undefined.
      ASSERT_NE(text, nullptr) << c.nature << c.type << c.duration;
      EXPECT_EQ(std::u16string(text), c.text);
    }
  }
}

// Packs the time as hour, minute and second in separate bytes, so 21:30:15 becomes 0x151E0F; dates
// below are packed alike as year, month and day.
nolt::PackedDateTime at(uint32_t date, int hour, int minute, int second) {
  return nolt::PackedDateTime{date, static_cast<uint32_t>(hour << 16 | minute << 8 | second)};
}

TEST(TmcTextsTest, Expiry) {
  const uint32_t march10 = 2024u << 16 | 3 << 8 | 10;
  const uint32_t march11 = 2024u << 16 | 3 << 8 | 11;
  const uint32_t march12 = 2024u << 16 | 3 << 8 | 12;
  const nolt::PackedDateTime now = at(march10, 21, 30, 15);
  struct Case {
    bool longerLasting;
    int duration;
    nolt::PackedDateTime expiry;
  };
  // Shorter durations add a span to the current time, and 6 adds four hours and so crosses
  // midnight. Others end at a midnight: the next one for (false, 7) and (true, 2), the one after
  // for (true, 3). Duration 255 acts like 0, while (true, 100) leaves the time unchanged.
  const Case cases[] = {
      {false, 0, at(march10, 21, 45, 15)}, {false, 2, at(march10, 22, 0, 15)},
      {false, 6, at(march11, 1, 30, 15)},  {false, 7, at(march11, 0, 0, 0)},
      {true, 0, at(march10, 22, 30, 15)},  {true, 1, at(march10, 23, 30, 15)},
      {true, 2, at(march11, 0, 0, 0)},     {true, 3, at(march12, 0, 0, 0)},
      {true, 7, at(march12, 0, 0, 0)},     {false, 255, at(march10, 21, 45, 15)},
      {true, 255, at(march10, 22, 30, 15)}, {true, 100, now},
  };
  for (const Case& c : cases) {
    nolt::PackedDateTime expiry = tmcExpirySeconds(now, c.longerLasting, c.duration);
    EXPECT_EQ(expiry.date, c.expiry.date) << c.longerLasting << " " << c.duration;
    EXPECT_EQ(expiry.time, c.expiry.time) << c.longerLasting << " " << c.duration;
  }
}

}  // namespace
