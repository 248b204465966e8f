// The waypoint-order permutator against a python transcription of its rules,
// its worked cases and its refusal of too few points.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "foundation/exception.h"
#include "routing_core/RtgPermutator.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using Points = std::vector<TmPoint<int>>;

std::string tourText(const std::vector<uint32_t>& tour) {
  std::string text;
  for (uint32_t i : tour) text += (text.empty() ? "" : " ") + std::to_string(i);
  return text;
}

std::string tourOf(const Points& points) {
  rtgPermutator permutator;
  permutator.init(static_cast<uint32_t>(points.size()));
  for (uint32_t i = 0; i < points.size(); ++i) permutator.setEuclidianPoint(i, points[i].x, points[i].y);
  permutator.permute(0, static_cast<uint32_t>(points.size() - 1));
  return tourText(permutator.tour());
}

TEST(RtgPermutatorTest, WorkedCases) {
  struct Case {
    Points points;
    const char* tour;
  };
  const Case cases[] = {
      // Points 1 and 2 both make the tour 40 long: 1 goes in first (lower
      // index), then 2 before it.
      {{{0, 0}, {30, 0}, {10, 0}, {40, 0}}, "0 2 1 3"},
      // After 1, point 2 costs 52 between (0, 1) and between (1, 3): the
      // pair nearer the start wins.
      {{{0, 0}, {20, 0}, {20, 10}, {40, 0}}, "0 2 1 3"},
      // A square: both corners tie at first, the lower index goes in.
      {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, "0 1 2 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(tourOf(c.points), c.tour);
}

TEST(RtgPermutatorTest, RandomSetsMatchTheTranscription) {
  std::mt19937 random(20261215);
  // The whole geographic range in milliseconds of arc.
  std::uniform_int_distribution<int32_t> longitude(-648000000, 648000000);
  std::uniform_int_distribution<int32_t> latitude(-324000000, 324000000);
  std::uniform_int_distribution<uint32_t> count(4, 12);
  std::ostringstream input;
  std::vector<std::string> tours;
  for (int set = 0; set < 500; ++set) {
    Points points(count(random));
    for (auto& p : points) {
      p = {longitude(random), latitude(random)};
      input << p.x << ' ' << p.y << ' ';
    }
    input << '\n';
    tours.push_back(tourOf(points));
  }
  std::istringstream expected(testsupport::runPython(
      testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/permutator_oracle.py"), input.str()));
  std::string line;
  for (size_t set = 0; set < tours.size(); ++set) {
    ASSERT_TRUE(std::getline(expected, line)) << set;
    EXPECT_EQ(tours[set], line) << "set " << set;
  }
}

TEST(RtgPermutatorTest, TooFewPointsAreRefused) {
  rtgPermutator permutator;
  std::string error = testsupport::errorOf<nolt::exception>([&] { permutator.init(3); });
  EXPECT_NE(error.find("rtgPermutator::init cannot use permutator for less than 4 points"), std::string::npos)
      << error;
  EXPECT_TRUE(permutator.tour().empty());
}

TEST(RtgPermutatorTest, APointSetAfterPermuteIsMeasuredAgain) {
  rtgPermutator permutator;
  permutator.init(4);
  const Points points = {{0, 0}, {30, 0}, {10, 0}, {40, 0}};
  for (uint32_t i = 0; i < 4; ++i) permutator.setEuclidianPoint(i, points[i].x, points[i].y);
  permutator.permute(0, 3);
  EXPECT_EQ(tourText(permutator.tour()), "0 2 1 3");
  // Moving point 1 to x = 5 puts it first; stale distances would keep 0 2 1 3.
  permutator.setEuclidianPoint(1, 5, 0);
  permutator.permute(0, 3);
  EXPECT_EQ(permutator.distance(0, 1), 5u);
  EXPECT_EQ(tourText(permutator.tour()), "0 1 2 3");
}

}  // namespace
