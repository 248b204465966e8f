// The tracked vehicle on the real map view of an application in this
// process (800 x 480 over the sample atlas): a position off screen is
// brought into the middle rectangle and drawn as tour 42, as is one on
// screen outside that rectangle; a fix without a position changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "mapview/map_view.h"
#include "program/program_rig.h"
#include "render/tour.h"
#include "render/tour_list.h"
#include "render/view_core.h"
#include "screens/CarTrackingGui.h"

namespace korvane {
namespace {

// Drives showPosition and hideTrackedCars on one application shared by the tests, and checks the
// outcome through the view's own projection and the tracked vehicle's tour. A test picks a map
// point, shows it, projects it to the screen again and compares it with the middle 30 percent of
// each axis: 280 to 520 of 800, 168 to 312 of 480. View state and tour carry over between tests,
// so each ends by hiding the cars, which leaves the tour hidden and empty as the first test
// expects to find it.
class CarTrackingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    process = new apptest::ProgramProcess(apptest::kSample + "/atlas.xml");
    // Written before the application is constructed, so that it starts with these settings.
    process->writeUserSettings(apptest::sampleSettings(false));
    application = new KorvaneApplication(std::vector<std::string>{});
  }
  static void TearDownTestSuite() {
    delete application;
    delete process;
  }

  static crust::ViewCore& core() { return application->context().mapView()->viewCore(); }
  // Converts its own copy, because projectionQuery writes the result into its argument; the answer
  // holds only until the view next moves.
  static TmPoint<int> onScreen(TmPoint<int> point) {
    core().projectionQuery(point, magma::ViewBase::kMapToScreen);
    return point;
  }

  static apptest::ProgramProcess* process;
  static KorvaneApplication* application;
};

apptest::ProgramProcess* CarTrackingTest::process = nullptr;
KorvaneApplication* CarTrackingTest::application = nullptr;

bool inside(TmPoint<int> point, int left, int top, int right, int bottom) {
  return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

TEST_F(CarTrackingTest, APositionIsDrawnAndKeptInTheMiddleOfTheMap) {
  ASSERT_EQ(core().viewportWidth(), 800);
  ASSERT_EQ(core().viewportHeight(), 480);
  ptolemaios::Tour* tour = application->context().mapView()->tourList().find(kTrackedVehicleTour);
  ASSERT_NE(tour, nullptr);
  EXPECT_FALSE(tour->visible);

  // R: 2024-05-06 12:34:56 at latitude 169723628, longitude 34251561.
  GpsTrackPoint point;
  point.fix.longitude = 34251561;
  point.fix.latitude = 169723628;
  const TmPoint<int> r{point.fix.longitude, point.fix.latitude};
  core().setViewState(TmPoint<int>{r.x + 60000, r.y - 40000});
  ASSERT_FALSE(inside(onScreen(r), 0, 0, 800, 480)) << "R starts off screen";
  application->carTracking()->showPosition(point);
  EXPECT_TRUE(inside(onScreen(r), 280, 168, 520, 312)) << onScreen(r).x << "," << onScreen(r).y;
  EXPECT_TRUE(tour->visible);
  ASSERT_EQ(tour->count(), 1);
  EXPECT_EQ((TmPoint<int>{tour->position(0).x, tour->position(0).y}), r);

  // Equal screen coordinates before and after the call show that the map has not moved under R.
  const TmPoint<int> before = onScreen(r);
  application->carTracking()->showPosition(GpsTrackPoint());
  EXPECT_EQ(onScreen(r), before);
  EXPECT_EQ(tour->count(), 1);

  application->carTracking()->hideTrackedCars();
  EXPECT_FALSE(tour->visible);
  EXPECT_EQ(tour->count(), 0);
}

TEST_F(CarTrackingTest, APositionOnScreenOutsideTheMiddleIsBroughtIntoIt) {
  core().setViewState(TmPoint<int>{34251561, 169723628});
  // The third point is outside on one axis only: x 300 lies within 280 to 520, but y 20 is above
  // 168.
  for (const TmPoint<int> at : {TmPoint<int>{20, 20}, TmPoint<int>{780, 460}, TmPoint<int>{300, 20}}) {
    TmPoint<int> mapped = at;
    // Converted inside the loop because the pass before may have moved the map, so a pixel can
    // stand for another map point.
    core().projectionQuery(mapped, magma::ViewBase::kScreenToMap);
    GpsTrackPoint point;
    point.fix.longitude = mapped.x;
    point.fix.latitude = mapped.y;
    application->carTracking()->showPosition(point);
    EXPECT_TRUE(inside(onScreen(mapped), 280, 168, 520, 312))
        << at.x << "," << at.y << " -> " << onScreen(mapped).x << "," << onScreen(mapped).y;
  }
  application->carTracking()->hideTrackedCars();
}

}  // namespace
}  // namespace korvane
