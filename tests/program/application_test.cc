// The application object in this process, over the sample atlas: a headless
// display, per-user folders and a registry of its own, and a manual clock.
// Each suite builds one application for its checks.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ResourceContainer.h"
#include "app/Wizard.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "support/step_backend.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using apptest::kSample;
using apptest::mapPicture;
using apptest::ProgramProcess;
using apptest::sampleSettings;

// An application whose navigation is recorded, and whose main menu can be
// held open.
class RecordingProgram : public KorvaneApplication {
 public:
  struct RoutingPoint {
    TmPoint<int> point;
    int kind;
    bool centre;
  };
  using KorvaneApplication::KorvaneApplication;
  bool setRoutingPointAt(TmPoint<int> point, int kind, bool centre, const std::u16string&) override {
    routingPoints.push_back({point, kind, centre});
    return true;
  }
  void holdMenuOpen(bool open) { menuOpen_ = open; }

  std::vector<RoutingPoint> routingPoints;
};

class ApplicationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    process = new ProgramProcess(kSample + "/atlas.xml");
    process->writeUserSettings(sampleSettings(false));
    application = new RecordingProgram(std::vector<std::string>{});
  }
  static void TearDownTestSuite() {
    delete application;
    delete process;
  }

  static ProgramProcess* process;
  static RecordingProgram* application;
};

ProgramProcess* ApplicationTest::process = nullptr;
RecordingProgram* ApplicationTest::application = nullptr;

TEST_F(ApplicationTest, DestinationCommandSetsANavigateTo) {
  application->applyCommand("destination=51.5;-0.5");
  application->applyCommand("destination=51.5");
  ASSERT_EQ(application->routingPoints.size(), 1u);
  EXPECT_EQ(application->routingPoints[0].point, (TmPoint<int>{-1800000, 185400000}));
  EXPECT_EQ(application->routingPoints[0].kind, 1);
  EXPECT_TRUE(application->routingPoints[0].centre);
}

TEST_F(ApplicationTest, OpenMenuKeepsTheMap) {
  const std::vector<uint16_t> before = mapPicture(*application);
  application->context().mapView()->zoomTo(mapview::MapView::kZoomOut, nullptr, nullptr, 0, {INT32_MAX, INT32_MAX});
  application->holdMenuOpen(true);
  application->refreshMap();
  EXPECT_EQ(mapPicture(*application), before);
  application->holdMenuOpen(false);
  application->refreshMap();
  EXPECT_NE(mapPicture(*application), before);
}

TEST(NightModeTest, NightStyleRecoloursTheBackground) {
  testsupport::TempDir copy;
  // The night copy of the sample's style differs in its page colour alone.
  std::string style = testsupport::readFile(kSample + "/style.xml");
  const std::string dayColour = "<grinder_main><background><color>F2EFE9</color>";
  ASSERT_NE(style.find(dayColour), std::string::npos);
  style.replace(style.find(dayColour), dayColour.size(), "<grinder_main><background><color>102030</color>");
  testsupport::writeFile(copy.file("night.xml"), style);
  std::string atlas = testsupport::readFile(kSample + "/atlas.xml");
  const size_t start = atlas.find("<mpv_map_nm_vga>") + 16;
  atlas.replace(start, atlas.find("</mpv_map_nm_vga>") - start, copy.file("night.xml"));
  testsupport::writeFile(copy.file("atlas.xml"), atlas);

  ProgramProcess process(copy.file("atlas.xml"));
  process.writeUserSettings(sampleSettings(false));
  RecordingProgram application(std::vector<std::string>{});
  const std::vector<uint16_t> day = mapPicture(application);
  application.setNightMode(true);
  EXPECT_TRUE(application.isNightMode());
  const std::vector<uint16_t> night = mapPicture(application);
  ASSERT_EQ(night.size(), day.size());
  // Both page colours as the 16-bit display keeps them.
  const uint16_t dayBackground = (0xF2 >> 3) << 11 | (0xEF >> 2) << 5 | (0xE9 >> 3);
  const uint16_t nightBackground = (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3);
  size_t recoloured = 0;
  for (size_t i = 0; i < day.size(); ++i) {
    if (day[i] == dayBackground && night[i] == nightBackground) ++recoloured;
  }
  EXPECT_GT(recoloured, day.size() / 10);
  application.setNightMode(false);
  EXPECT_EQ(mapPicture(application), day);
}

// A start refused after the main window was made takes the window with it:
// a message that comes afterwards reaches no application.
TEST(RefusedStartTest, TheWindowGoesWithTheRefusal) {
  ProgramProcess process(kSample + "/missing_atlas.xml");
  process.writeUserSettings(sampleSettings(false));
  EXPECT_ANY_THROW(RecordingProgram(std::vector<std::string>{}));
  EXPECT_EQ(platform::findWindow(kMainWindowClass, u""), platform::kNoWindow);
  platform::Message message;
  while (platform::peekMessage(message)) platform::dispatchMessage(message);
}

}  // namespace

using testsupport::StepBackend;

// Last in the file: the display's own message backend does not come back.
TEST(DriverWarningTest, NextTurnsTheWarningOffAtOnce) {
  ProgramProcess process(kSample + "/atlas.xml");
  StepBackend backend;
  platform::setMessageBackend(&backend);
  std::string screens;
  backend.steps.push_back([&] {
    screens = Wizard::dumpJson();
    platform::injectKey(platform::kVkReturn, true);
    platform::injectKey(platform::kVkReturn, false);
  });
  {
    RecordingProgram application(std::vector<std::string>{});
    EXPECT_NE(screens.find(R"("template":86,"title":"Warning")"), std::string::npos) << screens;
    EXPECT_NE(testsupport::readFile(process.userFile("settings.xml")).find("<warn_drivers>no</warn_drivers>"),
              std::string::npos);
  }
  platform::setMessageBackend(nullptr);
}

}  // namespace korvane
