/*
 * Checks the conversions between numbers and text, for wide and narrow strings. Parsers read the
 * leading number and ignore what follows, and give zero when there is none. They differ in how
 * they treat signs, blanks and overflow, so the cases pin each function separately. Formatters are
 * checked at the limits of their types, and the limit values must survive a trip through text and
 * back.
 */
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace nolt;

TEST(NumberTextTest, ParsesIntegersLikeTheCRuntime) {
  struct Case {
    const char16_t* text;
    int64_t expected;
    const char* function;
    int64_t actual;
  };
  // All results are widened to int64_t so that one table can hold signed and unsigned ones;
  // 4294967295 stays distinct from -1.
  auto wideInt = [](const char16_t* t) { return static_cast<int64_t>(parseWideInt(t)); };
  auto wideUInt = [](const char16_t* t) { return static_cast<int64_t>(parseWideUInt(t)); };
  auto scanfUInt = [](const char16_t* t) { return static_cast<int64_t>(parseWideUIntScanf(t)); };
  // Overflow saturates in the 32-bit parsers: 4294967296 gives 4294967295. A minus sign on an
  // unsigned 32-bit value wraps instead, so "-1" gives the same number, whereas parseWideUInt64
  // answers 0 for "-12".
  Case cases[] = {
      {u" \t-12x", -12, "parseWideInt", wideInt(u" \t-12x")},
      {u"+7", 7, "parseWideInt", wideInt(u"+7")},
      {u"abc", 0, "parseWideInt", wideInt(u"abc")},
      {u"99999999999", INT32_MAX, "parseWideInt", wideInt(u"99999999999")},
      {u"-2147483648", INT32_MIN, "parseWideInt", wideInt(u"-2147483648")},
      {u"-99999999999", INT32_MIN, "parseWideInt", wideInt(u"-99999999999")},
      {u"-1", 4294967295, "parseWideUInt", wideUInt(u"-1")},
      {u"4294967296", 4294967295, "parseWideUInt", wideUInt(u"4294967296")},
      {u"12d", 12, "parseWideUIntScanf", scanfUInt(u"12d")},
      {u"-1", 4294967295, "parseWideUIntScanf", scanfUInt(u"-1")},
      {u"abc", 0, "parseWideUIntScanf", scanfUInt(u"abc")},
      {u" -12", -12, "parseWideInt64", parseWideInt64(u" -12")},
      {u"\t+9223372036854775807", INT64_MAX, "parseWideInt64",
       parseWideInt64(u"\t+9223372036854775807")},
      {u"\n5", 0, "parseWideInt64 (only blanks and tabs)", parseWideInt64(u"\n5")},
      {u"-12", 0, "parseWideUInt64", static_cast<int64_t>(parseWideUInt64(u"-12"))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.function;

  EXPECT_EQ(parseWideUInt64(u"18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parseWideUInt64(u"18446744073709551616"), 0u);  // modulo 2^64
  EXPECT_EQ(parseInt64Narrow("+42"), 42u);
  // A plus sign is accepted, but a minus sign stops the parse before any digit, which leaves 0.
  EXPECT_EQ(parseInt64Narrow("-42"), 0u);
  EXPECT_EQ(parseIntNarrow(" -5"), -5);
  EXPECT_EQ(parseUIntNarrow("-1"), 4294967295u);
}

TEST(NumberTextTest, ParsesFloatingPointWithAPoint) {
  EXPECT_EQ(parseWideDouble(u" 2.5e1xyz"), 25.0);
  EXPECT_EQ(parseWideDouble(u"abc"), 0.0);
  // The comma is not a decimal separator, so parsing ends after the 1.
  EXPECT_EQ(parseWideDouble(u"1,5"), 1.0);
  EXPECT_EQ(parseWideFloat(u"-0.25"), -0.25f);
  EXPECT_EQ(parseWideFloat(u""), 0.0f);
  EXPECT_EQ(parseDoubleNarrow("3.75 m"), 3.75);
}

TEST(NumberTextTest, YesNoAndLimits) {
  EXPECT_TRUE(parseYesNo(u"yes"));
  EXPECT_FALSE(parseYesNo(u"Yes"));
  EXPECT_FALSE(parseYesNo(u"no"));
  EXPECT_FALSE(parseYesNo(u""));
  EXPECT_EQ(yesNoText(true), u"yes");
  EXPECT_EQ(yesNoText(false), u"no");

  // The stored integer is the value in thousandths: 0.25 becomes 250.
  EXPECT_EQ(parseMinMax(u"0.25"), 250);
  // -1234.5 + 0.5 is -1234, and the floor leaves it there; rounding away from zero would give
  // -1235.
  EXPECT_EQ(parseMinMax(u"-1.2345"), -1234);  // floor(x + 0.5)
  EXPECT_EQ(parseMinMax(u"none"), 0);
  EXPECT_EQ(parseMinMax(u"1e300"), INT32_MAX);
  EXPECT_EQ(formatMinMax(250), u"0.25");
  // Two decimals are written, so the last digit of 1234 is lost and this text would parse back as
  // 1230.
  EXPECT_EQ(formatMinMax(1234), u"1.23");
  // 0 and INT32_MAX are written as words, and the parser must turn those words back into the same
  // limits.
  for (int32_t limit : {INT32_MAX, 0}) EXPECT_EQ(parseMinMax(formatMinMax(limit)), limit);
  EXPECT_EQ(formatMinMax(INT32_MAX), u"maximum");
  EXPECT_EQ(formatMinMax(0), u"minimum");
}

TEST(NumberTextTest, FormatsDecimals) {
  struct Case {
    std::u16string actual;
    std::u16string expected;
  } cases[] = {
      {formatByte(300), u"44"},
      {formatByte(-1), u"255"},
      {formatShort(-32768), u"-32768"},
      {formatUShort(65535), u"65535"},
      {formatInt(INT32_MIN), u"-2147483648"},
      {formatInt(INT32_MAX), u"2147483647"},
      {formatInt(0), u"0"},
      {formatUInt(UINT32_MAX), u"4294967295"},
      {formatLong(-7), u"-7"},
      {formatULong(4000000000u), u"4000000000"},
      {formatInt64(INT64_MIN), u"-9223372036854775808"},
      {formatUInt64(UINT64_MAX), u"18446744073709551615"},
      {formatFloat(0.126f, 2), u"0.13"},
      {formatDouble(-1.6, 0), u"-2"},
      {formatDouble(2.0 / 3, 4), u"0.6667"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
  // A number of any width is written whole: 1e300 has 301 digits before the point.
  EXPECT_EQ(formatDouble(1e300, 2).size(), 304u);

  EXPECT_EQ(formatByteNarrow(256 + 7), "7");
  EXPECT_EQ(formatUShortNarrow(65535), "65535");
  EXPECT_EQ(formatIntNarrow(-3), "-3");
  EXPECT_EQ(formatUIntNarrow(4294967295u), "4294967295");
}

}  // namespace
