// The GPS controller of an application in this process (800 x 480, 96 dpi,
// over the sample atlas): the car's tour and head and the map view that
// follows the fixes, and the status strip's sprite, satellite bars and row
// texts. The application counts its map refreshes; one serves the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

#include "app/Aurora.h"
#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/Sprite.h"
#include "foundation/coordinate_text.h"
#include "mapview/map_view.h"
#include "program/program_rig.h"
#include "program/vaduz_malbun.h"
#include "render/tour.h"
#include "render/tour_list.h"
#include "render/view_core.h"
#include "screens/GpsTmcGui.h"

namespace korvane {
namespace {


using apptest::kVaduz;

// A valid fix at `position` on 31 December 2007, 23:30:00 UTC.
GpsFixRecord fixAt(TmPoint<int> position, int16_t speed, int16_t course) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = position.x;
  fix.latitude = position.y;
  fix.altitude = 455;
  fix.speed = speed;
  fix.course = course;
  fix.date = 2007 << 16 | 12 << 8 | 31;
  fix.time = 23 << 16 | 30 << 8;
  fix.satellites = 9;
  fix.fix = 1;
  return fix;
}

class GpsCarViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    process = new apptest::ProgramProcess(apptest::kSample + "/atlas.xml");
    process->writeUserSettings(apptest::sampleSettings(false));
    application = new apptest::RefreshCountingProgram(std::vector<std::string>{});
  }
  static void TearDownTestSuite() {
    delete application;
    delete process;
  }

  static GpsTmcGui& gps() { return *application->gpsTmc(); }
  static crust::ViewCore& view() { return application->context().mapView()->viewCore(); }
  static ptolemaios::Tour& car() { return *application->context().mapView()->tourList().find(kCarTour); }
  static TmPoint<int> onScreen(TmPoint<int> point) {
    view().projectionQuery(point, magma::ViewBase::kMapToScreen);
    return point;
  }
  static TmPoint<int> onMap(TmPoint<int> point) {
    view().projectionQuery(point, magma::ViewBase::kScreenToMap);
    return point;
  }
  static double viewAngle() {
    double angle = 0;
    view().getViewState(nullptr, nullptr, &angle);
    return angle;
  }
  static void setRotate(bool on) {
    if (gps().isRotateMap() != on) gps().toggleRotateMap();
  }

  static apptest::ProgramProcess* process;
  static apptest::RefreshCountingProgram* application;
};

apptest::ProgramProcess* GpsCarViewTest::process = nullptr;
apptest::RefreshCountingProgram* GpsCarViewTest::application = nullptr;

