/*
 * Checks the printf-style formatters in two ways: random conversions whose expected text comes
 * from Python's % operator, and fixed cases for the Windows conventions, where narrow and wide
 * formatting differ. The random test writes one input line per case and keeps its own results in
 * the same order, so the script's output is matched to them by position. One Python run serves the
 * whole batch.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>

#include "support/test_support.h"

namespace {

TEST(FormatTest, RandomConversionsMatchPython) {
  const char* formats[] = {"%d",    "%u",    "%x",     "%X",     "%06X",    "%08X",   "%5d",
                           "%-8d",  "%.2f",  "%.6lf",  "%*.*lf", "%04.1lf", "%07.4lf", "%%"};
  std::mt19937 random(7);
  // Both bounds are inclusive: 0 to 13 covers the fourteen formats, and a further format needs a
  // higher bound.
  std::uniform_int_distribution<int> pick(0, 13);
  std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
  // Unsigned and hex conversions draw from zero up, because Python prints a negative number with a
  // minus sign instead of wrapping it.
  std::uniform_int_distribution<int32_t> positive(0, INT32_MAX);
  std::uniform_real_distribution<double> real(-100000.0, 100000.0);
  std::uniform_int_distribution<int> width(0, 14), precision(0, 6);

  std::string input;
  std::vector<std::string> ours;
  for (int i = 0; i < 2000; ++i) {
    int f = pick(random);
    std::string fmt = formats[f];
    char line[128];
    if (fmt == "%%") {
      ours.push_back(platform::formatNarrow("%%"));
      std::snprintf(line, sizeof line, "%%%%\n");
    } else if (fmt.back() == 'd') {
      int v = anyInt(random);
      ours.push_back(platform::formatNarrow(fmt.c_str(), v));
      std::snprintf(line, sizeof line, "%s i %d\n", fmt.c_str(), v);
    } else if (fmt.back() == 'u' || fmt.back() == 'x' || fmt.back() == 'X') {
      int v = positive(random);
      ours.push_back(platform::formatNarrow(fmt.c_str(), v));
      std::snprintf(line, sizeof line, "%s i %d\n", fmt.c_str(), v);
    } else if (fmt == "%*.*lf") {
      int w = width(random), p = precision(random);
      double v = real(random);
      ours.push_back(platform::formatNarrow(fmt.c_str(), w, p, v));
      // Seventeen significant digits bring a double back exactly, so Python formats the same
      // value.
      std::snprintf(line, sizeof line, "%s wp %d %d %.17g\n", fmt.c_str(), w, p, v);
    } else {
      double v = real(random);
      ours.push_back(platform::formatNarrow(fmt.c_str(), v));
      std::snprintf(line, sizeof line, "%s f %.17g\n", fmt.c_str(), v);
    }
    input += line;
  }
  // The second word of a line picks the argument types. Python accepts and ignores the l in %lf.
  std::string oracle = testsupport::runPython(
      "import sys\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    w = line.split(' ')\n"
      "    if w[0] == '%%': print('%'); continue\n"
      "    fmt = w[0].replace('u', 'd')\n"
      "    if w[1] == 'i': print(fmt % int(w[2]))\n"
      "    elif w[1] == 'f': print(fmt % float(w[2]))\n"
      "    else: print(fmt % (int(w[2]), int(w[3]), float(w[4])))\n",
      input);
  std::istringstream expected(oracle);
  for (size_t i = 0; i < ours.size(); ++i) {
    std::string line;
    std::getline(expected, line);
    ASSERT_EQ(ours[i], line) << "case " << i;
  }
}

TEST(FormatTest, WindowsConventionsNarrowAndWide) {
  EXPECT_EQ(platform::formatWide(u"%s|%hs|%ls|%lc|%c", u"ab", "ab", u"cd", 0xE9, u'w'),
            u"ab|ab|cd|\u00e9|w");
  // In a narrow format %ls and %S take wide text; U+20AC becomes byte 0x80, as in code page 1252.
  EXPECT_EQ(platform::formatNarrow("%s|%hs|%ls|%lc|%S", "ab", "ab", u"cd", 0xE9, u"\u20ac"),
            "ab|ab|cd|\xe9|\x80");
  EXPECT_EQ(platform::formatNarrow("%u", -1), "4294967295");
  EXPECT_EQ(platform::formatWide(u"%u", -1), u"4294967295");
  EXPECT_EQ(platform::formatNarrow("%I64d", INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(platform::formatWide(u"%I64d", INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(platform::formatNarrow("%I64u", UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(platform::formatWide(u"%I64u", UINT64_MAX), u"18446744073709551615");
  EXPECT_EQ(platform::formatNarrow("%ld|%lu", -5, 5u), "-5|5");
  EXPECT_EQ(platform::formatNarrow("%-5s|%5hs|%.2s", "ab", "cd", "xyz"), "ab   |   cd|xy");
  // A negative width given through * means left-justified: -4 pads 1 to four columns on the right.
  EXPECT_EQ(platform::formatWide(u"%*d|%-*d|", -4, 1, 3, 2), u"1   |2  |");
  EXPECT_EQ(platform::formatNarrow("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(platform::formatWide(u"%d%%", 50), u"50%");
  // 0.25 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(platform::formatWide(u"%.1f", 0.25), u"0.2");
  // %hd keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(platform::formatWide(u"%hd", 70000), u"4464");
}

}  // namespace
