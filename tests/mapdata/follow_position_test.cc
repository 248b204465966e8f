#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "foundation/sphere_distance.h"
#include "mapdata/ViewBase.h"
#include "support/test_support.h"
#include "test_view.h"

namespace {

using magma::ViewBase;
using mapdata_test::TestView;
using P = TmPoint<int>;

constexpr double kDegree = std::numbers::pi / 180;
// 1 degree east, half a degree north.
const P kStart{3600000, 1800000};
// The keep rectangle, given with its corners swapped; centre (320, 240).
const geometry::Box kKeep{420, 340, 220, 140};
const P kKeepCentre{320, 240};

// Points at exact great-circle distances from the python oracle.
struct Placed {
  P point;
  double metres;
};
Placed placeAt(P from, double metres, double bearing) {
  std::ostringstream in;
  in << from.x << ' ' << from.y << ' ' << metres << ' ' << bearing << '\n';
  std::istringstream out(testsupport::runPython(testsupport::readFile(AMBREL_TEST_DATA_DIR "/haversine.py"), in.str()));
  Placed p{};
  out >> p.point.x >> p.point.y >> p.metres;
  return p;
}

class FollowPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setProjection("[Null()]", {-36000000, -36000000, 36000000, 36000000});
    ASSERT_TRUE(view.setViewportSize(640, 480));
    // 10 milliseconds of arc per pixel: 8 m is about 26 pixels.
    ASSERT_TRUE(view.setViewState(kStart, 10000, 0.0));
    ASSERT_FALSE(view.followPosition(kStart, kKeep, ViewBase::kKeepRotation));
    ASSERT_EQ(view.lastFollowedPosition(), kStart);
  }

  TestView view;
};

TEST_F(FollowPositionTest, SmallStepsInViewChangeNothing) {
  Placed five = placeAt(kStart, 5.0, 60);
  Placed nine = placeAt(kStart, 9.0, 60);
  ASSERT_NEAR(five.metres, 5.0, 0.05);
  ASSERT_NEAR(nine.metres, 9.0, 0.05);
  ASSERT_NEAR(nolt::distanceMas(kStart, five.point), 5.0, 0.05);
  const ViewState before = view.viewState();
  view.setRedrawLevel(0);

  EXPECT_FALSE(view.followPosition(five.point, kKeep, 0.3));  // even with another angle
  EXPECT_EQ(view.lastFollowedPosition(), kStart);
  EXPECT_EQ(view.viewState(), before);
  EXPECT_EQ(view.redrawLevel(), 0);

  // 9 m proceeds: inside the keep rectangle at the current angle, only the
  // position is recorded.
  EXPECT_FALSE(view.followPosition(nine.point, kKeep, ViewBase::kKeepRotation));
  EXPECT_EQ(view.lastFollowedPosition(), nine.point);
  EXPECT_EQ(view.viewState(), before);
}

TEST_F(FollowPositionTest, TurnsAboutThePositionBeyondOneDegree) {
  const P p = view.mapAt({350, 260});
  // Half a degree is not enough to turn.
  EXPECT_FALSE(view.followPosition(p, kKeep, 0.5 * kDegree));
  EXPECT_EQ(view.viewState().angle, 0.0);
  EXPECT_EQ(view.lastFollowedPosition(), p);

  const P q = view.mapAt({300, 200});
  const P before = view.unclippedScreen(q);
  EXPECT_TRUE(view.followPosition(q, kKeep, -2 * kDegree));
  EXPECT_DOUBLE_EQ(view.viewState().angle, 2 * std::numbers::pi - 2 * kDegree);
  EXPECT_EQ(view.viewState().scale, 10000);
  const P after = view.unclippedScreen(q);
  EXPECT_LE(std::abs(after.x - before.x), 1);
  EXPECT_LE(std::abs(after.y - before.y), 1);
  EXPECT_EQ(view.lastFollowedPosition(), q);
  EXPECT_EQ(view.redrawLevel(), 3);
}

