// The speed-camera warner over cameras the test places: grades inward only,
// sounds of the switched-on distances, the icon and its countdown, the
// corridor test and the search it asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "app/Sprite.h"
#include "app/layer_fixture.h"
#include "camera_objects_double.h"
#include "foundation/settings/doc.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "routing/APlayer.h"
#include "routing/SoundsPlayer.h"
#include "screens/ScoutCameraCache.h"
#include "screens/ScoutGui.h"
#include "support/log_capture.h"
#include "support/services_key.h"
#include "support/silent_output.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using testsupport::SilentOutput;

// Records "name mode file" for each job instead of queueing it.
class JobTextPlayer : public sound::SoundsPlayer {
 public:
  JobTextPlayer() : SoundsPlayer(std::make_unique<SilentOutput>()) {}
  // Keeps just the file name, so expected jobs don't depend on the voice folder. The path is
  // narrowed unit by unit, which works for ASCII names only.
  void playFile(const std::string& name, const std::u16string& file, int mode) override {
    jobs.push_back(name + " " + std::to_string(mode) + " " +
                   std::filesystem::path(std::string(file.begin(), file.end())).filename().string());
  }
  std::vector<std::string> jobs;
};

// Accepts the cameras of `accepted` entity numbers and reports `mapId`.
class ListCorridor : public ScoutGui::CorridorCbk {
 public:
  // Notes the call before deciding, so rejected cameras show up in calls too, and sets id in both
  // cases. A camera is matched by its exact coordinates, so accepted must repeat values from
  // cameras.positions.
  bool test(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance, uint16_t& id) override {
    calls.push_back({point, heading, width, distance});
    id = mapId;
    for (TmPoint<int> camera : accepted) {
      if (camera.x == point.x && camera.y == point.y) return true;
    }
    return false;
  }
  struct Call {
    TmPoint<int> point;
    uint16_t heading;
    uint32_t width;
    uint32_t distance;
  };
  std::vector<TmPoint<int>> accepted;
  std::vector<Call> calls;
  // Table 78 belongs to unit system 1, in which limits are shown unconverted.
  uint16_t mapId = 78;
};

// The remaining fields stay zero from the value initialisation; a test that needs a fix without
// position passes kNoCoordinate for both.
GpsFixRecord fixAt(int x, int y) {
  GpsFixRecord fix{};
  fix.longitude = x;
  fix.latitude = y;
  return fix;
}

class ScoutGuiTest : public testing::Test {
 protected:
  // Skin and player are made once and shared by the whole suite, so whatever a test leaves in them
  // is seen by the next one unless SetUp resets it.
  static void SetUpTestSuite() {
    apptest::useWideScreen();
    skin = apptest::openSkin("gfxVGA").release();
    player = new JobTextPlayer;
  }
  static void TearDownTestSuite() {
    delete player;
    delete skin;
  }

  // Fills the services before any ScoutGui exists. The screen itself is left to the test, because
  // settings and unit system have to be in place when it is constructed.
  void SetUp() override {
    apptest::useWideScreen();
    layer = std::make_unique<Aurora>(*skin);
    units.selectSystem(nolt::UnitConvertor::kMetric);
    context.servicesForTests(kServicesTestKey).aurora = layer.get();
    context.servicesForTests(kServicesTestKey).skinLibrary = skin;
    context.servicesForTests(kServicesTestKey).unitConvertor = &units;
    context.servicesForTests(kServicesTestKey).userObjects = &cameras;
    // The player outlives the single test, so the jobs of the previous one have to go.
    player->jobs.clear();
    context.servicesForTests(kServicesTestKey).soundPlayer = player;
    context.servicesForTests(kServicesTestKey).voiceFolder = u"/voice/";
    writeSettings("<warn100>yes</warn100><warn500>yes</warn500><warn1000>yes</warn1000>");
    // Keyed by entity number, the first argument of CameraObjects::camera(); the distance comes
    // separately with the search result.
    cameras.positions = {{0, {1000, 2000}}, {1, {1100, 2100}}, {2, {1200, 2200}}};
  }
  void TearDown() override {
    context.servicesForTests(kServicesTestKey).userObjects = nullptr;
    context.servicesForTests(kServicesTestKey).soundPlayer = nullptr;
  }

