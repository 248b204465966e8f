/*
 * Checks readDecimal, which reads a decimal number from narrow or UTF-16 text and returns nothing
 * when the text doesn't qualify. The result type sets the outer range. With cRuntime set, leading
 * blanks, a sign and trailing text are accepted; without it, the text must be digits alone, and
 * the options can narrow the digit count and the range further. Both tests are tables whose
 * results are widened to 64 bits so that one column type fits them.
 */
#include "foundation/decimal_reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using nolt::readDecimal;

// The C runtime's reading, as std::stoi and std::stoul took the screens'
// keys and the replay factor: what they accepted reads the same, what they
// threw on reads as nothing.
TEST(DecimalReadingTest, ReadsAsTheCRuntimeDoes) {
  struct Case {
    const char* text;
    std::optional<int64_t> asInt;          // std::stoi
    std::optional<uint64_t> asUnsignedLong;  // std::stoul
  };
  // Reading stops at the first character that isn't a digit, so "0x10" gives 0. For the unsigned
  // type a minus wraps modulo 2^64: "-3" becomes 2^64 - 3 and "-18446744073709551615" becomes 1.
  // The rows around 2147483647 and 18446744073709551615 sit on either side of the limits, where
  // the result turns into nothing and isn't clamped.
  const Case cases[] = {
      {"42", 42, 42},
      {" \t\n\v\f\r7", 7, 7},
      {"+5", 5, 5},
      {"-3", -3, 0 - uint64_t{3}},
      {"12abc", 12, 12},
      {"7 8", 7, 7},
      {"007", 7, 7},
      {"", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"0x10", 0, 0},
      {"2147483647", INT_MAX, 2147483647},
      {"2147483648", std::nullopt, 2147483648},
      {"-2147483648", INT_MIN, 0 - uint64_t{2147483648}},
      {"-2147483649", std::nullopt, 0 - uint64_t{2147483649}},
      {"4294967296", std::nullopt, 4294967296},
      {"18446744073709551615", std::nullopt, UINT64_MAX},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"-18446744073709551615", std::nullopt, 1},
      {"99999999999999999999999", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same text is read as both types, since the range depends on the type: "2147483648" is
    // too large for int but fits unsigned long.
    const std::optional<int> asInt = readDecimal<int>(std::string(c.text), {.cRuntime = true});
    const std::optional<unsigned long> asUnsignedLong =
        readDecimal<unsigned long>(std::string(c.text), {.cRuntime = true});
    // Widening keeps an empty result empty, so a refused text can't pass for a 0.
    EXPECT_EQ(asInt ? std::optional<int64_t>(*asInt) : std::nullopt, c.asInt) << '"' << c.text << '"';
    EXPECT_EQ(asUnsignedLong ? std::optional<uint64_t>(*asUnsignedLong) : std::nullopt, c.asUnsignedLong)
        << '"' << c.text << '"';
  }
}

// The strict forms: digits and nothing else, within a count and a range.
TEST(DecimalReadingTest, StrictFormsTakeDigitsOnlyWithinTheirRange) {
  // Two limits act separately here: "65536" has five digits and fails on the range, while "000080"
  // has the value 80 and fails on the digit count.
  auto port = [](const char* text) {
    return readDecimal<int>(std::string(text), {.mostDigits = 5, .least = 1, .most = 65535});
  };
  // No lower bound is given, so 0 passes. Leading zeros count as digits: ten are accepted, eleven
  // are not, even though both texts mean 1.
  auto vehicleId = [](const char16_t* text) {
    return readDecimal<uint32_t>(std::u16string(text), {.mostDigits = 10, .most = 2147483647});
  };
  // With no options only the range of uint32_t limits the value, so 4294967295 is the last one
  // accepted and leading zeros may be as many as they like.
  auto houseNumber = [](const char16_t* text) { return readDecimal<uint32_t>(std::u16string(text)); };
  struct Case {
    const char* reading;
    std::optional<int64_t> actual;
    std::optional<int64_t> expected;
  };
  // Brings int and uint32_t results to one type; int64_t holds the full range of both.
  auto wide = [](auto value) { return value ? std::optional<int64_t>(*value) : std::nullopt; };
  // The readings run while the table is being built, and the loop below only compares. The
  // full-width digit shows that only the ASCII digits are taken.
  const Case cases[] = {
      {"port 8080", wide(port("8080")), 8080},
      {"port 1", wide(port("1")), 1},
      {"port 65535", wide(port("65535")), 65535},
      {"port 0", wide(port("0")), std::nullopt},
      {"port 65536", wide(port("65536")), std::nullopt},
      {"port 080 (leading zero within five digits)", wide(port("080")), 80},
      {"port 000080 (six digits)", wide(port("000080")), std::nullopt},
      {"port ' 80'", wide(port(" 80")), std::nullopt},
      {"port '80 '", wide(port("80 ")), std::nullopt},
      {"port +80", wide(port("+80")), std::nullopt},
      {"port empty", wide(port("")), std::nullopt},
      {"vehicle 0 (a new id)", wide(vehicleId(u"0")), 0},
      {"vehicle 2147483647", wide(vehicleId(u"2147483647")), 2147483647},
      {"vehicle 2147483648", wide(vehicleId(u"2147483648")), std::nullopt},
      {"vehicle 0000000001 (ten digits)", wide(vehicleId(u"0000000001")), 1},
      {"vehicle 00000000001 (eleven digits)", wide(vehicleId(u"00000000001")), std::nullopt},
      {"vehicle -1", wide(vehicleId(u"-1")), std::nullopt},
      {"vehicle 12x", wide(vehicleId(u"12x")), std::nullopt},
      {"vehicle full-width digit", wide(vehicleId(u"\uFF11")), std::nullopt},
      {"house 12", wide(houseNumber(u"12")), 12},
      {"house 4294967295", wide(houseNumber(u"4294967295")), 4294967295},
      {"house 4294967296", wide(houseNumber(u"4294967296")), std::nullopt},
      {"house 00000000000000000000012 (any count)", wide(houseNumber(u"00000000000000000000012")), 12},
      {"house 12a", wide(houseNumber(u"12a")), std::nullopt},
      {"house 3-7", wide(houseNumber(u"3-7")), std::nullopt},
      {"house empty", wide(houseNumber(u"")), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.reading;
}

}  // namespace
