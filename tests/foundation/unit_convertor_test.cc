/*
 * Pins how a convertor turns numbers in a base unit, such as metres or grams, into text with a
 * fitting unit, and how it goes back from a named unit to the base. Most checks take their
 * convertor from one helper that selects a system of units first, because without that step the
 * convertor writes no text and converts to zero. The choice of unit and the decimal exponent of a
 * number are also checked on their own.
 */
#include "foundation/unit_convertor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using nolt::UnitConvertor;

// Returns a new convertor by value, so nothing selected for one case carries over to the next.
UnitConvertor convertor(int32_t system) {
  UnitConvertor units;
  units.selectSystem(system);
  return units;
}

TEST(UnitConvertorTest, DistanceTexts) {
  struct Case {
    int32_t system;
    double metres;
    // Leading spaces count in the comparison: 12345 m must give a space before 12, while 9960 m
    // must give none before 10.
    std::u16string expected;
  } cases[] = {
      {UnitConvertor::kMetric, 1234, u"1.2 km"},
      {UnitConvertor::kMetric, 12345, u" 12 km"},
      {UnitConvertor::kMetric, 450, u" 450 m"},
      {UnitConvertor::kMetric, 600, u"0.6 km"},
      {UnitConvertor::kMetric, 400, u" 400 m"},
      // 9.96 km rounds to "10.0" and is printed again whole at the width of 9.96.
      {UnitConvertor::kMetric, 9960, u"10 km"},
      {UnitConvertor::kMetric, 1, u" 1 m"},
      {UnitConvertor::kMetric, 0.5, u""},
      {UnitConvertor::kMetric, std::nan(""), u""},
      {UnitConvertor::kImperial, 1000, u"0.6 mls"},
      {UnitConvertor::kImperial, 300, u" 328 yds"},
      {UnitConvertor::kImperial, 20000, u" 12 mls"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertor(c.system).formatDistance(c.metres, UnitConvertor::kLength), c.expected)
        << c.metres;
  }
  // The same 1234 gives "1.2 km" as a length, so the empty text comes from the quantity and not
  // from the number.
  EXPECT_EQ(convertor(UnitConvertor::kMetric).formatDistance(1234, UnitConvertor::kHeight), u"");
}

TEST(UnitConvertorTest, FormatModes) {
  const UnitConvertor metric = convertor(UnitConvertor::kMetric);
  struct Case {
    double value;
    int32_t quantity;
    // In mode 0 these are significant digits, so 3 digits of 1.2345 km give 1.23. In mode 1 they
    // are decimals, so 2 digits of 1.5 kg give 1.50.
    int digits;
    int mode;
    std::u16string expected;
  } cases[] = {
      {1234.5, UnitConvertor::kLength, 3, 0, u"1.23 km"},
      {0.05, UnitConvertor::kLength, 2, 0, u"50 mm"},
      {-1234.5, UnitConvertor::kLength, 3, 0, u"-1.23 km"},
      {0, UnitConvertor::kLength, 2, 0, u"0.0 m"},
      {1500, UnitConvertor::kMass, 2, 1, u"1.50 kg"},
      {0.7, UnitConvertor::kMass, 0, 1, u" 1 g"},
      {2500000, UnitConvertor::kMemorySize, 1, 1, u"2.4 MiB"},
      {2000000, UnitConvertor::kArea, 0, 2, u"2 km\u00B2"},
      {87, UnitConvertor::kSpeed, 0, 2, u"87 km/h"},
  };
  for (const Case& c : cases) {
    // A call that returned without writing would leave this word in place and fail the case.
    std::u16string text = u"unchanged";
    metric.format(c.value, c.quantity, text, c.digits, c.mode);
    EXPECT_EQ(text, c.expected) << c.value << " mode " << c.mode;
  }
  // Values that are not finite print without hanging.
  std::u16string text;
  metric.format(std::numeric_limits<double>::infinity(), UnitConvertor::kLength, text, 3, 0);
  EXPECT_EQ(text, u"inf km");
}

TEST(UnitConvertorTest, ConvertsFromNamedUnits) {
  const UnitConvertor imperial = convertor(UnitConvertor::kImperial);
  // Fuel consumption is a reciprocal, so the value divides the constant: 30 mpg becomes about
  // 9.42.
  EXPECT_DOUBLE_EQ(imperial.convertTo(30, UnitConvertor::kFuelConsumption, u"mpg"),
                   282.4809363 / 30);
  EXPECT_DOUBLE_EQ(imperial.convertTo(1, UnitConvertor::kLength, u"mls"), 1 / 0.0006213711922);
  EXPECT_EQ(imperial.convertTo(1, UnitConvertor::kLength, u"km"), 0.0);   // another system's
  EXPECT_EQ(imperial.convertTo(1, UnitConvertor::kSpeed, u"mls"), 0.0);   // another quantity's
  EXPECT_EQ(imperial.convertTo(1, UnitConvertor::kLength, u"MLS"), 0.0);  // case matters
  const UnitConvertor metric = convertor(UnitConvertor::kMetric);
  EXPECT_DOUBLE_EQ(metric.convertTo(2, UnitConvertor::kArea, u"km\u00B2"), 2e6);
  EXPECT_DOUBLE_EQ(metric.convertTo(3, UnitConvertor::kMemorySize, u"KiB"), 3072);
}

TEST(UnitConvertorTest, BestUnit) {
  const UnitConvertor imperial = convertor(UnitConvertor::kImperial);
  EXPECT_EQ(std::u16string(imperial.bestUnit(0, UnitConvertor::kMass, 1)->name), u"lb");
  EXPECT_EQ(std::u16string(imperial.bestUnit(0.001, UnitConvertor::kMass, 1)->name), u"oz");
  EXPECT_EQ(std::u16string(imperial.bestUnit(1e9, UnitConvertor::kMass, 1)->name), u"wt");
  // The size of the number decides, not its sign: -5000 must not end up at oz like the tiny 0.001.
  EXPECT_EQ(std::u16string(imperial.bestUnit(-5000, UnitConvertor::kMass, 1)->name), u"lb");
  // A quantity without units gives a null pointer, so a caller has to check the result before
  // reading the name.
  EXPECT_EQ(imperial.bestUnit(1, 9, 1), nullptr);
}

TEST(UnitConvertorTest, NoSystemConvertsNothing) {
  UnitConvertor none;
  EXPECT_EQ(none.convertTo(30, UnitConvertor::kLength, u"m"), 0.0);
  std::u16string text = u"kept";
  none.format(1234, UnitConvertor::kLength, text, 3, 0);
  EXPECT_EQ(text, u"kept");
  EXPECT_EQ(none.formatDistance(1234, UnitConvertor::kLength), u"");
  // Selecting system 3 leaves the convertor as idle as one with no system selected.
  UnitConvertor unknown = convertor(3);
  unknown.format(1234, UnitConvertor::kLength, text, 3, 0);
  EXPECT_EQ(text, u"kept");
}

// Below one, an exact power of ten falls into the decade under it: 0.1 gives -2 just as 0.05 does,
// while 10 gives 1. The sign is ignored, and zero and NaN give 0.
TEST(UnitConvertorTest, DecimalExponent) {
  struct Case {
    double x;
    int expected;
  } cases[] = {{0, 0}, {1, 0}, {9.99, 0}, {10, 1}, {-1234, 3}, {0.5, -1},
               {0.1, -2}, {0.05, -2}, {0.01, -3}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(nolt::decimalExponent(c.x), c.expected) << c.x;
}

}  // namespace
