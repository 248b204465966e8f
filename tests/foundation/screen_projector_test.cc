/*
 * Checks the mapping from map coordinates through planar coordinates to screen pixels, and back. A
 * projector gets its chain from setRecipe and its centre, scale and turn from setViewState. Points
 * then pass singly through forward and inverse, or as runs through forwardAll, which also clips
 * them and drops repeats. toPlanarAll and forwardFromPlanar split that run path in two so that a
 * caller can keep the planar half, and the stamps tell when the chain or the mapping has changed.
 * Expected values come from hand arithmetic, from a second projector set up afresh, or from a
 * floating-point script; the random tests use fixed seeds, so a failure repeats.
 */
#include "foundation/convertor/screen_projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "support/test_support.h"

namespace {

using convertor::ScreenProjector;
using P = TmPoint<int>;

// The view's centre lands at half this size, (120, 160). Half the diagonal is 200 pixels, and the
// clip limits of 208 expected below lie 8 beyond it, so the square covers the screen at any turn.
constexpr P kScreen{240, 320};

// With the Null recipe planar and map coordinates are equal, and scale 1000 makes one unit one
// pixel, so expected values can be worked out by hand: x is 120 + dx and y is 160 - dy, because
// map y grows upwards and screen y downwards.
ScreenProjector nullProjector(std::int32_t scale = 1000, double angle = 0) {
  ScreenProjector projector;
  projector.setRecipe("[Null()]");
  projector.setViewState(kScreen, {0, 0, scale, angle});
  return projector;
}

TEST(ScreenProjectorTest, FlatMapping) {
  ScreenProjector projector = nullProjector();
  // The clip limit itself still counts as inside: x = 208 gives 120 + 208 = 328, while 209 gives
  // the missing point. The corner (-208, 208) gives (120 - 208, 160 - 208) = (-88, -48), so a
  // result may lie off the screen and still be valid.
  struct Case {
    P map;
    P screen;
  } cases[] = {
      {{0, 0}, {120, 160}}, {{10, 0}, {130, 160}}, {{0, 10}, {120, 150}},
      {{208, 0}, {328, 160}}, {{209, 0}, kMissingPoint}, {{-208, 208}, {-88, -48}},
  };
  for (const Case& c : cases) {
    P p = c.map;
    projector.forward(p);
    EXPECT_EQ(p, c.screen) << c.map.x << "," << c.map.y;
    // A missing point has lost its position, so the way back is tried just for points that were
    // mapped.
    if (c.screen != kMissingPoint) {
      EXPECT_EQ(projector.screenToPlanar(c.screen), c.map);
      P back = c.screen;
      projector.inverse(back);
      EXPECT_EQ(back, c.map);
    }
  }
  EXPECT_EQ(projector.clipRect().box(), (geometry::Box{-208, -208, 208, 208}));
  P planar{10, 0};
  projector.planarToScreenClipped(planar);
  EXPECT_EQ(planar, (P{130, 160}));
  P screen{130, 150};
  // The conversion works in place: (130, 150) is 10 right of and 10 above the centre, hence (10,
  // 10).
  projector.toPlanarPoint(screen);
  EXPECT_EQ(screen, (P{10, 10}));

  // The unset state changes only the size.
  projector.setViewState({480, 640}, ViewState::unset);
  // The reported size follows the call, but the mapping is still the one made for 240 x 320: the
  // origin lands on (120, 160), not on (240, 320). A caller that resizes must set a real view
  // state before the new size takes effect on points.
  EXPECT_EQ(projector.screenSize(), (P{480, 640}));
  EXPECT_EQ(projector.clipRect().box(), (geometry::Box{-208, -208, 208, 208}));
  P centre{0, 0};
  projector.forward(centre);
  EXPECT_EQ(centre, (P{120, 160}));
  // The opposite case: an unset size with a real view state keeps the size given before.
  projector.setViewState(ScreenProjector::kUnsetSize, {0, 0, 1000, 0});
  EXPECT_EQ(projector.screenSize(), (P{480, 640}));
}

TEST(ScreenProjectorTest, BeforeAnyViewState) {
  ScreenProjector projector;
  projector.setRecipe("[Null()]");
  // Without a view there is no screen centre to add and no scaling, so what remains is the flip of
  // y: (5, 7) becomes (5, -7).
  P p{5, 7};
  projector.forward(p);  // an empty clip rectangle lets every point through
  EXPECT_EQ(p, (P{5, -7}));
  geometry::PointArray run;
  run.append({0, 0});
  run.append({10, 10});
  projector.forwardAll(run, 3);  // but hides every run
  EXPECT_EQ(run.count(), 0u);
  // A scale needs a screen size to fit the box into, so without one the answer is the unset state.
  EXPECT_EQ(projector.viewStateForRect({0, 0, 10, 10}, 0), ViewState::unset);
}

TEST(ScreenProjectorTest, RunsAreClippedAndDeduplicated) {
  ScreenProjector projector = nullProjector();
  geometry::PointArray line;
  // The segment from -1000 to -500 lies wholly outside and leaves nothing. The next one enters at
  // -208, which is screen x 120 - 208 = -88, and the last one leaves at 208, which is 328. The
  // repeated origin collapses to one point, while (1, 0) survives because it falls on the next
  // pixel.
  line.append({-1000, 0});
  line.append({-500, 0});
  line.append({0, 0});
  line.append({0, 0});
  line.append({1, 0});  // at this scale a pixel apart
  line.append({1000, 0});
  projector.forwardAll(line, 3);
  std::vector<P> got(line.begin(), line.end());
  EXPECT_EQ(got, (std::vector<P>{{-88, 160}, {120, 160}, {121, 160}, {328, 160}}));
  for (std::uint32_t i = 1; i < line.count(); ++i) EXPECT_NE(line[i], line[i - 1]);

  // At scale 10000 a pixel covers ten units, so corners at 5000 lie 500 pixels from the centre,
  // beyond the screen on each side. The four corners come in without a repeat of the first; mode 4
  // treats them as a ring and the result ends on its first point.
  ScreenProjector zoomedOut = nullProjector(10000);
  geometry::PointArray area;
  for (P p : {P{-5000, -5000}, P{5000, -5000}, P{5000, 5000}, P{-5000, 5000}}) area.append(p);
  zoomedOut.forwardAll(area, 4);
  ASSERT_GE(area.count(), 4u);
  EXPECT_EQ(area[0], area[area.count() - 1]);  // closed
}

// Planar points kept by a caller and finished by forwardFromPlanar give
// what forwardAll gives, for runs inside the clip square, crossing it and
// outside it, perspective on or off; the stamp of the kept points changes
// with every chain built.
TEST(ScreenProjectorTest, KeptPlanarPointsFinishAsForwardAllDoes) {
  ScreenProjector miller;
  miller.setRecipe("[Miller(0)]");
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> offset(-60000, 60000), count(2, 9), coin(0, 1);
  const P centre{34282066, 169701430};
  for (bool tilted : {false, true}) {
    // Whether the view is tilted is settled before the view is set, so both halves of the
    // comparison run under one mapping.
    miller.setPerspective(tilted);
    miller.setViewState({800, 480}, {centre.x, centre.y, 4000, 0.4});
    for (int i = 0; i < 2000; ++i) {
      const int mode = 3 + coin(rng);
      // Offsets reach 60000 units, or 3000 after division by 20, so the runs vary between wide
      // ones that leave the clip square and tight ones near the centre.
      const int spread = coin(rng) == 1 ? 1 : 20;
      geometry::PointArray run;
      for (int k = count(rng); k > 0; --k) run.append({centre.x + offset(rng) / spread, centre.y + offset(rng) / spread});
      // The ring is closed by hand before the planar copy is taken, so both paths receive the same
      // points.
      if (mode == 4) run.append(run[0]);
      // The copy has to be made before forwardAll, which overwrites the run with its screen
      // points. toPlanarAll likewise works in place, on the copy.
      std::vector<P> planar(run.begin(), run.end());
      miller.toPlanarAll(planar.data(), static_cast<std::uint32_t>(planar.size()));
      geometry::PointArray finished;
      miller.forwardFromPlanar(planar.data(), static_cast<std::uint32_t>(planar.size()), finished, mode);
      miller.forwardAll(run, mode);
      ASSERT_EQ(std::vector<P>(finished.begin(), finished.end()), std::vector<P>(run.begin(), run.end()))
          << "run " << i << " tilted " << tilted;
    }
  }

  // Building the same recipe again keeps both stamps, so points kept by a caller stay usable. A
  // second projector with an equal recipe has other stamps: they identify one built chain or
  // mapping, not its content, and can be compared across projectors.
  const std::uint64_t stamp = miller.chainStamp();
  const std::uint64_t mapping = miller.mappingStamp();
  geometry::PointArray run;
  run.append(centre);
  miller.forwardAll(run, 3);
  miller.setRecipe("[Miller(0)]");
  EXPECT_EQ(miller.chainStamp(), stamp);
  EXPECT_EQ(miller.mappingStamp(), mapping);
  ScreenProjector other;
  other.setRecipe("[Miller(0)]");
  EXPECT_NE(other.chainStamp(), stamp);
  EXPECT_NE(other.mappingStamp(), mapping);
  miller.setRecipe("[Null()]");
  EXPECT_NE(miller.chainStamp(), stamp);

  // Every change of the view renews the mapping stamp.
  std::uint64_t last = miller.mappingStamp();
  // Remembers the newest stamp at each call, so an expectation covers just the change made since
  // the previous one.
  auto renewed = [&] {
    const bool changed = miller.mappingStamp() != last;
    last = miller.mappingStamp();
    return changed;
  };
  miller.setViewState({800, 480}, {centre.x, centre.y, 5000, 0.4});
  EXPECT_TRUE(renewed());
  // The loop above ended with the tilt on, so switching it off is a real change.
  miller.setPerspective(false);
  EXPECT_TRUE(renewed());
  // Assignment brings over the other projector's mapping but gives it a fresh stamp, equal neither
  // to the old one nor to the source's.
  miller = other;
  EXPECT_TRUE(renewed());
  EXPECT_NE(miller.mappingStamp(), other.mappingStamp());
}

// Setting the view it already has keeps the mapping stamp; any change
// since the view was made (size, state, chain, perspective) renews it, and
// the mapping is then that of a projector set up afresh.
TEST(ScreenProjectorTest, TheSameViewAgainKeepsTheMappingStamp) {
  const P centre{34282066, 169701430};
  const ViewState shown{centre.x, centre.y, 4000, 0.4};
  struct Case {
    const char* name;
    // Applied to a projector showing `shown` at 800 x 480; then
    // `shown` is set again at `size`.
    void (*between)(ScreenProjector&);
    P size;
    bool renewed;
  };
  const Case cases[] = {
      {"nothing", [](ScreenProjector&) {}, {800, 480}, false},
      {"nothing, size unset", [](ScreenProjector&) {}, ScreenProjector::kUnsetSize, false},
      {"another size", [](ScreenProjector&) {}, {480, 800}, true},
      {"another view", [](ScreenProjector& p) { p.setViewState({800, 480}, {0, 0, 1000, 0}); }, {800, 480}, true},
      {"only the size", [](ScreenProjector& p) { p.setViewState({480, 800}, ViewState::unset); },
       {800, 480}, true},
      {"another chain", [](ScreenProjector& p) { p.setRecipe("[Null()]"); }, {800, 480}, true},
      {"perspective", [](ScreenProjector& p) { p.setPerspective(true); }, {800, 480}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenProjector projector;
    projector.setRecipe("[Miller(0)]");
    projector.setViewState({800, 480}, shown);
    c.between(projector);
    // Read after the change in between, so what is measured is the effect of the final
    // setViewState alone. In the size-only case, for example, the size had become 480 x 800 and
    // going back to 800 x 480 must renew the stamp.
    const std::uint64_t before = projector.mappingStamp();
    projector.setViewState(c.size, shown);
    EXPECT_EQ(projector.mappingStamp() != before, c.renewed);

    // The reference copies the recipe, tilt and size the tested projector ended with. A stamp kept
    // by mistake would leave an outdated mapping, and the points or the clip box would then
    // differ.
    ScreenProjector fresh;
    fresh.setRecipe(projector.recipe().c_str());
    // A depth of 0 means that perspective is off, so the depth doubles as the flag.
    fresh.setPerspective(projector.perspectiveDepth() != 0);
    fresh.setViewState(projector.screenSize(), shown);
    geometry::PointArray run, expected;
    for (P p : {centre, P{centre.x + 900, centre.y - 400}, P{centre.x - 300, centre.y + 700}}) {
      run.append(p);
      expected.append(p);
    }
    projector.forwardAll(run, 3);
    fresh.forwardAll(expected, 3);
    EXPECT_EQ(std::vector<P>(run.begin(), run.end()), std::vector<P>(expected.begin(), expected.end()));
    EXPECT_EQ(projector.clipRect().box(), fresh.clipRect().box());
  }
}

// A view of no extent, scale 0, is set without end or overflow; the centre
// stays at the screen's centre.
TEST(ScreenProjectorTest, ScaleZeroIsSet) {
  ScreenProjector projector = nullProjector();
  projector.setViewState(kScreen, {1000, 2000, 0, 0});
  EXPECT_EQ(projector.planarToScreen({1000, 2000}), (TmPoint<int>{kScreen.x / 2, kScreen.y / 2}));
}

TEST(ScreenProjectorTest, ViewStateForRectAndAssign) {
  ScreenProjector projector = nullProjector();
  // Turned by 0.5, the box is 3600000 cos 0.5 + 1800000 sin 0.5, about 4022263 units, wide. Over
  // 240 pixels that needs a scale of about 16759000, and the expected value lies slightly above
  // it. The height needs about 10330000 over 320 pixels, so the width decides.
  ViewState state = projector.viewStateForRect({0, 0, 3600000, 1800000}, 0.5);
  EXPECT_EQ(state.centreX, 1800000);
  EXPECT_EQ(state.centreY, 900000);
  EXPECT_EQ(state.scale, 16770510);
  EXPECT_EQ(state.angle, 0.5);
  EXPECT_EQ(projector.viewStateForRect(geometry::emptyBox, 0), ViewState::unset);
  // The whole world in map units does not fit a 32-bit scale: the largest.
  EXPECT_EQ(projector.viewStateForRect({-648000000, -324000000, 648000000, 324000000}, 0).scale, 2147483647);
  // A box of one point (an atlas of one place) gets the smallest scale.
  EXPECT_EQ(projector.viewStateForRect({500, 700, 500, 700}, 0), (ViewState{500, 700, 1, 0}));

  ScreenProjector miller;
  miller.setRecipe("[Miller(0)]");
  miller.setPerspective(true);
  miller.setViewState(kScreen, {36000000, 180000000, 5000, 0.3});
  // The copy must carry chain, view and tilt, since both projectors then take the same points
  // forward and back and have to agree exactly, rounding included.
  ScreenProjector copy(miller);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> near(-200000, 200000);
  for (int i = 0; i < 200; ++i) {
    P a{36000000 + near(rng), 180000000 + near(rng)};
    P b = a;
    miller.forward(a);
    copy.forward(b);
    ASSERT_EQ(a, b);
    miller.inverse(a);
    copy.inverse(b);
    ASSERT_EQ(a, b);
  }
  EXPECT_EQ(copy.perspectiveDepth(), 220);

  // Assigning from a projector without a view gives a clip rectangle that spans the whole integer
  // range and is not marked empty, unlike the empty one of a projector that has just been made.
  ScreenProjector unset;
  unset.setRecipe("[Null()]");
  ScreenProjector fromUnset;
  fromUnset.assign(unset);
  EXPECT_FALSE(fromUnset.clipRect().empty);
  EXPECT_EQ(fromUnset.clipRect().box(), (geometry::Box{INT32_MIN, INT32_MIN, 0x7FFFFFFF, 0x7FFFFFFF}));
}

TEST(ScreenProjectorTest, PerspectiveSettings) {
  ScreenProjector projector = nullProjector();
  // At height 320 the depth is 220, the horizon is 320 + 220 = 540 and the clamp limit lies 50
  // short of it, at 490. Switching off sets the depth to 0, which brings the horizon down to 320,
  // while the factor stays 42.
  projector.setPerspective(true);
  EXPECT_EQ(projector.perspectiveDepth(), 220);
  EXPECT_EQ(projector.perspectiveFactor(), 42);
  EXPECT_EQ(projector.horizon(), 540);
  EXPECT_EQ(projector.clampLimit(), 490);
  projector.setPerspective(false);
  EXPECT_EQ(projector.perspectiveDepth(), 0);
  EXPECT_EQ(projector.perspectiveFactor(), 42);
  EXPECT_EQ(projector.horizon(), 320);

  projector.setPerspective(true);
  P centre{0, 0};
  projector.forward(centre);
  // v = 160: x = 0 * ... + 120, y = 220 * 160 / (540 - 160).
  EXPECT_EQ(centre, (P{120, 92}));
  // Solving y = 220 v / (540 - v) for v gives 540 y / (220 + y), whose divisor is zero at y =
  // -220. No planar point belongs to that row.
  EXPECT_EQ(projector.screenToPlanar({120, -220}), kMissingPoint);  // level with the eye
}

TEST(ScreenProjectorTest, CentreFor) {
  ScreenProjector projector;
  projector.setRecipe("[Miller(0)]");
  projector.setViewState(kScreen, {0, 0, 1000, 0});
  P m{36000000, 162000000};
  // Asking for the point to appear at the screen's centre must give that point as the view's
  // centre, without rounding loss.
  ViewState state = ScreenProjector::centreFor(projector, m, {120, 160}, 1000, 0);
  EXPECT_EQ(state.centreX, m.x);
  EXPECT_EQ(state.centreY, m.y);

  std::mt19937 rng(8);
  std::uniform_int_distribution<int> lon(-500000000, 500000000), lat(-250000000, 250000000), sx(0, 239), sy(0, 319);
  for (double angle : {0.0, M_PI / 2, 0.7, 2.5}) {
    for (std::int32_t scale : {1000, 10000}) {
      for (int i = 0; i < 50; ++i) {
        P target{lon(rng), lat(rng)};
        P q{sx(rng), sy(rng)};
        // Finds the view centre that puts the target on pixel q; a copy of the projector with that
        // view then maps the target forward to see where it lands.
        ViewState s = ScreenProjector::centreFor(projector, target, q, scale, angle);
        ScreenProjector view(projector);
        view.setViewState(kScreen, s);
        P landed = target;
        view.forward(landed);
        // Integer rounding may cost one pixel when the axes line up with the screen and two when
        // the view is turned between them.
        double limit = (angle == 0.0 || angle == M_PI / 2) ? 1 : 2;
        EXPECT_LE(std::abs(landed.x - q.x), limit) << angle << " " << scale;
        EXPECT_LE(std::abs(landed.y - q.y), limit) << angle << " " << scale;
      }
    }
  }
}

// Maps planar points to the screen in floating point from the planar centre
// and the planar point 10000 mas north of it.
const char kScreenReference[] = R"PY(
import sys, math
out = []
lines = sys.stdin.read().split('\n')
i = 0
while i < len(lines):
    f = lines[i].split()
    i += 1
    if not f: continue
    cx, cy, scale, angle, x0, y0, nx, ny, n = int(f[0]), int(f[1]), int(f[2]), float(f[3]), int(f[4]), int(f[5]), int(f[6]), int(f[7]), int(f[8])
    k = scale / 1000.0
    nu = math.atan2(nx - x0, ny - y0)
    if nx - x0 < 0: nu += 2 * math.pi
    rho = angle - nu
    c, s = math.cos(rho), math.sin(rho)
    for j in range(n):
        px, py = map(int, lines[i + j].split())
        dx, dy = px - x0, py - y0
        out.append('%.4f %.4f' % (cx + (c * dx + s * dy) / k, cy + (s * dx - c * dy) / k))
    i += n
print('\n'.join(out))
)PY";

TEST(ScreenProjectorTest, AgreesWithAFloatingPointReference) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> lon(-600000000, 600000000), lat(-280000000, 280000000);
  std::ostringstream input;
  std::vector<P> ours;
  for (double angle : {0.0, M_PI / 6, M_PI / 2, 2.0}) {
    for (std::int32_t scale : {100, 1000, 100000}) {
      ScreenProjector projector;
      projector.setRecipe("[Miller(0)]");
      P centre{lon(rng), lat(rng)};
      projector.setViewState(kScreen, {centre.x, centre.y, scale, angle});
      // The script knows nothing of the projection. It finds which way north points in the plane
      // from these two converted points, and so gets the turn it has to apply.
      P c = centre, north{centre.x, centre.y + 10000};
      projector.toPlanar(c);
      projector.toPlanar(north);
      geometry::Box clip = projector.clipRect().box();
      // Points are drawn from within the clip box, so the clipped mapping turns none of them into
      // the missing point, which would spoil the comparison.
      std::uniform_int_distribution<int> px(clip.minX, clip.maxX), py(clip.minY, clip.maxY);
      // The angle is printed with six significant digits. For a quarter turn that is 1.5708, wrong
      // by about 0.000004, which shifts a point at the edge of the box by about a thousandth of a
      // pixel, well inside the tolerance.
      input << 120 << ' ' << 160 << ' ' << scale << ' ' << angle << ' ' << c.x << ' ' << c.y << ' ' << north.x << ' '
            << north.y << ' ' << 10000 << '\n';
      for (int i = 0; i < 10000; ++i) {
        P p{px(rng), py(rng)};
        input << p.x << ' ' << p.y << '\n';
        P s = p;
        projector.planarToScreenClipped(s);
        ours.push_back(s);
      }
    }
  }
  // The script answers in the order of the input, so its lines pair up with the collected points.
  std::istringstream reference(testsupport::runPython(kScreenReference, input.str()));
  double worst = 0;
  for (const P& s : ours) {
    double x, y;
    reference >> x >> y;
    worst = std::max({worst, std::fabs(s.x - x), std::fabs(s.y - y)});
  }
  EXPECT_LE(worst, 1.01);
}