TEST_F(GpsCarViewTest, RotatedViewPutsTheCarAboveTheNavigationBand) {
  ASSERT_EQ(view().viewportWidth(), 800);
  ASSERT_EQ(view().viewportHeight(), 480);
  ASSERT_TRUE(gps().isCentred());
  setRotate(true);

  // 480 - scaled 28 (56) - the 68-unit band (136).
  const TmPoint<int> target{400, 288};
  gps().onGpsData(fixAt(kVaduz, 50, 90));
  EXPECT_NEAR(viewAngle(), 3 * std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(onScreen(kVaduz).x, target.x, 1);
  EXPECT_NEAR(onScreen(kVaduz).y, target.y, 1);
  EXPECT_TRUE(car().visible);
  ASSERT_GE(car().count(), 1);
  EXPECT_EQ((TmPoint<int>{car().position(0).x, car().position(0).y}), kVaduz);
  EXPECT_EQ(car().headIndex, 2);
  // floor(270 + 0.5) + 90 = 360 degrees.
  EXPECT_NEAR(car().headAngle, 0, 1e-9);

  // Standing: the angle stays, the head shows the standing car unturned.
  const TmPoint<int> further{kVaduz.x + 600, kVaduz.y};
  gps().onGpsData(fixAt(further, 0, 90));
  EXPECT_NEAR(viewAngle(), 3 * std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(onScreen(further).x, target.x, 1);
  EXPECT_NEAR(onScreen(further).y, target.y, 1);
  EXPECT_EQ(car().headIndex, 1);
  EXPECT_NEAR(car().headAngle, 0, 1e-9);
  setRotate(false);
}

TEST_F(GpsCarViewTest, NorthUpBringsAnOutlyingFixIntoTheMiddleAndKeepsTheAngle) {
  setRotate(false);
  view().setViewState(kVaduz, std::nullopt, 0.5);
  // Just outside the keep rectangle: the view puts it opposite, three
  // quarters of its offset beyond the middle, which is inside.
  const TmPoint<int> outside = onMap({540, 320});
  gps().onGpsData(fixAt(outside, 50, 90));
  const TmPoint<int> shown = onScreen(outside);
  EXPECT_TRUE(shown.x >= 280 && shown.x <= 520 && shown.y >= 168 && shown.y <= 312) << shown.x << "," << shown.y;
  EXPECT_NEAR(viewAngle(), 0.5, 1e-9);
}

TEST_F(GpsCarViewTest, AFixWithoutPositionOnlyRedraws) {
  gps().onGpsData(fixAt(kVaduz, 50, 90));
  TmPoint<int> centre;
  int32_t scale = 0;
  double angle = 0;
  view().getViewState(&centre, &scale, &angle);
  const int32_t positions = car().count();
  const int refreshes = application->refreshes;

  gps().applyFix(clearedGpsFix());
  TmPoint<int> centreAfter;
  int32_t scaleAfter = 0;
  double angleAfter = 0;
  view().getViewState(&centreAfter, &scaleAfter, &angleAfter);
  EXPECT_EQ(centreAfter, centre);
  EXPECT_EQ(scaleAfter, scale);
  EXPECT_EQ(angleAfter, angle);
  EXPECT_EQ(car().count(), positions);
  // The map is refreshed once per fix, by the hub's last listener, after
  // every other listener has drawn.
  EXPECT_EQ(application->refreshes, refreshes);
  gps().onGpsData(fixAt(kVaduz, 50, 90));
  EXPECT_EQ(application->refreshes, refreshes + 1);
}

class GpsStatusStripTest : public GpsCarViewTest {
 protected:
  static const Sprite& strip() {
    const Sprite* found = nullptr;
    for (const auto& sprite : application->context().aurora()->sprites()) {
      if (sprite->z() == 4096) {
        EXPECT_EQ(found, nullptr) << "one sprite at z 4096";
        found = sprite.get();
      }
    }
    return *found;
  }
  static uint16_t pixel(int x, int y) { return strip().surface().pixel(x, y); }
};

TEST_F(GpsStatusStripTest, SpriteAtTheBottomOfTheMap) {
  const Sprite& sprite = strip();
  const platform::Rect bounds = sprite.bounds();
  EXPECT_EQ(bounds.right - bounds.left, 800);
  EXPECT_EQ(bounds.bottom - bounds.top, 100);
  EXPECT_EQ(sprite.position().x, 0);
  EXPECT_EQ(sprite.position().y, 380);
  EXPECT_EQ(sprite.opacity(), 192);
}

TEST_F(GpsStatusStripTest, SatelliteBarsByCount) {
  struct Case {
    uint8_t satellites;
    int bars;
    uint16_t colour;  // RGB565
  };
  const Case cases[] = {{9, 6, 0x06E0}, {255, 6, 0x5ACB}, {1, 1, 0x001B}, {2, 2, 0x033F}, {0, 0, 0x0000}};
  for (const Case& c : cases) {
    // Switching off starts the merged copy afresh: an absent count stays.
    gps().connect(false);
    GpsFixRecord fix = fixAt(kVaduz, 0, 0);
    fix.satellites = c.satellites;
    gps().onGpsData(fix);
    for (int i = 0; i < 6; ++i) {
      const uint16_t shown = pixel(790, 75 - 12 * i);
      if (i < c.bars) {
        EXPECT_EQ(shown, c.colour) << int{c.satellites} << " satellites, bar " << i;
      } else {
        EXPECT_EQ(shown, 0x0000) << int{c.satellites} << " satellites, no bar " << i;
      }
    }
  }
}

// Each row text as font 2 draws it alone at its place: left texts end 10
// pixels left of the divider at 400, right texts begin 10 pixels right of it.
TEST_F(GpsStatusStripTest, RowTexts) {
  const char* zone = std::getenv("TZ");
  const std::string savedZone = zone != nullptr ? zone : "";
  setenv("TZ", "XXX-1", 1);
  tzset();
  const TmPoint<int> position{34251561, 169723628};
  gps().onGpsData(fixAt(position, 50, 90));
  if (zone != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  const FontStorage& fonts = application->context().aurora()->fontStorage();
  const int rowHeight = fonts.height(2);
  ASSERT_GT(rowHeight, 0);
  struct Row {
    int k;
    bool left;
    std::u16string text;
  };
  const Row rows[] = {
      {0, true, u"00:30:00"},
      {0, false, u"12/31/07"},
      {1, true, nolt::formatCoordinateMas(position.y, 1, 2)},
      {1, false, nolt::formatCoordinateMas(position.x, 1, 1)},
  };
  for (const Row& row : rows) {
    ASSERT_FALSE(row.text.empty());
    const int width = fonts.textWidth(2, row.text);
    const int x = row.left ? 390 - width : 410;
    const int y = row.k * rowHeight;
    Sprite reference(800, 100, 0, &fonts);
    reference.fillRect(0x000000);
    reference.drawText(x, y, row.text, 2);
    int inked = 0;
    int differing = 0;
    for (int py = y; py < y + rowHeight; ++py) {
      for (int px = x; px < x + width; ++px) {
        inked += reference.surface().pixel(px, py) != 0;
        differing += reference.surface().pixel(px, py) != pixel(px, py);
      }
    }
    EXPECT_GT(inked, 0) << "row " << row.k << (row.left ? " left" : " right");
    EXPECT_EQ(differing, 0) << "row " << row.k << (row.left ? " left" : " right");
  }
}

}  // namespace
}  // namespace korvane
