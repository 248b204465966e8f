/*
 * Tests a version of three numbers: parsing, printing, comparing, and which single numbers count
 * as known. Parsing is all or nothing, and a failed parse leaves three fields of -1, which then
 * compare as newer than a real version.
 */
#include "foundation/version_triple.h"

#include <gtest/gtest.h>

namespace {

using nolt::VersionTriple;

TEST(VersionTripleTest, ParsesThreeNumbersOrNone) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"9.0.1", "9.0.1"}, {" 10.-2.+3x", "10.-2.3"}, {"7.1", "-1.-1.-1"},
      {"7.1.", "-1.-1.-1"}, {"7 .1.2", "-1.-1.-1"}, {"", "-1.-1.-1"},
  };
  for (const Case& c : cases) {
    // Starts from 1.2.3 to show that a failed parse overwrites the old fields.
    VersionTriple version(1, 2, 3);
    version.parse(c.text);
    EXPECT_EQ(version.toText(), c.expected) << c.text;
  }
}

TEST(VersionTripleTest, ComparesFieldsAsUnsigned) {
  const VersionTriple nine(9, 0, 0);
  VersionTriple failed;
  failed.parse("7.1");
  EXPECT_TRUE(failed.equals(VersionTriple(-1, -1, -1)));
  // Taken as unsigned, -1 is the greatest value there is, so it beats 9.
  EXPECT_TRUE(failed.isNewer(nine));
  EXPECT_TRUE(VersionTriple(9, 0, 1).isNewer(nine));
  EXPECT_TRUE(VersionTriple(8, 99, 99).isOlder(nine));
  EXPECT_TRUE(VersionTriple(9, 1, 0).isNewer(VersionTriple(9, 0, 7)));
  EXPECT_FALSE(nine.isNewer(nine));
  EXPECT_FALSE(nine.isOlder(nine));
  EXPECT_TRUE(nine.equals(VersionTriple(9, 0, 0)));
  VersionTriple set;
  set.set(1, 2, 3);
  EXPECT_EQ(set.toText(), "1.2.3");
}

TEST(VersionTripleTest, KnownVersionNumbersAreNineToEighteen) {
  for (int n = -2; n < 40; ++n) EXPECT_EQ(nolt::isKnownVersionNumber(n), n >= 9 && n <= 18) << n;
}

}  // namespace
