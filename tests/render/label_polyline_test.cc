// Label polylines: lengths, samples, candidate positions, points along the
// line and the offset pieces.
#include "render/label_polyline.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

using laytext_engine::layPosition;
using laytext_engine::layVector;
using Points = std::vector<TmPoint<int>>;

layVector line(const Points& points, std::int32_t step) { return layVector(geometry::VectorC(points), step); }

// Joins with single spaces and gives an empty string for no values, the form in which the script's
// output is compared.
std::string joined(const std::vector<std::int32_t>& values) {
  std::string text;
  for (std::int32_t v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

TEST(LabelPolylineTest, TwoPointLineLengthsSamplesAndPositions) {
  // Width 5 over step 5 is one sample, so each score below equals the sample at its position: 2
  // and 5 forwards, -2 and -5 for the reversed reading, which runs against x.
  const layVector lv = line({{10, 0}, {20, 0}}, 5);
  EXPECT_EQ(lv.length(), 10);
  EXPECT_EQ(lv.forwardSamples(), (std::vector<std::int32_t>{2, 5}));
  EXPECT_EQ(lv.backwardSamples(), (std::vector<std::int32_t>{-2, -5}));
  EXPECT_EQ(lv.cumulativeAt(false, 1), 10);
  EXPECT_EQ(lv.cumulativeAt(true, 0), 0);
  std::vector<layPosition> positions = lv.candidatePositions(5);
  // Stops here on a wrong count, as the loop below indexes four entries.
  ASSERT_EQ(positions.size(), 4u);
  const layPosition expected[] = {{0, false, 2}, {5, false, 5}, {0, true, -2}, {5, true, -5}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(positions[i].position, expected[i].position) << i;
    EXPECT_EQ(positions[i].reversed, expected[i].reversed) << i;
    EXPECT_EQ(positions[i].score, expected[i].score) << i;
  }
  // A text narrower than the step spans no sample.
  for (const layPosition& p : lv.candidatePositions(4)) EXPECT_EQ(p.score, 0);
  // A step far beyond the line leaves no samples.
  const layVector sparse = line({{10, 0}, {20, 0}, {20, 400}}, 100000);
  EXPECT_TRUE(sparse.forwardSamples().empty());
  EXPECT_TRUE(sparse.backwardSamples().empty());
}

TEST(LabelPolylineTest, PointsAlongTheLine) {
  // Two segments of 50 each. Distance 25 forwards is halfway along the first, (15,20); reversed,
  // distances count from the last point, so 25 gives (30,65) and the full length the first point.
  // The middle, at 50, falls on the shared vertex.
  const layVector lv = line({{0, 0}, {30, 40}, {30, 90}}, 10);
  EXPECT_EQ(lv.length(), 100);
  EXPECT_EQ(lv.pointAt(0, false), (TmPoint<int>{0, 0}));
  EXPECT_EQ(lv.pointAt(lv.length(), true), (TmPoint<int>{0, 0}));
  EXPECT_EQ(lv.pointAt(25, false), (TmPoint<int>{15, 20}));
  EXPECT_EQ(lv.pointAt(25, true), (TmPoint<int>{30, 65}));
  EXPECT_EQ(lv.midPoint(), (TmPoint<int>{30, 40}));
  // The distance is measured back from the second point: 3 short of (10,0) is (7,0).
  EXPECT_EQ(layVector::pointBefore({0, 0}, {10, 0}, 3), (TmPoint<int>{7, 0}));
  // A repeated point is stepped over rather than divided by.
  const layVector repeated = line({{5, 5}, {5, 5}, {15, 5}}, 4);
  EXPECT_EQ(repeated.pointAt(0, false), (TmPoint<int>{5, 5}));
  EXPECT_EQ(repeated.pointAt(4, false), (TmPoint<int>{9, 5}));
  EXPECT_EQ(repeated.forwardSamples(), (std::vector<std::int32_t>{2, 4, 4}));
}

TEST(LabelPolylineTest, OffsetChordAndParallelPieces) {
  layVector lv = line({{0, 0}, {50, 30}, {100, 0}}, 10);
  // The chord joins the first and last points, dropping the bend, and shifts by half of the 20
  // given, hence y = -10 below.
  lv.toOffsetChord(20, 1);
  ASSERT_EQ(lv.count(), 2u);
  // Side 1 lies towards (dy, -dx): up for a chord running right.
  EXPECT_EQ(lv[0], (TmPoint<int>{0, -10}));
  EXPECT_EQ(lv[1], (TmPoint<int>{100, -10}));
  EXPECT_EQ(lv.length(), 100);
  // Ten samples for length 100 at step 10: the samples follow the new chord, not the longer bent
  // line.
  EXPECT_EQ(lv.forwardSamples().size(), 10u);
  // Works on the chord already shifted: side 0 moves it 10 the other way, from y = -10 back to 0.
  lv.toOffsetChord(20, 0);
  EXPECT_EQ(lv[0], (TmPoint<int>{0, 0}));

  // First and last points coincide, so the chord has no direction to offset along; it must still
  // come out as two points, of length 0.
  layVector closed = line({{0, 0}, {40, 0}, {0, 30}, {0, 0}}, 10);
  closed.toOffsetChord(20, 1);
  EXPECT_EQ(closed.count(), 2u);
  EXPECT_EQ(closed.length(), 0);

  geometry::Vector first, second;
  // Unlike the offset chord, the pieces lie the full distance of 12 away, one on each side; the
  // first is on the side opposite to side 1 above.
  laytext_engine::parallelPieces({0, 0}, {100, 0}, first, second, 12);
  ASSERT_EQ(first.count(), 2u);
  ASSERT_EQ(second.count(), 2u);
  EXPECT_EQ(first[0], (TmPoint<int>{0, 12}));
  EXPECT_EQ(first[1], (TmPoint<int>{100, 12}));
  EXPECT_EQ(second[0], (TmPoint<int>{0, -12}));
  EXPECT_EQ(second[1], (TmPoint<int>{100, -12}));
}

// A line rebuilt from another polyline, a longer one sampled before, is the
// line made afresh from it: nothing of the old points, lengths or samples
// stays.
TEST(LabelPolylineTest, ARebuiltLineIsAFreshOne) {
  layVector reused = line({{0, 0}, {40, 30}, {90, 30}, {90, 100}}, 5);
  ASSERT_FALSE(reused.forwardSamples().empty());
  // All three cases go through the same object, so each could also inherit remains of the one
  // before: two points, then a single point without any segment, then four points with a repeated
  // one.
  for (const auto& [points, step] : std::vector<std::pair<Points, std::int32_t>>{
           {{{10, 10}, {60, 10}}, 3}, {{{5, 5}}, 5}, {{{0, 0}, {30, 40}, {30, 40}, {0, 80}}, 7}}) {
    reused.rebuild(geometry::VectorC(points), step);
    const layVector fresh = line(points, step);
    ASSERT_EQ(reused.count(), fresh.count());
    for (std::uint32_t i = 0; i < fresh.count(); ++i) EXPECT_EQ(reused[i], fresh[i]);
    EXPECT_EQ(reused.step(), fresh.step());
    EXPECT_EQ(reused.forwardLengths(), fresh.forwardLengths());
    EXPECT_EQ(reused.backwardLengths(), fresh.backwardLengths());
    EXPECT_EQ(reused.forwardSamples(), fresh.forwardSamples());
    EXPECT_EQ(reused.backwardSamples(), fresh.backwardSamples());
  }
}

// Four times a segment's length is the floored root of 16 (dx^2 + dy^2), also
// where that lies just below a whole number and about the 32-bit limit.
TEST(LabelPolylineTest, QuadrupleLengthIsTheFlooredRoot) {
  // Bisection in integers, free of floating-point rounding. The middle stays below 2^32, so its
  // square fits 64 bits, and once the bounds are neighbours the lower is the floored root: 16 x
  // (3^2 + 4^2) = 400 gives 20.
  const auto flooredRoot = [](std::uint64_t n) {
    std::uint64_t low = 0, high = 1ull << 32;  // low^2 <= n < high^2
    while (high - low > 1) {
      const std::uint64_t middle = (low + high) / 2;
      (middle * middle <= n ? low : high) = middle;
    }
    return static_cast<std::int32_t>(low);
  };
  std::vector<TmPoint<int>> spans;
  for (int dx = -300; dx <= 300; dx += 3) {
    for (int dy = 0; dy <= 300; ++dy) spans.push_back({dx, dy});
  }
  // 16 x 16384^2 is exactly 2^32, so these spans lie on both sides of the 32-bit limit.
  for (int dx = 16370; dx <= 16400; ++dx) {
    for (int dy = 0; dy <= 40; ++dy) spans.push_back({dx, dy});
  }
  for (const TmPoint<int>& d : spans) {
    // Widened before multiplying, since the expected value itself must not overflow 32 bits.
    const auto squared = 16 * (static_cast<std::uint64_t>(std::int64_t{d.x} * d.x) + std::uint64_t(d.y) * d.y);
    ASSERT_EQ(laytext_engine::quadrupleLength({7, -3}, {7 + d.x, -3 + d.y}), flooredRoot(squared)) << d.x << "," << d.y;
  }
}

// Lines of coordinates lowest..highest: the view's own, and ones that reach
// past its left and top edges, where points round towards minus infinity.
struct CoordinateRange {
  int lowest;
  int highest;
};

class RandomLinesTest : public testing::TestWithParam<CoordinateRange> {};

TEST_P(RandomLinesTest, MatchThePythonTranscription) {
  // The fixed seed repeats the same lines from run to run with a given standard library. Both
  // sides work from the same drawn values, so no expected numbers are stored here.
  std::mt19937 random(41);
  std::uniform_int_distribution<int> coordinate(GetParam().lowest, GetParam().highest);
  std::string input, ours;
  for (int n = 0; n < 1000; ++n) {
    // Steps run from 1 to 40, never 0; widths from 0 to 199, so some texts are narrower than a
    // step; lines have 2 to 8 points.
    const int step = 1 + static_cast<int>(random() % 40);
    const int width = static_cast<int>(random() % 200);
    Points points(2 + random() % 7);
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Now and then a repeated point.
      points[i] = i > 0 && random() % 8 == 0 ? points[i - 1] : TmPoint<int>{coordinate(random), coordinate(random)};
    }
    // One input line per polyline: step, width, then the points as x,y. Ours answers each with
    // four lines, F, S, P and M, and the script's output has to match them character by character.
    input += std::to_string(step) + " " + std::to_string(width);
    for (const TmPoint<int>& p : points) input += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    input += "\n";
    const layVector lv = line(points, step);
    ours += "F " + joined(lv.forwardLengths()) + " | " + joined(lv.backwardLengths()) + "\n";
    ours += "S " + joined(lv.forwardSamples()) + " | " + joined(lv.backwardSamples()) + "\n";
    std::string positions;
    for (const layPosition& p : lv.candidatePositions(width)) {
      positions += (positions.empty() ? "" : " ") + std::to_string(p.position) + "," + (p.reversed ? "1" : "0") +
                   "," + std::to_string(p.score);
    }
    ours += "P " + positions + "\n";
    const TmPoint<int> mid = lv.midPoint();
    ours += "M " + std::to_string(mid.x) + "," + std::to_string(mid.y) + "\n";
  }
  const std::string theirs = testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/lay_vector.py"), input);
  std::istringstream a(ours), b(theirs), lines(input);
  std::string x, y, in;
  for (int i = 0; std::getline(a, x); ++i) {
    ASSERT_TRUE(std::getline(b, y));
    // Four output lines belong to one input line, so the next is read at i = 0, 4, 8 and so on; a
    // mismatch then prints the polyline that caused it.
    if (i % 4 == 0) std::getline(lines, in);
    ASSERT_EQ(x, y) << in;
  }
}

// Both ranges hold 401 values and restart from the same seed; they differ in where the coordinates
// lie, the second mostly below zero.
INSTANTIATE_TEST_SUITE_P(LabelPolylineTest, RandomLinesTest,
                         testing::Values(CoordinateRange{0, 400}, CoordinateRange{-300, 100}));

}  // namespace
