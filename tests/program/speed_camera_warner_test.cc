// The speed-camera warner in the program over the sample atlas, whose
// "europe_ta" sheet carries the camera data: the navigation controller
// makes it idle and hidden, activates it while navigating and reloads the
// switched-on distances when asked; the sample's cameras warn by grade with
// their limits from the camera table, which stamped cameras need.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "app/Sprite.h"
#include "app/Wizard.h"
#include "gps_core/GpsFixRecord.h"
#include "platform_gui/surface.h"
#include "platform/input.h"
#include "program/KorvaneApplication.h"
#include "program/in_process_program.h"
#include "routing/APlayer.h"
#include "routing/SoundsPlayer.h"
#include "screens/NavigationGui.h"
#include "screens/ScoutCameraTable.h"
#include "screens/ScoutGui.h"
#include "screens/ScoutSettings.h"
#include "storage/relation_format.h"
#include "support/log_capture.h"
#include "support/services_key.h"
#include "support/silent_output.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using apptest::kSample;
using apptest::ProgramProcess;
using apptest::sampleSettings;

using testsupport::SilentOutput;

// Records the file name of each job instead of queueing it.
class RecordingPlayer : public sound::SoundsPlayer {
 public:
  RecordingPlayer() : SoundsPlayer(std::make_unique<SilentOutput>()) {}
  void playFile(const std::string&, const std::u16string& file, int) override {
    jobs.push_back(std::filesystem::path(std::string(file.begin(), file.end())).stem().string());
  }
  std::vector<std::string> jobs;
};

using SpeedCameraWarnerTest = apptest::InProcessProgramTest;

TEST_F(SpeedCameraWarnerTest, TheControllerMakesActivatesAndReloadsTheWarner) {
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
  EXPECT_FALSE(scout.icon().isShown()) << "an inactive warner shows nothing";

  // Navigating activates it, stopping deactivates it.
  gui.setNavigationMode(2, false);
  EXPECT_TRUE(scout.isActive());
  EXPECT_TRUE(scout.icon().isShown());
  writeSetting(context, u"/SCOUT/warn500", u"no");
  gui.refreshScout();
  EXPECT_FALSE(scout.anyWarningEnabled());
  EXPECT_FALSE(scout.icon().isShown());
  gui.setNavigationMode(0, false);
  EXPECT_FALSE(scout.isActive());
}

