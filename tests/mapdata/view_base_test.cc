/*
 * Checks the view base through a recording subclass: how it accepts a viewport, keeps its state in
 * range and converts points between map, planar and screen coordinates. A view refuses a state
 * until it has a viewport size. State changes raise the redraw level and save the state they
 * replace, so tests set the level to 0 before the step they watch. The last test sends points
 * through deliver, which projects them to the screen and hands them to processEntity.
 */
#include "mapdata/ViewBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>

#include "foundation/geometry/vector.h"
#include "support/test_support.h"
#include "test_view.h"

namespace {

using mapdata_test::TestView;
using P = TmPoint<int>;

const geometry::Box kViewBoundary{-1000000, -1000000, 1000000, 1000000};

// A view on "[Null()]" over kViewBoundary with a 640 x 480 viewport.
void setUp(TestView& view, std::int32_t width = 640, std::int32_t height = 480) {
  // The projection comes first because setting the size derives the maximum scale and the default
  // centre from the boundary. A failed ASSERT here returns from this helper alone, and the calling
  // test goes on.
  view.setProjection("[Null()]", kViewBoundary);
  ASSERT_TRUE(view.setViewportSize(width, height));
}

TEST(ViewBaseTest, ViewportSize) {
  TestView view;
  EXPECT_FALSE(view.setViewState(P{0, 0}, 2000, 0.0));  // no viewport yet
  EXPECT_EQ(view.viewState(), ViewState::unset);
  view.setProjection("[Null()]", kViewBoundary);
  EXPECT_FALSE(view.setViewportSize(0, 480));
  EXPECT_FALSE(view.setViewportSize(640, 0));
  EXPECT_FALSE(view.setViewportSize(-640, 480));
  // Refused sizes leave the width at its unset value and ask for no redraw.
  EXPECT_EQ(view.viewportWidth(), INT32_MIN);
  EXPECT_EQ(view.redrawLevel(), 0);

  ASSERT_TRUE(view.setViewportSize(640, 480));
  EXPECT_EQ(view.redrawLevel(), 3);
  EXPECT_EQ(view.screenProjector().screenSize(), (P{640, 480}));
  // The boundary's diagonal over the shorter side.
  EXPECT_EQ(view.maximumScale(), static_cast<std::int32_t>(std::floor(2000000 * std::sqrt(2.0) * 1000 / 480 + 0.5)));
  // Cleared to show that setting the same size again is accepted, but raises no redraw and records
  // no previous state.
  view.setRedrawLevel(0);
  ViewState before = view.viewState();
  EXPECT_TRUE(view.setViewportSize(640, 480));
  EXPECT_EQ(view.redrawLevel(), 0);
  EXPECT_EQ(view.previousViewState(), ViewState::unset);
  EXPECT_EQ(view.viewState(), before);
}

TEST(ViewBaseTest, UnsetCentreTakesTheBoundarysFitCentre) {
  TestView view;
  view.setProjection("[Null()]", {0, 0, 1000000, 2000000});
  ASSERT_TRUE(view.setViewportSize(400, 300));
  // With no centre set, the view takes the middle of the boundary, and the scale is 1000, the
  // lowest that is allowed.
  EXPECT_EQ(view.viewState().centreX, 500000);
  EXPECT_EQ(view.viewState().centreY, 1000000);
  EXPECT_EQ(view.viewState().scale, 1000);
}

double pythonValue(const std::string& expression) {
  // repr prints enough digits for strtod to give back the same double, so the angles can be
  // compared with EXPECT_EQ.
  std::string out = testsupport::runPython("import math\nprint(repr(" + expression + "))\n");
  return std::strtod(out.c_str(), nullptr);
}

TEST(ViewBaseTest, StateIsBroughtIntoRange) {
  TestView view;
  setUp(view);
  const std::int32_t maxScale = view.maximumScale();
  // One view runs through the cases in order, and nullopt keeps what the case before it left, so
  // reordering them changes the expected values. An angle of 2 pi counts as in range. For 5 pi the
  // expected value repeats the two subtractions of 2 pi instead of using pi, because their
  // rounding is part of the result.
  struct Case {
    const char* name;
    std::optional<P> centre;
    std::optional<std::int32_t> scale;
    std::optional<double> angle;
    P wantCentre;
    std::int32_t wantScale;
    double wantAngle;
  } cases[] = {
      {"angle -pi/2", P{10, 20}, 5000, -std::numbers::pi / 2, {10, 20}, 5000, pythonValue("1.5*math.pi")},
      {"angle 2 pi stays", std::nullopt, std::nullopt, 2 * std::numbers::pi, {10, 20}, 5000, 2 * std::numbers::pi},
      {"angle 5 pi", std::nullopt, std::nullopt, 5 * std::numbers::pi, {10, 20}, 5000, pythonValue("5*math.pi - 2*math.pi - 2*math.pi")},
      {"scale above the maximum", std::nullopt, maxScale + 1, 0.0, {10, 20}, maxScale, 0.0},
      {"scale below the minimum", std::nullopt, 999, std::nullopt, {10, 20}, 1000, 0.0},
      {"centre east of the boundary", P{5000000, 30}, std::nullopt, std::nullopt, {1000000, 30}, 1000, 0.0},
      {"centre south-west of it", P{-1000001, -7000000}, std::nullopt, std::nullopt, {-1000000, -1000000}, 1000, 0.0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(view.setViewState(c.centre, c.scale, c.angle)) << c.name;
    P centre;
    std::int32_t scale;
    double angle;
    view.getViewState(&centre, &scale, &angle);
    EXPECT_EQ(centre, c.wantCentre) << c.name;
    EXPECT_EQ(scale, c.wantScale) << c.name;
    EXPECT_EQ(angle, c.wantAngle) << c.name;
  }
}

TEST(ViewBaseTest, UnusableAnglesAreRefused) {
  TestView view;
  setUp(view);
  ASSERT_TRUE(view.setViewState(P{1, 2}, 2000, 1.0));
  const ViewState before = view.viewState();
  EXPECT_FALSE(view.setViewState(std::nullopt, std::nullopt, std::numeric_limits<double>::quiet_NaN()));
  // The centre passed along with the bad angle is not applied either: a refused call changes
  // nothing.
  EXPECT_FALSE(view.setViewState(P{5, 5}, std::nullopt, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(view.viewState(), before);
  // Far beyond one turn: reduced, not stepped forever.
  ASSERT_TRUE(view.setViewState(std::nullopt, std::nullopt, -1e18));
  // Near 1e18 neighbouring doubles are 128 apart, so adding 2 * pi would leave the angle as it was
  // and a stepping loop would not end.
  EXPECT_GE(view.viewState().angle, 0.0);
  EXPECT_LE(view.viewState().angle, 2 * std::numbers::pi);
}

TEST(ViewBaseTest, ChangesRaiseTheRedrawLevelAndKeepThePreviousState) {
  TestView view;
  setUp(view);
  ASSERT_TRUE(view.setViewState(P{100, 200}, 3000, 0.5));
  const ViewState first = view.viewState();
  view.setRedrawLevel(0);
  ASSERT_TRUE(view.setViewState(P{100, 200}, 3000, 0.5));
  EXPECT_EQ(view.redrawLevel(), 0);
  ASSERT_TRUE(view.setViewState(std::nullopt, 3001));
  // A scale change of one unit is enough for level 3, whereas the equal state above left the level
  // at 0.
  EXPECT_EQ(view.redrawLevel(), 3);
  EXPECT_EQ(view.previousViewState(), first);
  view.setRedrawLevel(1);
  ASSERT_TRUE(view.setViewState(std::nullopt, std::nullopt, 0.6));
  EXPECT_EQ(view.redrawLevel(), 3);
}

TEST(ViewBaseTest, ViewAreaIsTheBorderOfTheViewportOnTheMap) {
  TestView view;
  setUp(view, 641, 481);
  ASSERT_TRUE(view.setViewState(P{12345, -5432}, 3000, 0.4));
  // Quarter points by integer division: 160, 320, 480 across; 120, 240, 360
  // down.
  const P border[16] = {{0, 0},     {160, 0},   {320, 0},   {480, 0},   {641, 0},   {641, 120},
                        {641, 240}, {641, 360}, {641, 481}, {480, 481}, {320, 481}, {160, 481},
                        {0, 481},   {0, 360},   {0, 240},   {0, 120}};
  const geometry::Vector& area = view.viewArea();
  // Four points per side with each corner counted once, clockwise on the screen from the top left.
  ASSERT_EQ(area.count(), 16u);
  for (int i = 0; i < 16; ++i) {
    P expected = border[i];
    view.projectionQuery(expected, magma::ViewBase::kScreenToMap);
    EXPECT_EQ(area[i], expected) << i;
  }
  // The rotated viewport's corners lie about the centre.
  P middle = area.centroid();
  EXPECT_NEAR(middle.x, 12345, 3);
  EXPECT_NEAR(middle.y, -5432, 3);
}

TEST(ViewBaseTest, ProjectionQueries) {
  TestView view;
  setUp(view);
  ASSERT_TRUE(view.setViewState(P{1000, 2000}, 2000, 0.0));
  P p{1000, 2000};
  // Queries convert the point in place, so the result of one is the input of the next.
  view.projectionQuery(p, magma::ViewBase::kMapToScreen);
  EXPECT_EQ(p, (P{320, 240}));
  view.projectionQuery(p, magma::ViewBase::kScreenToMap);
  EXPECT_EQ(p, (P{1000, 2000}));
  P q{1200, 2000};  // 100 pixels east of the centre
  view.projectionQuery(q, magma::ViewBase::kMapToPlanar);
  EXPECT_EQ(q, (P{1200, 2000}));  // the Null recipe
  view.projectionQuery(q, magma::ViewBase::kPlanarToScreen);
  EXPECT_EQ(q, (P{420, 240}));
  view.projectionQuery(q, magma::ViewBase::kScreenToPlanar);
  EXPECT_EQ(q, (P{1200, 2000}));
  view.projectionQuery(q, magma::ViewBase::kPlanarToMap);
  EXPECT_EQ(q, (P{1200, 2000}));
  // At 2 units per pixel this lies 449500 pixels east of the centre, too far out to be given a
  // screen position.
  P far{900000, 2000};
  view.projectionQuery(far, magma::ViewBase::kPlanarToScreen);
  EXPECT_EQ(far, kMissingPoint);
  P kept{77, 88};
  // Modes 7 and 0 name no conversion and leave the point as it was.
  view.projectionQuery(kept, 7);
  EXPECT_EQ(kept, (P{77, 88}));
  view.projectionQuery(kept, 0);
  EXPECT_EQ(kept, (P{77, 88}));
}

TEST(ViewBaseTest, TiltedView) {
  TestView view;
  setUp(view);
  std::int32_t depth = -1, offset = -1;
  // Starting from -1 shows that both outputs are written even when the answer is false.
  EXPECT_FALSE(view.tiltInfo(&depth, &offset));
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(offset, 0);
  view.setTiltedView(true);
  EXPECT_TRUE(view.tiltInfo(&depth, &offset));
  EXPECT_EQ(depth, 220);
  EXPECT_EQ(offset, 144);
  EXPECT_TRUE(view.tiltInfo(nullptr, nullptr));
  view.setTiltedView(false);
  EXPECT_FALSE(view.tiltInfo(&depth, nullptr));
  EXPECT_EQ(depth, 0);
}

TEST(ViewBaseTest, FitAndBounds) {
  TestView view;
  setUp(view);
  EXPECT_EQ(view.projectionBounds(), kViewBoundary);
  // A 6400 x 4800 rectangle: its diagonal 8000 over the 480-pixel side.
  EXPECT_EQ(view.zoomForRect({0, 0, 6400, 4800}), 16667);
}

TEST(ViewBaseTest, DeliveryProjectsTheCurrentEntity) {
  TestView view;
  setUp(view);
  ASSERT_TRUE(view.setViewState(P{0, 0}, 1000, 0.0));
  geometry::PointArray points;
  points.append({0, 0});
  points.append({100, 0});
  points.append({100, 0});  // repeated: dropped by the projection
  points.append({100, 100});
  view.currentEntity().geometryKind = magma::kKindLine;
  EXPECT_TRUE(view.deliver(points));
  // At one unit per pixel the centre lands on {320, 240}. Map y grows north and screen y grows
  // down, so {100, 100} becomes {420, 140}.
  EXPECT_EQ(view.seen, (std::vector<P>{{320, 240}, {420, 240}, {420, 140}}));
  EXPECT_EQ(view.currentEntity().pointCount, 3);
  // deliver returns what processEntity answers, so a refusal by the subclass reaches the caller.
  view.answer = false;
  EXPECT_FALSE(view.deliver(points));
}

}  // namespace
