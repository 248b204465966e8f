// Making and removing a route draws nothing by itself: the map's next frame
// draws the change, once, and shows (or no longer shows) the route. The
// application runs in this process over the sample atlas.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "mapview/map_view.h"
#include "program/in_process_program.h"
#include "program/vaduz_malbun.h"
#include "render/accessor.h"
#include "render/view_core.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/user_object_manager.h"

namespace {

using apptest::kMalbun;
using apptest::kVaduz;

// Counts the frames the map view draws, and among them those that draw the
// map itself (drawing level 2 or 3) rather than the overlays alone.
class FrameCounter : public ptolemaios::Accessor {
 public:
  FrameCounter() : Accessor("frame counter", kAfterLabels) {}
  void draw(ptolemaios::Eclipse&, ptolemaios::Renderer&, magma::ViewBase& view) override {
    ++frames;
    if (view.redrawLevel() >= 2) ++mapFrames;
  }
  int frames = 0;
  int mapFrames = 0;
};

class RouteFrameTest : public apptest::InProcessProgramTest {
 protected:
  void SetUp() override {
    InProcessProgramTest::SetUp();
    core().addAccessor(&counter);
  }
  void TearDown() override {
    core().removeAccessor(&counter);
    InProcessProgramTest::TearDown();
  }

  crust::ViewCore& core() { return application->context().mapView()->viewCore(); }
  std::vector<uint16_t> mapPicture() { return apptest::mapPicture(*application); }
  // The route's points on the screen, away from its edges.
  std::vector<TmPoint<int>> onScreen(rtg::Route& route) {
    std::vector<TmPoint<int>> points;
    for (uint32_t leg = 0; leg < route.legCount(); ++leg) {
      for (uint32_t item = 0;; ++item) {
        RoutePointInfo* info = route.pointInfo(leg, item);
        if (info == nullptr) break;
        if (!info->ensureGeometry()) continue;
        for (uint32_t i = 0; i < info->geometry.count(); ++i) {
          TmPoint<int> p = info->geometry[i];
          core().projectionQuery(p, magma::ViewBase::kMapToScreen);
          if (p.x > 4 && p.y > 4 && p.x < core().viewportWidth() - 5 && p.y < core().viewportHeight() - 5) {
            points.push_back(p);
          }
        }
      }
    }
    return points;
  }
  // The share of `points` whose pixel differs between the two pictures.
  double changedShare(const std::vector<TmPoint<int>>& points, const std::vector<uint16_t>& a,
                      const std::vector<uint16_t>& b) {
    int changed = 0;
    for (const TmPoint<int>& p : points) {
      const size_t at = static_cast<size_t>(p.y) * core().viewportWidth() + p.x;
      if (a[at] != b[at]) ++changed;
    }
    return points.empty() ? 0.0 : static_cast<double>(changed) / points.size();
  }
  void forgetFrames() { counter.frames = counter.mapFrames = 0; }

  FrameCounter counter;
};

// Find route as the main menu runs it, then the frame the menu's closing
// draws: nothing is drawn before that frame, and that one frame draws the
// map with the route (a second Find route removes the first route and
// makes the next one: one frame again).
TEST_F(RouteFrameTest, FindRouteLeavesTheRouteToTheNextFrame) {
  korvane::NavigationGui& navigation = *application->navigation();
  apptest::setVaduzMalbun(navigation);
  application->refreshMap();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    forgetFrames();
    ASSERT_TRUE(navigation.findRoute(false));
    EXPECT_EQ(counter.frames, 0);
    application->refreshMap();
    EXPECT_EQ(counter.frames, 1);
    EXPECT_EQ(counter.mapFrames, 1);
    EXPECT_TRUE(navigation.isRouteShown());
  }
}

// A route made and removed through the routing core over the program's user
// objects (drawn without moving the view): after each, the next frame is
// the one frame drawn; it shows the route over the roads, and then the map
// as it was before the route.
TEST_F(RouteFrameTest, TheNextFrameShowsAMadeRouteAndNoLongerARemovedOne) {
  korvane::ResourceContainer& context = application->context();
  rtg::RtgCore routing(context.userObjects()->tube(), *context.atlas());
  routing.init(true, 0, 0, *context.settingsDocument(), context.styleDocument());
  routing.setHighlights(&context.userObjects()->highlightsProfile());
  std::vector<kanagom::usrObject> points;
  for (const auto& [type, at] : {std::pair{"departure", kVaduz}, std::pair{"destination", kMalbun}}) {
    points.push_back(kanagom::usrObject::build(
        routing.pointProfile(), {{"type", 7, {profileRtgPoint::typeEnumText(), std::string(type)}},
                                 {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                 {"conversion", 8, {std::string()}},
                                 {"rtg_points_set_name", 9, {std::u16string(u"route frame test")}}}));
  }
  // The view around Vaduz, where the route begins.
  context.mapView()->setViewState(ViewState{kVaduz.x, kVaduz.y, 4000, 0.0});
  application->refreshMap();
  const std::vector<uint16_t> without = mapPicture();

  forgetFrames();
  const uint32_t id = routing.computeRoute(points, 0, 0, rtg::RtgCore::kNoHeading);
  ASSERT_NE(id, 0u);
  rtg::Route& route = *routing.routeById(id);
  ASSERT_TRUE(route.drawHighlight(u"route", u"route", u"FF0000", false));
  EXPECT_EQ(counter.frames, 0);
  application->refreshMap();
  EXPECT_EQ(counter.frames, 1);
  EXPECT_EQ(counter.mapFrames, 1);
  const std::vector<TmPoint<int>> shown = onScreen(route);
  ASSERT_GT(shown.size(), 20u);
  // Most of its points: labels and icons stay over the highlighted roads.
  EXPECT_GT(changedShare(shown, without, mapPicture()), 0.5);

  forgetFrames();
  route.removeHighlight();
  ASSERT_TRUE(routing.removeRoute(id));
  EXPECT_EQ(counter.frames, 0);
  application->refreshMap();
  EXPECT_EQ(counter.frames, 1);
  EXPECT_EQ(counter.mapFrames, 1);
  EXPECT_EQ(mapPicture(), without);
}

}  // namespace