TEST(ScreenProjectorTest, PerspectiveStopsAtTheHorizonBand) {
  ScreenProjector projector = nullProjector(1000, 0.4);
  projector.setPerspective(true);
  projector.setViewState(kScreen, {0, 0, 1000, 0.4});
  std::int32_t limit = projector.clampLimit();
  // The clamp stops the untilted row at 490, so no result can exceed 220 * 490 / (540 - 490) =
  // 2156. Closer to 540 the divisor would approach zero and y would grow without bound.
  std::int32_t bound = projector.perspectiveDepth() * limit / (projector.horizon() - limit);
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> coord(-2000, 2000);
  int atTheBand = 0;
  for (int i = 0; i < 10000; ++i) {
    P p = projector.planarToScreen({coord(rng), coord(rng)});
    ASSERT_LE(p.y, bound);
    if (p.y == bound) ++atTheBand;
  }
  // Proves that the sample did reach the clamp; otherwise the bound above could hold by chance.
  EXPECT_GT(atTheBand, 0);
}

}  // namespace

namespace {

// Before a screen size is known the centre lies far out, and a non-finite
// angle gives no factors: neither may overflow (UBSan checks this build), and
// without factors every point lands on the screen's centre.
TEST(ScreenProjectorTest, NoScreenSizeOrNoAngleStaysDefined) {
  ScreenProjector projector;
  projector.setRecipe("[Null()]");
  projector.setViewState(ScreenProjector::kUnsetSize, {0, 0, 1000, 0});
  ViewState centre = ScreenProjector::centreFor(projector, {10, 10}, {0, 0}, 1000, 0);
  // The scale comes back as it was passed in; the centre itself has no useful value without a
  // screen size.
  EXPECT_EQ(centre.scale, 1000);
  projector.setViewState(kScreen, {0, 0, 1000, std::nan("")});
  P p{5, 5};
  projector.forward(p);
  EXPECT_EQ(p, (P{120, 160}));
}

}  // namespace
