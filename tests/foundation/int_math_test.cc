/*
 * Checks integer roots, powers and ranges, some plane geometry, and distances on a sphere. Two
 * tests draw random inputs from fixed seeds, pass them to Python as text and read its answers back
 * in the same order, so the input list and the output lines must stay in step. The others use
 * hand-picked values at the edges: overflow, clamping, halves, and lines or angles with no length.
 */
#include "foundation/int_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/sphere_distance.h"
#include "support/test_support.h"

namespace {

using nolt::TmPoint;

TEST(IntMathTest, IntegerSqrtMatchesPythonIsqrt) {
  // 0xFFFE0001 is 65535 squared, the largest square in 32 bits. Its root is 65535, while
  // 0xFFFE0000, one less, must give 65534.
  std::vector<uint32_t> values = {0, 1, 2, 3, 4, 65535, 65536, 0xFFFFFFFF, 0xFFFE0001, 0xFFFE0000};
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    uint32_t v = random();
    // Unshifted draws are nearly all large. Shifting every other one right by 0 to 31 bits spreads
    // the values over all magnitudes.
    values.push_back(i % 2 ? v : v >> (v % 32));  // small values too
  }
  std::string input;
  for (uint32_t v : values) input += std::to_string(v) + '\n';
  std::string oracle = testsupport::runPython(
      "import sys, math\n"
      "print('\\n'.join(str(math.isqrt(int(l))) for l in sys.stdin.read().split()))\n",
      input);
  std::istringstream expected(oracle);
  for (uint32_t v : values) {
    uint32_t root;
    ASSERT_TRUE(expected >> root);
    ASSERT_EQ(nolt::integerSqrt(v), root) << v;
  }
}

TEST(IntMathTest, PowersHypotAndRanges) {
  EXPECT_EQ(nolt::integerPower(7, 0), 1u);
  EXPECT_EQ(nolt::integerPower(10, 19), 10000000000000000000u);
  EXPECT_EQ(nolt::integerPower(2, 64), 0u);  // modulo 2^64
  EXPECT_EQ(nolt::integerPower(3, 41), 18026252303461234787u);  // wrapped
  EXPECT_EQ(nolt::integerPower(0xFFFFFFFF, 2), 0xFFFFFFFE00000001u);

  EXPECT_EQ(nolt::hypotInt(3, 4), 5);
  EXPECT_EQ(nolt::hypotInt(-1, 1), 1);
  // The true length is about 3037000499, more than an int32_t holds, so the result stops at
  // INT32_MAX.
  EXPECT_EQ(nolt::hypotInt(INT32_MIN, INT32_MIN), INT32_MAX);

  int32_t lower = 0, upper = 0;
  nolt::extendRange(5, -3, 2, lower, upper);
  EXPECT_EQ(lower, -3);
  EXPECT_EQ(upper, 5);
  // The bounds are overwritten, not widened: upper was 5 from the call before and must now be 2,
  // the largest of the three new values.
  nolt::extendRange(1, 2, -9, lower, upper);
  EXPECT_EQ(lower, -9);
  EXPECT_EQ(upper, 2);
}

TEST(IntMathTest, PerpendicularFootOnTheWholeLine) {
  TmPoint<int> foot{-1, -1};
  nolt::perpendicularFoot(foot, {5, 5}, {0, 0}, {10, 0});
  EXPECT_EQ(foot, (TmPoint<int>{5, 0}));
  // Beyond the segment: the line is not clamped.
  nolt::perpendicularFoot(foot, {20, 3}, {0, 0}, {10, 0});
  EXPECT_EQ(foot, (TmPoint<int>{20, 0}));
  // Rounded by floor(x + 0.5): the foot of (1, 0) on y = x is (0.5, 0.5).
  nolt::perpendicularFoot(foot, {1, 0}, {0, 0}, {2, 2});
  EXPECT_EQ(foot, (TmPoint<int>{1, 1}));
  nolt::perpendicularFoot(foot, {-1, 0}, {0, 0}, {2, 2});
  EXPECT_EQ(foot, (TmPoint<int>{0, 0}));  // -0.5 rounds up
  // Both ends of the line are the same point, so there is no direction to project on and foot must
  // keep the value it had before the call.
  foot = {7, 7};
  nolt::perpendicularFoot(foot, {1, 2}, {3, 3}, {3, 3});
  EXPECT_EQ(foot, (TmPoint<int>{7, 7}));
}

