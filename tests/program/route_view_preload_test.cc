// The plots of the view a Find route will likely show are loaded in the GUI
// thread's idle time once the routing points are placed: the route's frame
// then decodes nothing new and draws exactly what it draws without the
// preload; a preload whose points changed, or that a Find route overtook,
// loads nothing more. The application runs in this process over the sample
// atlas.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DecodedPlots.h"
#include "mapview/map_view.h"
#include "program/in_process_program.h"
#include "program/vaduz_malbun.h"
#include "render/view_core.h"
#include "screens/RouteViewPreload.h"

namespace {

using apptest::kMalbun;
using apptest::kVaduz;
using korvane::NavigationGui;

// Beside Vaduz: a box far smaller than Vaduz - Malbun's.
constexpr TmPoint<int> kNearVaduz{kVaduz.x + 20000, kVaduz.y + 10000};

class RouteViewPreloadTest : public apptest::InProcessProgramTest {
 protected:
  // The application ended and a new one started, as the program starts.
  void restart() {
    TearDown();
    SetUp();
  }
  NavigationGui& navigation() { return *application->navigation(); }
  size_t keptPlots() { return application->context().mapView()->dataProvider().decodedPlots().count(); }
  // Find route and the frame that shows it: the plots that frame decoded,
  // and its picture.
  std::pair<size_t, std::vector<uint16_t>> routeFrame() {
    EXPECT_TRUE(navigation().findRoute(false));
    const size_t before = keptPlots();
    application->refreshMap();
    return {keptPlots() - before, apptest::mapPicture(*application)};
  }
};

TEST_F(RouteViewPreloadTest, TheRouteFrameFindsThePlotsLoadedAndDrawsAsWithoutThem) {
  application->refreshMap();
  apptest::setVaduzMalbun(navigation());
  const auto [coldDecoded, coldPicture] = routeFrame();
  ASSERT_GT(coldDecoded, 20u) << "the route's view is one never drawn";

  restart();
  application->refreshMap();
  const std::vector<uint16_t> startPicture = apptest::mapPicture(*application);
  apptest::setVaduzMalbun(navigation());
  EXPECT_TRUE(navigation().routeViewPreload().pending());
  const size_t beforeIdle = keptPlots();
  korvane::pumpPendingMessages();
  EXPECT_FALSE(navigation().routeViewPreload().pending());
  EXPECT_GE(keptPlots(), beforeIdle + coldDecoded);
  // The view shown meanwhile draws as before: its projector is as it was.
  application->context().mapView()->viewCore().setRedrawLevel(3);
  application->refreshMap();
  EXPECT_EQ(apptest::mapPicture(*application), startPicture);

  const auto [decoded, picture] = routeFrame();
  EXPECT_EQ(decoded, 0u);
  EXPECT_EQ(picture, coldPicture);
}

TEST_F(RouteViewPreloadTest, MovedPointsOrAFindRouteDropWhatIsLeft) {
  application->refreshMap();
  apptest::setVaduzMalbun(navigation());
  // Before the loop is idle the destination moves: the first preload's
  // messages, still queued, load nothing; the second one's box is Vaduz's.
  navigation().setRoutingPointAt(NavigationGui::kDestination, kNearVaduz, false);
  korvane::pumpPendingMessages();
  // Back to Malbun, and Find route before the loop is idle again.
  navigation().setRoutingPointAt(NavigationGui::kDestination, kMalbun, false);
  ASSERT_TRUE(navigation().routeViewPreload().pending());
  const auto [decoded, picture] = routeFrame();
  EXPECT_FALSE(navigation().routeViewPreload().pending());
  const size_t kept = keptPlots();
  korvane::pumpPendingMessages();
  EXPECT_EQ(keptPlots(), kept) << "the overtaken preload loaded after the route";
  EXPECT_GT(decoded, 20u) << "Vaduz - Malbun's view was not loaded ahead";

  restart();
  application->refreshMap();
  apptest::setVaduzMalbun(navigation());
  EXPECT_EQ(routeFrame().second, picture);
}

}  // namespace
