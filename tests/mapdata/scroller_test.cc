/*
 * Checks scrolling at three levels: the arithmetic of a single scroller, a view moved through two
 * of them, and the ranges a mover computes, compared with a Python script. The mover sets both
 * scrollers from the view's centre, so position 0 stands for the current centre and the limits are
 * distances to the boundary. A scroll moves the centre by a fraction of the page, after which the
 * mover sets the scrollers again.
 */
#include "mapdata/Scroller.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "foundation/convertor/screen_projector.h"
#include "mapdata/LatLonMover.h"
#include "support/test_support.h"
#include "test_view.h"

namespace {

using mapview::SimpleScroller;
using P = TmPoint<int>;

const geometry::Box kBoundary{-1000000, -1000000, 1000000, 1000000};

// The step is a fraction of the page, with 2 added before dividing by 5: page 7 and command 33
// give (3 * 7 + 2) / 5 = 4, and command 34 negates that. With page 2000000000, four times the page
// exceeds 32 bits although the result fits. Commands 19 and 0 give no step.
TEST(ScrollerTest, StepsForCommands) {
  SimpleScroller scroller(nullptr);
  struct Case {
    std::int32_t page;
    int command;
    std::int32_t step;
  } cases[] = {{1000, 17, 200}, {1000, 18, -200}, {1000, 33, 600}, {1000, 34, -600}, {1000, 49, 800},
               {1000, 50, -800}, {7, 33, 4},      {7, 34, -4},      {1000, 19, 0},    {1000, 0, 0},
               {-800, 17, -159},  // a reversed range's page: (-800 + 2) / 5
               {2000000000, 49, 1600000000}};
  for (const Case& c : cases) {
    // The widest range, so that the pages in the table are not cut down; its width, 4294967294,
    // does not fit in 32 bits.
    scroller.setRange(0, -2147483647, 2147483647, c.page);
    ASSERT_EQ(scroller.page(), c.page);
    EXPECT_EQ(scroller.stepFor(c.command), c.step) << c.page << " " << c.command;
  }
}

// One limit at most is applied to the position: in the reversed case 0 is cut to the maximum,
// -300, and not raised to the minimum, 500, afterwards. The page is capped at maximum - minimum,
// there -800.
TEST(ScrollerTest, SetRangeHoldsPositionAndPage) {
  SimpleScroller scroller(nullptr);
  struct Case {
    std::int32_t position, minimum, maximum, page;
    std::int32_t wantPosition, wantPage;
  } cases[] = {
      {800, -500, 300, 100, 300, 100},
      {-900, -500, 300, 100, -500, 100},
      {12, -500, 300, 100, 12, 100},
      {0, -500, 300, 5000, 0, 800},  // a page larger than the range is the range
      // A reversed range: held against the maximum first, a negative page.
      {0, 500, -300, 1000, -300, -800},
  };
  for (const Case& c : cases) {
    scroller.setRange(c.position, c.minimum, c.maximum, c.page);
    EXPECT_EQ(scroller.position(), c.wantPosition);
    EXPECT_EQ(scroller.minimum(), c.minimum);
    EXPECT_EQ(scroller.maximum(), c.maximum);
    EXPECT_EQ(scroller.page(), c.wantPage);
  }
}

TEST(ScrollerTest, ChangedIsCalledAfterSetRange) {
  struct Counting : SimpleScroller {
    using SimpleScroller::SimpleScroller;
    // Reads the page inside the hook, so the test fails if changed() runs before the new values
    // are stored.
    void changed() override { seenPage = page(); }
    std::int32_t seenPage = -1;
  } scroller(nullptr);
  scroller.setRange(0, 0, 10, 4);
  EXPECT_EQ(scroller.seenPage, 4);
}

class ScrolledViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setProjection("[Null()]", kBoundary);
    view.createLatLonMover(&first, &second);
    ASSERT_TRUE(view.setViewportSize(640, 480));
  }

  mapdata_test::TestView view;
  SimpleScroller first{&view};
  SimpleScroller second{&view};
};