TEST(IntMathTest, CosineAtVertexAndAngleDifference) {
  EXPECT_DOUBLE_EQ(nolt::cosineAtVertex({1, 0}, {0, 0}, {0, 1}), 0.0);
  EXPECT_DOUBLE_EQ(nolt::cosineAtVertex({1, 0}, {0, 0}, {-3, 0}), -1.0);
  EXPECT_DOUBLE_EQ(nolt::cosineAtVertex({1, 1}, {0, 0}, {2, 0}), std::sqrt(0.5));
  EXPECT_EQ(nolt::cosineAtVertex({4, 4}, {0, 0}, {4, 4}), 1.0);
  // The vertex is the second argument. When either arm has no length the angle is undefined, and
  // infinity, which no cosine can be, marks that.
  EXPECT_EQ(nolt::cosineAtVertex({0, 0}, {0, 0}, {4, 4}), std::numeric_limits<double>::infinity());
  EXPECT_EQ(nolt::cosineAtVertex({4, 4}, {0, 0}, {0, 0}), std::numeric_limits<double>::infinity());

  EXPECT_DOUBLE_EQ(nolt::angleDifference(0.5, 2.0), 1.5);
  // The plain difference is 2 pi - 0.2. The shorter way round the circle is 0.2.
  EXPECT_NEAR(nolt::angleDifference(0.1, 2 * M_PI - 0.1), 0.2, 1e-12);
  EXPECT_NEAR(nolt::angleDifference(-3.0, 3.0), 2 * M_PI - 6.0, 1e-12);
}

TEST(SphereDistanceTest, MatchesTheLawOfCosinesInPython) {
  std::mt19937 random(5);
  // 648000000 stands for half a turn, so longitudes cover the full circle and latitudes run from
  // pole to pole.
  std::uniform_int_distribution<int> lon(-648000000, 648000000), lat(-324000000, 324000000);
  std::vector<TmPoint<int>> points;
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    points.push_back({lon(random), lat(random)});
    input += std::to_string(points.back().x) + ' ' + std::to_string(points.back().y) + '\n';
  }
  std::string oracle = testsupport::runPython(
      "import sys, math\n"
      "v = list(map(int, sys.stdin.read().split()))\n"
      "p = [(v[i] * math.pi / 648000000, v[i + 1] * math.pi / 648000000)"
      " for i in range(0, len(v), 2)]\n"
      "for i in range(0, len(p), 2):\n"
      "    (x1, y1), (x2, y2) = p[i], p[i + 1]\n"
      "    c = math.sin(y1) * math.sin(y2) + math.cos(y1) * math.cos(y2) * math.cos(x2 - x1)\n"
      "    print(repr(math.acos(max(-1.0, min(1.0, c))) * 6380935.276))\n",
      input);
  std::istringstream expected(oracle);
  // Points are used in pairs, 0 with 1, 2 with 3 and so on, just as the Python loop steps by two;
  // 2000 points give 1000 distances.
  for (size_t i = 0; i < points.size(); i += 2) {
    double metres;
    ASSERT_TRUE(expected >> metres);
    ASSERT_NEAR(nolt::distanceMas(points[i], points[i + 1]), metres, 1e-6) << i;
  }
  // Half the equator: pi * 6380935.276 metres.
  EXPECT_EQ(nolt::distanceMas({0, 0}, {648000000, 0}), 20046299.386113558);
  // The law of cosines alone gives about 0.1 m here (sin^2 + cos^2 rounds below 1).
  EXPECT_EQ(nolt::distanceMas({123456, -98765}, {123456, -98765}), 0.0);
}

}  // namespace
