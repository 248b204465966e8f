/*
 * Checks turning an angle into text and reading it back. formatCoordinateMas works from whole
 * units, 3600000 to a degree, while formatCoordinate and parseCoordinateText work in radians, so
 * the tests convert by M_PI / 648000000. The style number picks the layout and must match between
 * writing and reading, because the random test sends its texts through both directions. Input that
 * can't be handled shows up as an empty text, false or 0, depending on the function.
 */
#include "foundation/coordinate_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/text_codec.h"

namespace {

using nolt::formatCoordinateMas;
using nolt::parseCoordinateText;

// One degree in radians, since the parser's results are in radians.
constexpr double kDegree = M_PI / 180;

TEST(CoordinateTextTest, FormatsStylesAndHemispheres) {
  // Worked example: 50000000 / 3600000 is 13 whole degrees with 3200000 left, which is 53 minutes
  // and 20000 over, or 20.0 seconds. Kind 0 shows a leading minus, the other valid kinds drop the
  // sign and name the hemisphere instead, and zero counts as north.
  struct Case {
    double mas;
    int style;
    int kind;
    std::u16string expected;
  } cases[] = {
      {50000000, 1, 2, u"13\u00B053'20.0\"N"},
      {50000000, 2, 2, u"13\u00B053.3333'N"},
      {50000000, 3, 2, u"13.888889\u00B0N"},
      {50000000, 0, 2, u"50000000N"},
      {-50000000, 1, 0, u"-13\u00B053'20.0\""},
      {-50000000, 0, 0, u"-50000000"},
      {-50000000, 3, 1, u"13.888889\u00B0W"},
      {50000000, 3, 1, u"13.888889\u00B0E"},
      {-50000000, 2, 2, u"13\u00B053.3333'S"},
      {-3600000, 1, 3, u"1\u00B000'00.0\" west"},
      {3600000, 1, 3, u"1\u00B000'00.0\" east"},
      {-3600000, 3, 4, u"1.000000\u00B0 south"},
      {0, 2, 4, u"0\u00B000.0000' north"},
      // Seconds and minutes that round up carry into the next unit.
      {50039960, 1, 2, u"13\u00B054'00.0\"N"},
      {50399998, 2, 2, u"14\u00B000.0000'N"},
      {-50039960, 1, 0, u"-13\u00B054'00.0\""},
      {50000000, 4, 2, u""},  // no such style
      {50000000, 1, 5, u""},  // no such hemisphere kind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatCoordinateMas(c.mas, c.style, c.kind), c.expected)
        << c.mas << " style " << c.style << " kind " << c.kind;
  }
}

// With the last argument false the parts are separated by spaces and the degree sign is left out.
TEST(CoordinateTextTest, FormatsIntoABuffer) {
  char16_t out[32];
  double radians = -50000000 * M_PI / 648000000;
  ASSERT_TRUE(nolt::formatCoordinate(out, 32, radians, 1, false));
  EXPECT_EQ(std::u16string(out), u"-13 53 20.0");
  ASSERT_TRUE(nolt::formatCoordinate(out, 32, radians, 2, false));
  EXPECT_EQ(std::u16string(out), u"-13 53.3333");
  ASSERT_TRUE(nolt::formatCoordinate(out, 32, radians, 3, false));
  EXPECT_EQ(std::u16string(out), u"-13.888889");
  // "-13 53 20.0" needs 12 characters with its terminator.
  EXPECT_TRUE(nolt::formatCoordinate(out, 12, radians, 1, false));
  // The text alone fills 11 places, leaving none for the terminator. The call then leaves an empty
  // string and not a cut one.
  EXPECT_FALSE(nolt::formatCoordinate(out, 11, radians, 1, false));
  EXPECT_EQ(out[0], u'\0');
  EXPECT_FALSE(nolt::formatCoordinate(out, 32, radians, 4, false));
  EXPECT_FALSE(nolt::formatCoordinate(out, 32, NAN, 1, false));
}

// The seed is fixed, so a failure comes back with the same values on the next run.
TEST(CoordinateTextTest, RoundedTextsNeverShowSixtyAndReadBack) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> mas(-648000000, 648000000);
  for (int i = 0; i < 20000; ++i) {
    double value = std::floor(mas(random));
    double radians = value * M_PI / 648000000;
    for (int style = 1; style <= 3; ++style) {
      std::u16string text = formatCoordinateMas(value, style, 0);
      // Style 3 is left out because a text such as 60.012345 degrees is a proper result there.
      if (style != 3) {
        ASSERT_EQ(text.find(u"60.0"), std::u16string::npos) << platform::utf16ToUtf8(text);
      }
      // Half a unit of the last printed digit.
      double tolerance = style == 1 ? 0.05 / 3600 : style == 2 ? 0.00005 / 60 : 0.0000005;
      // The tolerance is in degrees, so kDegree brings it to radians. The factor 1.001 leaves room
      // for floating-point error when a value lies right at the rounding limit.
      ASSERT_NEAR(parseCoordinateText(text.c_str(), style), radians, tolerance * kDegree * 1.001)
          << platform::utf16ToUtf8(text);
    }
  }
}

// A comma serves as decimal point, letters and unit signs are passed over, and a minus counts even
// at the end. Styles 1 to 3 accept degrees, minutes and seconds alike, whereas style 0 takes the
// first number only: 180000000 / 648000000 of pi is pi / 3.6.
TEST(CoordinateTextTest, ParsesUserText) {
  struct Case {
    const char16_t* text;
    int style;
    double expected;
  } cases[] = {
      {u"49,5", 3, 49.5 * kDegree},
      {u"N 49 30", 1, 49.5 * kDegree},
      {u"49 30 15.5", 1, (49 + 30 / 60.0 + 15.5 / 3600) * kDegree},
      {u"49 30 15.5", 2, (49 + 30 / 60.0 + 15.5 / 3600) * kDegree},
      {u"49\u00B030'15.5\"", 3, (49 + 30 / 60.0 + 15.5 / 3600) * kDegree},
      {u"S 12 30 -", 2, -12.5 * kDegree},
      {u"-50000000", 0, -50000000 * M_PI / 648000000},
      {u"180000000 1 2", 0, M_PI / 3.6},
      {u"north", 1, 0},
      {u"", 3, 0},
      {u"49", 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(parseCoordinateText(c.text, c.style), c.expected, 1e-15) << c.style;
  }
  EXPECT_EQ(parseCoordinateText(nullptr, 1), 0.0);
  // Only the first 63 characters are read.
  std::u16string padded = std::u16string(62, u' ') + u"12";
  // After 62 spaces the digit 1 is the 63rd character, so the 2 is cut off and the result is 1
  // degree, not 12.
  EXPECT_NEAR(parseCoordinateText(padded.c_str(), 3), 1 * kDegree, 1e-15);
}

}  // namespace