TEST_F(ScrolledViewTest, UnrotatedViewOnTheWestEdge) {
  ASSERT_TRUE(view.setViewState(P{-1000000, 0}, 5000, 0.0));
  // Limits are distances from the centre: on the west edge nothing lies behind and the full
  // 2000000 lies ahead.
  EXPECT_EQ(first.minimum(), 0);
  EXPECT_EQ(first.maximum(), 2000000);
  EXPECT_EQ(second.minimum(), -1000000);
  EXPECT_EQ(second.maximum(), 1000000);
  EXPECT_EQ(first.position(), 0);
  // 640 and 480 pixels at 5 units per pixel.
  EXPECT_NEAR(first.page(), 3200, 5);
  EXPECT_NEAR(second.page(), 2400, 5);

  // Back is held at the edge; forward moves east by 3/5 of a page.
  first.scroll(SimpleScroller::kThreeFifthsBack);
  EXPECT_EQ(view.viewState().centreX, -1000000);
  // Computed before the scroll, since the mover sets the scroller anew after it.
  const std::int32_t step = (3 * first.page() + 2) / 5;
  first.scroll(SimpleScroller::kThreeFifthsForward);
  EXPECT_EQ(view.viewState().centreX, -1000000 + step);
  EXPECT_EQ(view.viewState().centreY, 0);
  // The mover has been updated for the new centre: positions back to 0.
  EXPECT_EQ(first.position(), 0);
  EXPECT_EQ(first.minimum(), -step);
  // The second axis runs north.
  second.scroll(SimpleScroller::kFifthForward);
  EXPECT_EQ(view.viewState().centreY, (second.page() + 2) / 5);
}

TEST_F(ScrolledViewTest, HalfTurnTakesTheGeneralBranch) {
  const P centre{300000, -200000};
  ASSERT_TRUE(view.setViewState(centre, 5000, std::numbers::pi));
  // sin(pi) in doubles is about 1.2e-16, not 0.
  ASSERT_NE(std::sin(std::numbers::pi), 0.0);
  // After a half turn, forward runs west and south, so the limits swap sides: from x = 300000 the
  // west edge is 1300000 ahead and the east edge 700000 behind.
  EXPECT_EQ(first.minimum(), centre.x - 1000000);
  EXPECT_EQ(first.maximum(), centre.x + 1000000);
  EXPECT_EQ(second.minimum(), centre.y - 1000000);
  EXPECT_EQ(second.maximum(), centre.y + 1000000);
  EXPECT_GT(first.page(), 0);
  EXPECT_GT(second.page(), 0);
  const std::int32_t fifth = (first.page() + 2) / 5;
  first.scroll(SimpleScroller::kFifthForward);
  EXPECT_EQ(view.viewState().centreX, centre.x - fifth);  // west
  EXPECT_EQ(view.viewState().centreY, centre.y);
}

TEST_F(ScrolledViewTest, NoMoverNoMove) {
  mapdata_test::TestView bare;
  bare.setProjection("[Null()]", kBoundary);
  ASSERT_TRUE(bare.setViewportSize(640, 480));
  const ViewState before = bare.viewState();
  bare.applyScrollers();
  EXPECT_EQ(bare.viewState(), before);
}

TEST(LatLonMoverTest, RangesMatchShapelyForRandomAngles) {
  convertor::ScreenProjector projector;
  projector.setRecipe("[Null()]");
  const geometry::Box b{-3000000, -1000000, 5000000, 4000000};
  projector.setBoundary(b);
  SimpleScroller first(nullptr), second(nullptr);
  magma::LatLonMover mover(projector, &first, &second);

  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> angles(0.0, 2 * std::numbers::pi);
  // Centres lie strictly inside the boundary, so the ranges include 0, as the first axis is
  // checked for below.
  std::uniform_int_distribution<int> xs(b.minX + 1, b.maxX - 1), ys(b.minY + 1, b.maxY - 1);
  std::ostringstream input;
  std::vector<std::string> ours;
  for (int i = 0; i < 20; ++i) {
    ViewState state{xs(random), ys(random), 4000, angles(random)};
    projector.setViewState({640, 480}, state);
    mover.update(state);
    // 17 significant digits carry a double exactly, so the script works with the same angle.
    input.precision(17);
    input << b.minX << ' ' << b.minY << ' ' << b.maxX << ' ' << b.maxY << ' ' << state.centreX << ' ' << state.centreY
          << ' ' << state.angle << '\n';
    ours.push_back(std::to_string(first.minimum()) + ' ' + std::to_string(first.maximum()) + ' ' +
                   std::to_string(second.minimum()) + ' ' + std::to_string(second.maximum()));
    EXPECT_LE(first.minimum(), 0);
    EXPECT_GE(first.maximum(), 0);
    EXPECT_GT(first.page(), 0);
    EXPECT_EQ(mover.origin(), (P{state.centreX, state.centreY}));
  }
  // One run of the script answers for the 20 states, a line each in input order. The comparison is
  // of exact text, so a limit off by one unit fails.
  std::istringstream oracle(
      testsupport::runPython(testsupport::readFile(AMBREL_TEST_DATA_DIR "/scroll_ranges.py"), input.str()));
  std::string line;
  for (const std::string& mine : ours) {
    ASSERT_TRUE(std::getline(oracle, line));
    EXPECT_EQ(mine, line);
  }
}

}  // namespace
