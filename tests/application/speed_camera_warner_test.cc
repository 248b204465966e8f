// The speed-camera warner in the program over the sample atlas, whose
// "europe_ta" sheet carries the camera data: the navigation controller
// makes it idle and hidden, and reloads the switched-on distances when
// asked after the speed-camera settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "app/Sprite.h"
#include "app/program/KorvaneApplication.h"
#include "application/program_rig.h"
#include "screens/NavigationGui.h"
#include "screens/ScoutGui.h"

namespace korvane {
namespace {

using apptest::kSample;
using apptest::ProgramProcess;
using apptest::sampleSettings;

class SpeedCameraWarnerTest : public testing::Test {
 protected:
  void SetUp() override {
    process.writeUserSettings(sampleSettings(false));
    application = std::make_unique<KorvaneApplication>(std::vector<std::string>{});
  }
  void TearDown() override { application.reset(); }

  ProgramProcess process{kSample + "/atlas.xml"};
  std::unique_ptr<KorvaneApplication> application;
};

TEST_F(SpeedCameraWarnerTest, TheControllerMakesTheWarnerAndReloadsIt) {
  NavigationGui& gui = *application->navigation();
  ASSERT_NE(gui.scout(), nullptr);
  ScoutGui& scout = *gui.scout();
  EXPECT_FALSE(scout.isActive());
  EXPECT_FALSE(scout.icon().isShown());
  EXPECT_FALSE(scout.sign().isShown());
  EXPECT_EQ(scout.icon().lastSkin(), 166);

  ResourceContainer& context = application->context();
  writeSetting(context, u"/SCOUT/warn500", u"yes");
  EXPECT_FALSE(scout.anyWarningEnabled()) << "the entries change only on reload";
  gui.refreshScout();
  EXPECT_TRUE(scout.anyWarningEnabled());
  writeSetting(context, u"/SCOUT/warn500", u"no");
  gui.refreshScout();
  EXPECT_FALSE(scout.anyWarningEnabled());
  EXPECT_FALSE(scout.icon().isShown()) << "an inactive warner shows nothing";
}

}  // namespace
}  // namespace korvane