  // Replaces the whole document, so a warning not named in scout is missing from the file, not
  // left at its former value. A ScoutGui that already exists takes up the change through
  // loadSounds().
  void writeSettings(const std::string& scout) {
    const std::string path = folder.file("settings.xml");
    testsupport::writeFile(
        path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><SCOUT>" + scout + "</SCOUT></settings>");
    settings = std::make_unique<beacon::Doc>();
    settings->open(std::u16string(path.begin(), path.end()));
    // The assignment above has freed the previous document, so the service pointer must be renewed
    // before anything reads settings again.
    context.servicesForTests(kServicesTestKey).settingsDocument = settings.get();
  }
  // Needs scout to be set. The result is true while at least one camera is tracked, whether or not
  // it warns at this check.
  bool check() { return scout->check(fixAt(500, 600)); }

  static platform::SkinLibrary* skin;
  static JobTextPlayer* player;
  testsupport::TempDir folder;
  std::unique_ptr<Aurora> layer;
  nolt::UnitConvertor units;
  screenstest::CameraObjects cameras;
  std::unique_ptr<beacon::Doc> settings;
  ResourceContainer context;
  // Declared last and therefore destroyed first, while the layer, units, settings and context it
  // was built on still exist.
  std::unique_ptr<ScoutGui> scout;
};

platform::SkinLibrary* ScoutGuiTest::skin = nullptr;
JobTextPlayer* ScoutGuiTest::player = nullptr;

TEST_F(ScoutGuiTest, SpritesStartHiddenAndIdle) {
  scout = std::make_unique<ScoutGui>(context, nullptr);
  for (Sprite* sprite : {&scout->icon(), &scout->sign()}) {
    EXPECT_FALSE(sprite->isShown());
    EXPECT_EQ(sprite->bounds().right - sprite->bounds().left, 68);
    EXPECT_EQ(sprite->z(), 224);
    EXPECT_EQ(sprite->opacity(), 128);
  }
  EXPECT_EQ(scout->icon().position().x, 10);
  EXPECT_EQ(scout->icon().position().y, 10);
  EXPECT_EQ(scout->sign().position().y, 84);
  EXPECT_EQ(scout->icon().lastSkin(), 166);
  scout->activate();
  EXPECT_TRUE(scout->icon().isShown());
  // Activating shows the icon alone; the sign stays hidden as no speed limit is known yet.
  EXPECT_FALSE(scout->sign().isShown());
  scout->deactivate();
  EXPECT_FALSE(scout->icon().isShown());
}

TEST_F(ScoutGuiTest, CamerasWarnOncePerGradeInward) {
  ListCorridor corridor;
  corridor.accepted = {{1000, 2000}, {1100, 2100}};
  scout = std::make_unique<ScoutGui>(context, &corridor);
  scout->activate();
  // With metric limits of 100, 500 and 1000 m these are grades 1, 2 and 2. The corridor accepts
  // the positions of cameras 0 and 1, not that of 2.
  cameras.nearest = {screenstest::CameraObjects::camera(0, 300), screenstest::CameraObjects::camera(1, 900),
                     screenstest::CameraObjects::camera(2, 950)};
  EXPECT_TRUE(check());
  ASSERT_EQ(cameras.searches.size(), 1u);
  EXPECT_EQ(cameras.searches[0].category, 999);
  EXPECT_EQ(cameras.searches[0].modelClass, 0xFFFFu);
  EXPECT_EQ(cameras.searches[0].point.x, 500);
  EXPECT_EQ(cameras.searches[0].count, 10u);
  EXPECT_EQ(cameras.searches[0].maxDistance, 1500);
  ASSERT_EQ(corridor.calls.size(), 3u);
  EXPECT_EQ(corridor.calls[0].heading, 0xFFFF);
  EXPECT_EQ(corridor.calls[0].width, 100u);
  EXPECT_EQ(corridor.calls[0].distance, 1500u);
  // Camera 2 is off the road: no warning.
  EXPECT_EQ(player->jobs, (std::vector<std::string>{"scout 0 scout_500.wav", "scout 0 scout_1000.wav"}));
  // The idle skin is 166 and a warning shows 167 plus its grade, so 169 is grade 2: camera 1, the
  // later of the two warnings, decides the icon.
  EXPECT_EQ(scout->icon().lastSkin(), 169);
  // No speed limit known: no sign.
  EXPECT_FALSE(scout->sign().isShown());

  // Same grades, and camera 1 now farther (outward): nothing.
  cameras.nearest[1].distance = 1200;
  // Still true because camera 0 remains tracked at 300 m, although camera 1 at 1200 m is beyond
  // the last grade.
  EXPECT_TRUE(check());
  EXPECT_EQ(player->jobs.size(), 2u);

  // Camera 0 into the 100 grade; camera 1 back within 1000 m after having
  // dropped out warns again.
  cameras.nearest[0].distance = 90;
  // Exactly 1000 m still counts as grade 2, since the limits are inclusive.
  cameras.nearest[1].distance = 1000;
  EXPECT_TRUE(check());
  EXPECT_EQ(player->jobs, (std::vector<std::string>{"scout 0 scout_500.wav", "scout 0 scout_1000.wav",
                                                    "scout 0 scout_100.wav", "scout 0 scout_1000.wav"}));
  EXPECT_EQ(cameras.positionQueries, 3) << "positions come from the cache after the first check";
}

TEST_F(ScoutGuiTest, IconReturnsToIdleAtTheTenthCheckCountingTheWarning) {
  // Without a corridor there is no road test, and a camera within the grades is tracked at once.
  scout = std::make_unique<ScoutGui>(context, nullptr);
  scout->activate();
  cameras.nearest = {screenstest::CameraObjects::camera(0, 50)};
  EXPECT_TRUE(check());
  EXPECT_EQ(player->jobs, (std::vector<std::string>{"scout 0 scout_100.wav"}));
  EXPECT_EQ(scout->icon().lastSkin(), 167);
  // The warning was check 1 and this loop makes checks 2 to 9, so the icon is one step short of
  // going idle.
  for (int i = 2; i <= 9; ++i) check();
  EXPECT_EQ(scout->icon().lastSkin(), 167);
  // Nothing found: no countdown step, the icon stays.
  cameras.nearest.clear();
  // An empty search also forgets the tracked camera, which is why the same camera at the same 50 m
  // warns again below.
  EXPECT_FALSE(check());
  EXPECT_EQ(scout->icon().lastSkin(), 167);
  cameras.nearest = {screenstest::CameraObjects::camera(0, 50)};
  EXPECT_TRUE(check());  // tracked afresh: warns again and restarts the countdown
  EXPECT_EQ(player->jobs.size(), 2u);
  // Had the countdown gone on from the first warning instead of restarting, the icon would turn
  // idle inside this loop.
  for (int i = 2; i <= 9; ++i) check();
  EXPECT_EQ(scout->icon().lastSkin(), 167);
  check();
  EXPECT_EQ(scout->icon().lastSkin(), 166);
}

TEST_F(ScoutGuiTest, CamerasBeyondEveryGradeOrOffTheRoadAreNotTracked) {
  ListCorridor corridor;
  scout = std::make_unique<ScoutGui>(context, &corridor);
  cameras.nearest = {screenstest::CameraObjects::camera(0, 1001)};
  EXPECT_FALSE(check());
  // The grade is tested before the corridor: at 1001 m the corridor is not even asked.
  EXPECT_TRUE(corridor.calls.empty());
  // Now within a grade, but accepted is empty, so the corridor turns the camera down and check()
  // reports nothing tracked.
  cameras.nearest = {screenstest::CameraObjects::camera(0, 400)};
  EXPECT_FALSE(check());
  EXPECT_TRUE(player->jobs.empty());
}

TEST_F(ScoutGuiTest, WithEveryWarningOffCamerasAreTrackedSilently) {
  // The value is compared with its case, so "Yes" does not switch a warning on, and the missing
  // warn1000 counts as off too.
  writeSettings("<warn100>no</warn100><warn500>Yes</warn500>");
  scout = std::make_unique<ScoutGui>(context, nullptr);
  scout->activate();
  EXPECT_FALSE(scout->icon().isShown());
  cameras.nearest = {screenstest::CameraObjects::camera(0, 50), screenstest::CameraObjects::camera(1, 400)};
  // Tracking goes on without sounds: the result is true while no job is queued and icon and sign
  // stay hidden.
  EXPECT_TRUE(check());
  EXPECT_TRUE(check());
  EXPECT_TRUE(player->jobs.empty());
  EXPECT_FALSE(scout->icon().isShown());
  EXPECT_FALSE(scout->sign().isShown());
}

TEST_F(ScoutGuiTest, ReloadingTheEntriesFollowsTheSettings) {
  writeSettings("<warn500>yes</warn500>");
  scout = std::make_unique<ScoutGui>(context, nullptr);
  scout->activate();
  cameras.nearest = {screenstest::CameraObjects::camera(0, 400)};
  EXPECT_TRUE(check());
  writeSettings("<warn100>yes</warn100>");
  scout->loadSounds();
  EXPECT_TRUE(scout->icon().isShown());
  // From 400 m to 60 m is a step inward, from grade 1 to 0, and the 100 entry has just been
  // switched on by the reload.
  cameras.nearest[0].distance = 60;
  EXPECT_TRUE(check());
  EXPECT_EQ(player->jobs, (std::vector<std::string>{"scout 0 scout_500.wav", "scout 0 scout_100.wav"}));
  // With no entry left the reload hides the icon of a screen that is still active.
  writeSettings("");
  scout->loadSounds();
  EXPECT_FALSE(scout->icon().isShown());
}

TEST_F(ScoutGuiTest, AFixWithoutPositionChangesNothing) {
  scout = std::make_unique<ScoutGui>(context, nullptr);
  cameras.nearest = {screenstest::CameraObjects::camera(0, 50)};
  EXPECT_FALSE(scout->check(fixAt(GpsFixRecord::kNoCoordinate, GpsFixRecord::kNoCoordinate)));
  // The fix is turned down before the search, so a camera 50 m away cannot warn from an unknown
  // position.
  EXPECT_TRUE(cameras.searches.empty());
}

TEST_F(ScoutGuiTest, TenCamerasAreLoggedOnceAsWrongData) {
  testsupport::LogFileCapture log(folder);
  scout = std::make_unique<ScoutGui>(context, nullptr);
  // Ten results fill the search's count limit, which is what triggers the message. At 1400 m they
  // are within the 1500 m search but beyond the last grade, so check() stays false.
  for (uint16_t i = 0; i < 10; ++i) {
    cameras.nearest.push_back(screenstest::CameraObjects::camera(i, 1400));
    cameras.positions[i] = {i, i};
  }
  EXPECT_FALSE(check());
  // A second full result must not log again.
  EXPECT_FALSE(check());
  EXPECT_EQ(log.count("scout limit was reached, probably wrong scout data."), 1u);
}

TEST_F(ScoutGuiTest, GradesByDistance) {
  // Distances are given in metres in both systems; -1 means beyond the last grade. 100 yards are
  // 91.44 m, cut to 91, so 91 is still grade 0 and 92 already grade 1.
  struct Case {
    int32_t system;
    uint32_t metres;
    int grade;
  };
  // Imperial: python int(d / 1.093613298) for 100, 500 and 1000 yards.
  for (const Case& c : {Case{nolt::UnitConvertor::kMetric, 0, 0}, Case{nolt::UnitConvertor::kMetric, 100, 0},
                        Case{nolt::UnitConvertor::kMetric, 101, 1}, Case{nolt::UnitConvertor::kMetric, 1000, 2},
                        Case{nolt::UnitConvertor::kMetric, 1001, -1}, Case{nolt::UnitConvertor::kImperial, 91, 0},
                        Case{nolt::UnitConvertor::kImperial, 92, 1}, Case{nolt::UnitConvertor::kImperial, 457, 1},
                        Case{nolt::UnitConvertor::kImperial, 458, 2}, Case{nolt::UnitConvertor::kImperial, 914, 2},
                        Case{nolt::UnitConvertor::kImperial, 915, -1}}) {
    units.selectSystem(c.system);
    ScoutGui grades(context, nullptr);
    EXPECT_EQ(grades.warningIndexForDistance(c.metres), c.grade) << c.system << " " << c.metres;
  }
}

TEST_F(ScoutGuiTest, ImperialWarningsKeepTheirSoundFiles) {
  units.selectSystem(nolt::UnitConvertor::kImperial);
  scout = std::make_unique<ScoutGui>(context, nullptr);
  // 900, 400 and 91 m fall just under the limits of 1000, 500 and 100 yards (914, 457 and 91 m),
  // one grade further in at each check.
  cameras.nearest = {screenstest::CameraObjects::camera(0, 900)};
  check();
  cameras.nearest[0].distance = 400;
  check();
  cameras.nearest[0].distance = 91;
  check();
  EXPECT_EQ(player->jobs,
            (std::vector<std::string>{"scout 0 scout_1000.wav", "scout 0 scout_500.wav", "scout 0 scout_100.wav"}));
}

TEST(ScoutGuiUnits, UnitSystemByDataSet) {
  // System 2 prints limits in mph, system 1 in km/h.
  for (uint16_t id : {10, 11, 12, 13, 68}) EXPECT_EQ(ScoutGui::unitSystemForTable(id), 2) << id;
  for (uint16_t id : {0, 14, 20, 78}) EXPECT_EQ(ScoutGui::unitSystemForTable(id), 1) << id;
}

// Python: two significant digits of 50 and 48 km/h in mph, 31.07 and 29.83.
TEST(ScoutGuiUnits, LimitTextInTheTablesUnits) {
  struct Case {
    uint8_t speed;
    uint16_t mapId;
    std::u16string text;
  };
  // 48 km/h is the case that tells rounding from cutting: 29.83 must give 30, not 29.
  for (const Case& c : {Case{50, 10, u"31"}, Case{48, 10, u"30"}, Case{50, 78, u"50"}, Case{130, 78, u"130"}}) {
    EXPECT_EQ(ScoutGui::limitText(c.speed, ScoutGui::unitSystemForTable(c.mapId)), c.text)
        << int(c.speed) << " " << c.mapId;
  }
}

TEST(ScoutCameraCacheTest, FullCacheDropsTheEntryUsedLongestAgo) {
  ScoutCameraCache cache;
  for (uint64_t i = 0; i < 10; ++i) cache.add(i, ScoutCamera{{static_cast<int>(i), 0}, 0xFFFF, 0});
  // A successful find() counts as use and moves the entry to the young end; without this call the
  // add below would drop 0 instead of 1.
  ASSERT_NE(cache.find(0), nullptr);  // 1 is now the oldest
  cache.add(10, ScoutCamera{});
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_EQ(cache.find(1), nullptr);
  EXPECT_NE(cache.find(0), nullptr);
  // The survivor must keep its own data, not just its key.
  EXPECT_EQ(cache.find(0)->position.x, 0);
  EXPECT_NE(cache.find(10), nullptr);
}

}  // namespace
}  // namespace korvane