// The speed-camera settings screen, opened through the application, has the
// controller reload its warner when it closes: switching the only warning
// off there leaves the warner with none.
TEST_F(SpeedCameraWarnerTest, TheSettingsScreenHasTheWarnerReloaded) {
  NavigationGui& gui = *application->navigation();
  ResourceContainer& context = application->context();
  writeSetting(context, u"/SCOUT/warn100", u"yes");
  gui.refreshScout();
  ASSERT_TRUE(gui.scout()->anyWarningEnabled());
  const auto front = [] { return platform::getActiveWindow(); };
  const auto tap = [](platform::WindowHandle control) {
    const platform::Rect r = platform::windowRect(control);
    platform::injectMouse(platform::MouseAction::kLeftDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::injectMouse(platform::MouseAction::kLeftUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  bool switchedOff = false;
  // The menu page's first item: the 100 m switch.
  backend.steps.push_back([&] {
    const std::string dump = Wizard::dumpJson();
    const size_t rect = dump.rfind("\"id\":" + std::to_string(MenuPage::controlOfItem(0)) + ",\"rect\":[");
    ASSERT_NE(rect, std::string::npos) << dump;
    std::vector<int> r;
    for (size_t at = dump.find('[', rect) + 1; r.size() < 4; at = dump.find(',', at) + 1) {
      r.push_back(std::stoi(dump.substr(at)));
    }
    platform::injectMouse(platform::MouseAction::kLeftDown, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    platform::injectMouse(platform::MouseAction::kLeftUp, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  });
  backend.steps.push_back([&] {
    switchedOff = !ScoutSettings::isScoutWarningOn(context, 100);
    EXPECT_TRUE(gui.scout()->anyWarningEnabled()) << "the warner reloads when the screen closes";
    tap(platform::getDlgItem(front(), kCloseButton));
  });
  application->showScoutSettings(application->mainWindow());
  EXPECT_TRUE(switchedOff);
  EXPECT_FALSE(gui.scout()->anyWarningEnabled());
}

// Over the sample's cameras with the corridor that takes every camera: at
// node 223 of Vorarlberger Strasse cameras 0 and 1 (244 and 285 m) and five
// more within 1000 m; their file's stamp matches the camera table, which
// gives camera 0 its limit of 50.
TEST_F(SpeedCameraWarnerTest, SampleCamerasWarnByGradeWithTheirLimit) {
  ResourceContainer& context = application->context();
  for (const char16_t* key : {u"/SCOUT/warn100", u"/SCOUT/warn500", u"/SCOUT/warn1000"}) {
    writeSetting(context, key, u"yes");
  }
  sound::SoundsPlayer* own = context.soundPlayer();
  RecordingPlayer player;
  context.servicesForTests(kServicesTestKey).soundPlayer = &player;
  {
    ScoutGui scout(context, nullptr);
    scout.activate();
    GpsFixRecord fix{};
    fix.longitude = 34432783;
    fix.latitude = 169971801;
    EXPECT_TRUE(scout.check(fix));
    EXPECT_EQ(player.jobs, (std::vector<std::string>{"scout_500", "scout_500", "scout_1000", "scout_1000", "scout_1000",
                                                     "scout_1000", "scout_1000"}));
    EXPECT_EQ(scout.icon().lastSkin(), 169);
    EXPECT_TRUE(scout.sign().isShown());
    EXPECT_EQ(scout.sign().lastSkin(), 410);
    // Six more fixes evenly on towards node 7039, the eighth at node 7039:
    // camera 4 is 18 m away: the 100 grade, whose icon goes idle again, with
    // the sign, at the tenth check counting this one.
    for (int i = 1; i < 7; ++i) {
      fix.longitude = 34432783 + (34400821 - 34432783) * i / 7;
      fix.latitude = 169971801 + (169952553 - 169971801) * i / 7;
      scout.check(fix);
    }
    player.jobs.clear();
    fix.longitude = 34400821;
    fix.latitude = 169952553;
    EXPECT_TRUE(scout.check(fix));
    EXPECT_EQ(player.jobs, (std::vector<std::string>{"scout_100"}));
    EXPECT_EQ(scout.icon().lastSkin(), 167);
    for (int i = 2; i <= 9; ++i) scout.check(fix);
    EXPECT_EQ(scout.icon().lastSkin(), 167);
    EXPECT_TRUE(scout.check(fix));
    EXPECT_EQ(scout.icon().lastSkin(), 166);
    EXPECT_FALSE(scout.sign().isShown());
    // Two kilometres away nothing is near: the icon stays.
    fix.latitude += 64800;  // 0.018 degrees north, about 2 km
    EXPECT_FALSE(scout.check(fix));
    EXPECT_EQ(scout.icon().lastSkin(), 166);
  }
  context.servicesForTests(kServicesTestKey).soundPlayer = own;
}

// The warner's per-fix step replayed in python over the cameras of the
// sample's "cat999.mef" (read by ambrel-dev) with the base corridor, every
// warning on, metric units and every camera's limit known. Input: the tool
// and the file, then one fix "x y" a line; output a line per fix: the
// answer, the icon image, whether the sign shows and the sounds queued.
const char kCheckReplay[] = R"PY(
import math, subprocess, sys
lines = sys.stdin.read().split("\n")
tool, path = lines[0].split()
fixes = [tuple(map(int, l.split())) for l in lines[1:] if l.strip()]
dump = subprocess.run([tool, "mef", "dump", path], capture_output=True, text=True, check=True).stdout
cameras = [tuple(map(int, l.split("points")[1].split(","))) for l in dump.splitlines()
           if l.strip().startswith("entity ")]
R, MS = 6380935.276, math.pi / 180 / 3600000
GRADES, FILES = (100, 500, 1000), ("scout_100", "scout_500", "scout_1000")
tracked, countdown, icon, sign = {}, 0, 166, False
for x, y in fixes:
    k = math.cos(y * MS) * R
    def flat(p):
        return round(p[0] * MS * k), round(p[1] * MS * R)
    at = flat((x, y))
    found = sorted((math.floor(math.hypot(c[0] - at[0], c[1] - at[1])), n)
                   for n, c in ((n, flat(c)) for n, c in enumerate(cameras)))
    found = [(d, n) for d, n in found if d <= 1500][:10]
    jobs = []
    if not found:
        tracked = {}
        print("0 %d %d -" % (icon, sign))
        continue
    def warn(g):
        global icon, countdown
        jobs.append(FILES[g])
        icon = 167 + g
        countdown = 10 if g == 0 else 0
    new = {}
    for d, n in found:
        g = next((i for i, limit in enumerate(GRADES) if limit >= d), -1)
        if g < 0:
            continue
        new[n] = g
        if n not in tracked:
            sign = True
            warn(g)
        elif tracked[n] > g:
            warn(g)
    tracked = new
    if countdown > 0:
        countdown -= 1
        if countdown == 0:
            sign, icon = False, 166
    print("%d %d %d %s" % (bool(tracked), icon, sign, ",".join(jobs) or "-"))
)PY";

// Seven fixes evenly from node 223 to node 7039, eleven more there, then one
// 2 km north of node 223: the warner answers as the python replay does.
TEST_F(SpeedCameraWarnerTest, ChecksMatchAReplayInPython) {
  ResourceContainer& context = application->context();
  for (const char16_t* key : {u"/SCOUT/warn100", u"/SCOUT/warn500", u"/SCOUT/warn1000"}) {
    writeSetting(context, key, u"yes");
  }
  writeSetting(context, u"/APP/unitsystem", u"metric");
  sound::SoundsPlayer* own = context.soundPlayer();
  RecordingPlayer player;
  context.servicesForTests(kServicesTestKey).soundPlayer = &player;
  const TmPoint<int> from{34432783, 169971801}, to{34400821, 169952553};
  std::vector<TmPoint<int>> fixes;
  for (int i = 0; i < 8; ++i) {
    fixes.push_back({from.x + (to.x - from.x) * i / 7, from.y + (to.y - from.y) * i / 7});
  }
  fixes.insert(fixes.end(), 11, to);
  fixes.push_back({from.x, from.y + 64800});
  std::string input = std::string(AMBREL_DEV_TOOL) + " " + kSample + "/liechtenstein/cat999.mef\n";
  std::string replayed;
  {
    ScoutGui scout(context, nullptr);
    scout.activate();
    for (TmPoint<int> at : fixes) {
      input += std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
      GpsFixRecord fix{};
      fix.longitude = at.x;
      fix.latitude = at.y;
      player.jobs.clear();
      const bool tracked = scout.check(fix);
      std::string jobs;
      for (const std::string& job : player.jobs) jobs += (jobs.empty() ? "" : ",") + job;
      replayed += std::to_string(tracked) + " " + std::to_string(scout.icon().lastSkin()) + " " +
                  std::to_string(scout.sign().isShown()) + " " + (jobs.empty() ? "-" : jobs) + "\n";
    }
  }
  context.servicesForTests(kServicesTestKey).soundPlayer = own;
  EXPECT_EQ(replayed, testsupport::runPython(kCheckReplay, input));
}

// Takes every camera and reports the road's data set.
class DataSetCorridor : public ScoutGui::CorridorCbk {
 public:
  explicit DataSetCorridor(uint16_t dataSet) : dataSet_(dataSet) {}
  bool test(TmPoint<int>, uint16_t, uint32_t, uint32_t, uint16_t& mapId) override {
    mapId = dataSet_;
    return true;
  }

 private:
  uint16_t dataSet_;
};

// The sign shows the limit in the units of the data set the corridor
// reports for the road: the British and Irish ones in miles per hour ("31"
// for the sample's 50 km/h), the others in km/h.
TEST_F(SpeedCameraWarnerTest, TheSignFollowsTheRoadsDataSet) {
  ResourceContainer& context = application->context();
  writeSetting(context, u"/SCOUT/warn1000", u"yes");
  const auto signOf = [&](uint16_t dataSet) {
    DataSetCorridor corridor(dataSet);
    ScoutGui scout(context, &corridor);
    scout.activate();
    GpsFixRecord fix{};
    fix.longitude = 34432783;
    fix.latitude = 169971801;
    scout.check(fix);
    EXPECT_TRUE(scout.sign().isShown()) << dataSet;
    const platform::Surface& sign = scout.sign().surface();
    std::vector<uint16_t> pixels;
    for (int y = 0; y < sign.height(); ++y) pixels.insert(pixels.end(), sign.row(y), sign.row(y) + sign.width());
    return pixels;
  };
  const std::vector<uint16_t> british = signOf(10);
  const std::vector<uint16_t> austrian = signOf(78);
  EXPECT_NE(british, austrian);
  EXPECT_EQ(signOf(12), british);
  EXPECT_EQ(signOf(20), austrian);
}

// The limit stands inside the sign: every pixel the number changes is one
// of the sign picture's white disc, and the picture fills the sprite.
TEST_F(SpeedCameraWarnerTest, TheLimitStandsInTheSignsWhiteDisc) {
  ResourceContainer& context = application->context();
  writeSetting(context, u"/SCOUT/warn1000", u"yes");
  DataSetCorridor corridor(78);
  ScoutGui scout(context, &corridor);
  scout.activate();
  GpsFixRecord fix{};
  fix.longitude = 34432783;
  fix.latitude = 169971801;
  scout.check(fix);
  ASSERT_TRUE(scout.sign().isShown());
  const platform::Surface& sign = scout.sign().surface();
  Sprite plain(sign.width(), sign.height(), 0, nullptr);
  plain.drawSkin(0, 0, ScoutGui::kSignImage, *context.skinLibrary());
  const platform::Surface& picture = plain.surface();
  EXPECT_NE(picture.pixel(sign.width() / 2, sign.height() - 2), platform::kColourKey565);
  EXPECT_NE(picture.pixel(sign.width() - 2, sign.height() / 2), platform::kColourKey565);
  constexpr uint16_t kWhite = 0xFFFF;
  int changed = 0;
  for (int y = 0; y < sign.height(); ++y) {
    for (int x = 0; x < sign.width(); ++x) {
      if (sign.pixel(x, y) == picture.pixel(x, y)) continue;
      ++changed;
      EXPECT_EQ(picture.pixel(x, y), kWhite) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 0);
}

// Copies of the sample whose camera file's stamp no longer matches the
// camera table, or without the table: every stamped camera is refused.
// A stamp block of 29 or 31 bytes carries no stamp: its cameras warn
// without details, so without a sign.
TEST(SpeedCameraStampTest, StampedCamerasNeedTheirTable) {
  struct Case {
    std::string change;
    bool warned;
  };
  for (const Case& c :
       {Case{"stamp", false}, Case{"no table", false}, Case{"block 29", true}, Case{"block 31", true}}) {
    const std::string& change = c.change;
    testsupport::TempDir copy;
    testsupport::runCommand("cp -r " + testsupport::shellQuote(kSample + "/.") + " " +
                            testsupport::shellQuote(copy.path()));
    // The atlas names its folders by absolute path.
    std::string atlas = testsupport::readFile(copy.file("atlas.xml"));
    for (size_t at = atlas.find(kSample); at != std::string::npos; at = atlas.find(kSample, at)) {
      atlas.replace(at, kSample.size(), copy.path());
    }
    testsupport::writeFile(copy.file("atlas.xml"), atlas);
    const std::string cameraFile = copy.file("liechtenstein/cat999.mef");
    const std::string tablePath = copy.file("europe/speed_cameras.ttr");
    if (change == "no table") {
      std::remove(tablePath.c_str());
    } else {
      // The block: a u16 record count, the record's u16 length (26), then
      // the record, the stamp at block offset 6.
      ScoutCameraTable table(platform::utf8ToUtf16(copy.path() + "/europe/"));
      table.prepare();
      ASSERT_TRUE(table.exists());
      const uint32_t stamp = table.stamp();
      const std::string bytes{static_cast<char>(stamp & 0xFF), static_cast<char>(stamp >> 8 & 0xFF),
                              static_cast<char>(stamp >> 16 & 0xFF), static_cast<char>(stamp >> 24 & 0xFF)};
      std::string data = testsupport::readFile(cameraFile);
      const size_t at = data.find(bytes);
      ASSERT_NE(at, std::string::npos);
      ASSERT_EQ(data.substr(at - 4, 2), std::string("\x1a\x00", 2));
      if (change == "stamp") data[at] = static_cast<char>(data[at] ^ 1);
      if (change == "block 29") data[at - 4] = 25;
      if (change == "block 31") {
        data[at - 4] = 27;
        data.push_back('\0');
      }
      testsupport::writeFile(cameraFile, data);
    }
    ProgramProcess process(copy.path() + "/atlas.xml");
    process.writeUserSettings(sampleSettings(false));
    KorvaneApplication application(std::vector<std::string>{});
    ResourceContainer& context = application.context();
    writeSetting(context, u"/SCOUT/warn1000", u"yes");
    sound::SoundsPlayer* own = context.soundPlayer();
    RecordingPlayer player;
    context.servicesForTests(kServicesTestKey).soundPlayer = &player;
    {
      ScoutGui scout(context, nullptr);
      GpsFixRecord fix{};
      fix.longitude = 34432783;
      fix.latitude = 169971801;
      scout.activate();
      EXPECT_EQ(scout.check(fix), c.warned) << change;
      EXPECT_EQ(player.jobs.empty(), !c.warned) << change;
      EXPECT_FALSE(scout.sign().isShown()) << change;
    }
    context.servicesForTests(kServicesTestKey).soundPlayer = own;
  }
}

// A copy of the sample's camera table: camera 0 faces 209 degrees under a
// limit of 50, camera 4 has no known direction, there is no camera 7; a
// table cut in half logs one error and counts as missing.
TEST(ScoutCameraTableTest, TheSampleTableAndACutCopy) {
  testsupport::TempDir folder;
  const std::string table = testsupport::readFile(kSample + "/europe/speed_cameras.ttr");
  testsupport::writeFile(folder.file("speed_cameras.ttr"), table);
  const std::u16string path = platform::utf8ToUtf16(folder.path() + "/");
  {
    ScoutCameraTable cameras(path);
    cameras.prepare();
    ASSERT_TRUE(cameras.exists());
    uint16_t angle = 0;
    uint8_t speed = 0;
    ASSERT_TRUE(cameras.find(0, angle, speed));
    EXPECT_EQ(angle, 209);
    EXPECT_EQ(speed, 50);
    EXPECT_TRUE(cameras.find(4, angle, speed));
    EXPECT_EQ(angle, 65535);
    EXPECT_FALSE(cameras.find(7, angle, speed));
    // Every row as ambrel-dev reads the table: "n:<tab>id<tab>angle<tab>speed".
    const testsupport::CommandResult rows = testsupport::runCommand(
        std::string(AMBREL_DEV_TOOL) + " ttr-rows " + testsupport::shellQuote(folder.file("speed_cameras.ttr")));
    ASSERT_EQ(rows.exitCode, 0);
    std::istringstream lines(rows.output);
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      std::istringstream fields(line.substr(line.find(':') + 1));
      uint32_t id = 0, rowAngle = 0, rowSpeed = 0;
      ASSERT_TRUE(fields >> id >> rowAngle >> rowSpeed) << line;
      ASSERT_TRUE(cameras.find(id, angle, speed)) << line;
      EXPECT_EQ(angle, rowAngle) << line;
      EXPECT_EQ(speed, rowSpeed) << line;
    }
    EXPECT_EQ(count, 7u);
  }
  testsupport::writeFile(folder.file("speed_cameras.ttr"), table.substr(0, table.size() / 2));
  testsupport::LogFileCapture log(folder);
  ScoutCameraTable cameras(path);
  cameras.prepare();
  uint16_t angle = 0;
  uint8_t speed = 0;
  cameras.find(0, angle, speed);
  cameras.prepare();
  cameras.find(1, angle, speed);
  EXPECT_FALSE(cameras.exists());
  // The throw site and the one catch site.
  EXPECT_EQ(log.count(" caught: "), 1u) << log.text();
}

}  // namespace
}  // namespace korvane