TEST_F(FollowPositionTest, PlacementWhenLeavingTheKeepRectangle) {
  // Where the position must land: opposite its screen point S beyond the
  // keep rectangle's centre C at ((7 C - 3 S) / 4), divided toward zero; or
  // the rectangle's bottom middle.
  enum Target { kOpposite, kBottomMiddle };
  struct Case {
    const char* name;
    geometry::Box keep;
    P screen;  // about where the position shows before
    double angle;
    Target target;
    double wantAngle;
  } cases[] = {
      {"right edge, rotation kept", kKeep, {470, 250}, ViewBase::kKeepRotation, kOpposite, 0.0},
      // Negative numerators: about (-250 / 4, -850 / 4).
      {"toward zero", {0, 0, 100, 100}, {200, 400}, ViewBase::kKeepRotation, kOpposite, 0.0},
      {"given angle", kKeep, {470, 250}, 0.3, kBottomMiddle, 0.3},
      // Travel straight down the screen: heading 0, the angle stays.
      {"travel heading within 5 degrees", kKeep, {320, 400}, ViewBase::kTurnByTravel, kBottomMiddle, 0.0},
      // Travel to the right: t = atan2(dx, 0) = pi/2, heading -pi/2.
      {"travel heading turns", kKeep, {470, 240}, ViewBase::kTurnByTravel, kBottomMiddle, 1.5 * std::numbers::pi},
      // A single-point keep rectangle: S is taken as C, so the position goes
      // to it.
      {"point rectangle", {300, 200, 300, 200}, {420, 300}, ViewBase::kKeepRotation, kOpposite, 0.0},
  };
  for (const Case& c : cases) {
    SetUp();  // every position here is more than 8 m from the start
    const P p = view.mapAt(c.screen);
    const geometry::Rect keep(c.keep);
    const P centre = keep.centre();
    P s = view.unclippedScreen(p);
    ASSERT_LE(std::abs(s.x - c.screen.x) + std::abs(s.y - c.screen.y), 2) << c.name;
    if (keep.isEmptyOrPoint()) s = centre;
    const P target = c.target == kBottomMiddle ? P{centre.x, keep.maxY}
                                               : P{(7 * centre.x - 3 * s.x) / 4, (7 * centre.y - 3 * s.y) / 4};
    EXPECT_TRUE(view.followPosition(p, c.keep, c.angle)) << c.name;
    const P now = view.unclippedScreen(p);
    EXPECT_LE(std::abs(now.x - target.x), 1) << c.name << " x " << now.x << " want " << target.x;
    EXPECT_LE(std::abs(now.y - target.y), 1) << c.name << " y " << now.y << " want " << target.y;
    EXPECT_DOUBLE_EQ(view.viewState().angle, c.wantAngle) << c.name;
    EXPECT_EQ(view.lastFollowedPosition(), p) << c.name;
  }
}

TEST_F(FollowPositionTest, PositionWithoutAScreenPointIsCentred) {
  // Two degrees east: far outside the projector's clip square.
  const P far{kStart.x + 7200000, kStart.y};
  P screen = far;
  view.projectionQuery(screen, ViewBase::kMapToScreen);
  ASSERT_EQ(screen, kMissingPoint);
  EXPECT_TRUE(view.followPosition(far, kKeep, ViewBase::kKeepRotation));
  const P now = view.unclippedScreen(far);
  EXPECT_LE(std::abs(now.x - kKeepCentre.x), 1);
  EXPECT_LE(std::abs(now.y - kKeepCentre.y), 1);
}

TEST_F(FollowPositionTest, NonFiniteAnglesChangeNothing) {
  const P p = view.mapAt({470, 250});
  const ViewState before = view.viewState();
  EXPECT_FALSE(view.followPosition(p, kKeep, std::nan("")));
  EXPECT_FALSE(view.followPosition(p, kKeep, -HUGE_VAL));
  EXPECT_EQ(view.viewState(), before);
  EXPECT_EQ(view.lastFollowedPosition(), kStart);
}

TEST_F(FollowPositionTest, EveryNewViewStateForgetsThePosition) {
  ASSERT_TRUE(view.setViewState(std::nullopt, 12000));
  EXPECT_EQ(view.lastFollowedPosition(), kMissingPoint);
  // Without a last position even a small step is followed.
  Placed five = placeAt(kStart, 5.0, 200);
  EXPECT_FALSE(view.followPosition(five.point, kKeep, ViewBase::kKeepRotation));
  EXPECT_EQ(view.lastFollowedPosition(), five.point);
}

TEST(FollowPositionWithoutViewportTest, ReportsNoChange) {
  TestView view;
  view.setProjection("[Null()]", {-36000000, -36000000, 36000000, 36000000});
  EXPECT_FALSE(view.followPosition(kStart, kKeep, 0.3));
  EXPECT_EQ(view.viewState(), ViewState::unset);
}

}  // namespace
