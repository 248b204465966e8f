/*
 * Checks a 32-bit multiply-then-divide that rounds halves away from zero (7 * 3 / 2 = 10.5 gives
 * 11) and returns -1 for a zero divisor or a result too large.
 */
#include "platform/mul_div.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  struct Case {
    std::int32_t a, b, c, result;
  } cases[] = {
      {7, 3, 2, 11},          {-7, 3, 2, -11},        {7, -3, 2, -11},
      {-7, -3, 2, 11},        {7, 3, -2, -11},        {10, 10, 3, 33},
      {1, 2, 0, -1},          {INT32_MAX, 2, 1, -1},  {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {5, 1, 10, 1}, {4, 1, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::mulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
  }
}

}  // namespace
