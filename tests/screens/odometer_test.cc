// The odometer over a GPS controller double that keeps the listener and
// the state, fed fixes through that listener: which counters grow, the
// first point after a state change, invalid fixes, the document's values
// read and saved (a damaged value reads as 0), against distances from
// python3's own great-circle formula.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "screens/OdometerGui.h"
#include "screens/gps_tmc_double.h"
#include "support/services_key.h"
#include "support/test_support.h"

namespace korvane {
namespace {

// A valid fix on the equator at `longitude` (milliseconds of arc) at
// `second` of 12:00 UTC, driving at `speed` km/h.
GpsFixRecord timedFix(int32_t longitude, int second, int16_t speed) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = 0;
  fix.fix = 1;
  fix.speed = speed;
  fix.date = 2007 << 16 | 9 << 8 | 15;
  fix.time = 12 << 16 | (second / 60) << 8 | (second % 60);
  return fix;
}

// A valid fix on the equator at `longitude` (milliseconds of arc).
GpsFixRecord equatorFix(int32_t longitude, uint8_t flag = 1) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = 0;
  fix.fix = flag;
  return fix;
}

std::string document(const std::string& business, const std::string& counter) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<odometer><distance><private>1000</private>" + business +
         "<total>5000</total></distance>" + counter + "</odometer>\n";
}

class OdometerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // round(acos(cos(dlon)) * R) for steps of 0.01 and 0.02 degree, and
    // of 900 milliseconds of arc (28 m, two seconds at 50 km/h); then the
    // length of CountsOnlyPlausibleMovement's drive over the equator by
    // the haversine: fixes 900 milliseconds of arc apart, the sixth (2 km
    // off) left out.
    const std::string script =
        "import math\n"
        "for mas in (36000, 72000, 900):\n"
        "    r = mas / 206264806.24709636\n"
        "    print(round(math.acos(math.cos(r)) * 6380935.276))\n"
        "def metres(a, b):\n"
        "    return 2 * math.asin(abs(math.sin((b - a) / 206264806.24709636 / 2))) * 6380935.276\n"
        "path = [900 * i for i in range(11) if i != 5]\n"
        "print(repr(sum(metres(a, b) for a, b in zip(path, path[1:]))))\n";
    const std::string out = testsupport::runPython(script);
    std::istringstream lines(out);
    lines >> oneStep >> twoSteps >> driveStep >> drivenMetres;
  }

  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) savedConfig = old;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    testsupport::writeFile(folder.file("atlas.xml"),
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<document><atlas/><app><odometer>" +
                               folder.file("odometer.xml") +
                               "</odometer><odometer_def>__APPPATH__odometer_def.xml</odometer_def></app>"
                               "</document>\n");
    atlas = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder.file("atlas.xml")));
    context.servicesForTests(kServicesTestKey).atlas = atlas.get();
    std::u16string user;
    settingsFilePair(platform::utf8ToUtf16(folder.file("odometer.xml")), user);
    userPath = platform::utf16ToUtf8(user);
  }
  void TearDown() override {
    context.servicesForTests(kServicesTestKey).atlas = nullptr;
    if (savedConfig) {
      setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::string savedValue(const std::string& path) {
    beacon::Doc saved;
    saved.open(platform::utf8ToUtf16(userPath));
    return platform::utf16ToUtf8(beacon::ROperator(saved, u"/").getString(platform::utf8ToUtf16(path), std::nothrow));
  }

  static uint32_t oneStep;
  static uint32_t twoSteps;
  static uint32_t driveStep;
  static double drivenMetres;
  testsupport::TempDir folder;
  std::optional<std::string> savedConfig;
  std::unique_ptr<AtlasTree> atlas;
  ResourceContainer context;
  GpsDouble gps;
  std::string userPath;
};

uint32_t OdometerTest::oneStep = 0;
uint32_t OdometerTest::twoSteps = 0;
uint32_t OdometerTest::driveStep = 0;
double OdometerTest::drivenMetres = 0;

// A fix 2 km off a drive counts nothing and the drive goes on from the last
// counted point; standing with the receiver's scatter counts nothing; a
// consistent jump is followed without counting the jump itself.
TEST_F(OdometerTest, CountsOnlyPlausibleMovement) {
  testsupport::writeFile(userPath, document("<business>0</business>", "<counter>private</counter>"));
  OdometerGui odometer(gps, context);
  int second = 0;
  const auto feed = [&](int32_t longitude, int16_t speed) {
    const GpsFixRecord fix = timedFix(longitude, second, speed);
    second += 2;
    gps.listener->onGpsData(&fix);
  };
  for (int i = 0; i <= 10; ++i) feed(i == 5 ? 900 * i + 64800 : 900 * i, 50);
  // Fix 5 was 2 km east: fix 6 counts two steps from fix 4. The counter
  // holds the drive within 0.5 %.
  EXPECT_NEAR(odometer.privateDistance(), 1000 + drivenMetres, drivenMetres * 0.005);
  const uint32_t driven = odometer.privateDistance();
  // A minute standing, the receiver scattering by up to 3 m (about 94
  // milliseconds of arc).
  for (int i = 0; i < 30; ++i) feed(9000 + (i % 3 - 1) * 94, i % 2);
  EXPECT_EQ(odometer.privateDistance(), driven);
  // A jump of 50 km that stays consistent: three fixes in a row, the third
  // taken as the new place; counting goes on from there.
  for (int i = 0; i < 4; ++i) feed(1620000 + 900 * i, 50);
  EXPECT_EQ(odometer.privateDistance(), driven + driveStep);
}

TEST_F(OdometerTest, SavesWhileCountingAndWritesAMissingValue) {
  platform::ManualClock clock;
  platform::setClockSource(&clock);
  testsupport::writeFile(userPath, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<odometer/>\n");
  {
    OdometerGui odometer(gps, context);
    EXPECT_EQ(odometer.activeCounter(), OdometerGui::kNone);
    odometer.setActiveCounter(1);
    int second = 0;
    const auto feed = [&](int steps) {
      for (int i = 0; i < steps; ++i, second += 2) {
        const GpsFixRecord fix = timedFix(900 * (second / 2), second, 50);
        gps.listener->onGpsData(&fix);
        clock.advance(2000);
      }
    };
    // 58 s of driving: not saved yet; at 60 s the counters are saved.
    feed(30);
    EXPECT_EQ(savedValue("/distance/business"), "");
    feed(1);
    EXPECT_EQ(savedValue("/distance/business"), std::to_string(odometer.businessDistance()));
    EXPECT_EQ(savedValue("/distance/private"), "0");
    EXPECT_EQ(savedValue("/counter"), "business");
    const std::string first = savedValue("/distance/total");
    feed(29);
    EXPECT_EQ(savedValue("/distance/total"), first);
    feed(1);
    EXPECT_EQ(savedValue("/distance/total"), std::to_string(odometer.totalDistance()));
  }
  platform::setClockSource(nullptr);
}

TEST_F(OdometerTest, CountsLiveFixesOnTheActiveCounter) {
  struct Case {
    const char* counter;
    int state;
    uint32_t privateGrowth;
    uint32_t businessGrowth;
    uint32_t totalGrowth;
  };
  const uint32_t counted = oneStep + twoSteps + oneStep;
  const Case cases[] = {
      {"private", 1, counted, 0, counted},
      {"business", 1, 0, counted, counted},
      {"none", 1, 0, 0, 0},
      {"private", 2, 0, 0, 0},  // replayed fixes count nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.counter) + " state " + std::to_string(c.state));
    testsupport::writeFile(userPath, document("<business>300</business>", std::string("<counter>") + c.counter +
                                                                                "</counter>"));
    gps.state = c.state;
    OdometerGui odometer(gps, context);
    ASSERT_EQ(gps.listener, &odometer.listener());
    // Five fixes 0.01 degree apart; the third has no valid fix: merged,
    // not counted, so the fourth counts two steps from the second.
    for (int i = 0; i < 5; ++i) {
      const GpsFixRecord fix = equatorFix(36000 * i, i == 2 ? 0 : 1);
      gps.listener->onGpsData(&fix);
    }
    EXPECT_EQ(odometer.privateDistance(), 1000 + c.privateGrowth);
    EXPECT_EQ(odometer.businessDistance(), 300 + c.businessGrowth);
    EXPECT_EQ(odometer.totalDistance(), 5000 + c.totalGrowth);
    odometer.save();
    EXPECT_EQ(savedValue("/counter"), c.counter);
    EXPECT_EQ(savedValue("/distance/total"), std::to_string(5000 + c.totalGrowth));
  }
}

TEST_F(OdometerTest, AStateChangeForgetsThePreviousPoint) {
  testsupport::writeFile(userPath, document("<business>0</business>", "<counter>private</counter>"));
  OdometerGui odometer(gps, context);
  const GpsFixRecord first = equatorFix(0), second = equatorFix(36000), third = equatorFix(72000);
  gps.listener->onGpsData(&first);
  gps.listener->onGpsData(&second);
  const int receiving = 1;
  gps.listener->onStateChanged(&receiving);
  gps.listener->onGpsData(&third);
  EXPECT_EQ(odometer.privateDistance(), 1000 + oneStep);
  gps.listener->onGpsData(&third);  // the same point again counts 0
  EXPECT_EQ(odometer.privateDistance(), 1000 + oneStep);
}

TEST_F(OdometerTest, SwitchesTheActiveCounter) {
  testsupport::writeFile(userPath, document("<business>0</business>", "<counter>none</counter>"));
  OdometerGui odometer(gps, context);
  const std::pair<int, int> switches[] = {{0, OdometerGui::kPrivate}, {1, OdometerGui::kBusiness},
                                          {7, OdometerGui::kBusiness}};
  for (const auto& [argument, active] : switches) {
    odometer.setActiveCounter(argument);
    EXPECT_EQ(odometer.activeCounter(), active) << argument;
  }
}

TEST_F(OdometerTest, DamagedValuesReadAsZeroAndTheRestIsKept) {
  const std::string damaged[] = {document("", "<counter>private</counter>"),
                                 document("<business>12x</business>", "<counter>private</counter>")};
  for (const std::string& text : damaged) {
    testsupport::writeFile(userPath, text);
    OdometerGui odometer(gps, context);
    EXPECT_EQ(odometer.businessDistance(), 0u);
    EXPECT_EQ(odometer.privateDistance(), 1000u);
    EXPECT_EQ(odometer.totalDistance(), 5000u);
    EXPECT_EQ(odometer.activeCounter(), OdometerGui::kPrivate);
  }
  testsupport::writeFile(userPath, document("<business>1</business>", ""));
  OdometerGui withoutCounter(gps, context);
  EXPECT_EQ(withoutCounter.activeCounter(), OdometerGui::kNone);
}

// A missing document, and one that is no odometer document (kept aside
// with its bytes, never saved over), start from the default.
TEST_F(OdometerTest, AMissingOrDamagedUserDocumentIsReplacedByTheDefault) {
  testsupport::writeFile(folder.file("odometer_def.xml"),
                         document("<business>7</business>", "<counter>business</counter>"));
  const std::optional<std::string> cases[] = {std::nullopt, "", "<odometer><distance><private>1",
                                              "<?xml version=\"1.0\"?>\n<vehicles/>\n"};
  for (const std::optional<std::string>& user : cases) {
    SCOPED_TRACE(user.value_or("(none)"));
    std::remove(userPath.c_str());
    std::remove((userPath + ".damaged").c_str());
    if (user) testsupport::writeFile(userPath, *user);
    OdometerGui odometer(gps, context);
    EXPECT_EQ(odometer.businessDistance(), 7u);
    EXPECT_EQ(odometer.activeCounter(), OdometerGui::kBusiness);
    EXPECT_EQ(testsupport::readFile(userPath), testsupport::readFile(folder.file("odometer_def.xml")));
    odometer.save();
    EXPECT_EQ(savedValue("/distance/business"), "7");
    if (user) {
      EXPECT_EQ(testsupport::readFile(userPath + ".damaged"), *user);
    } else {
      EXPECT_FALSE(std::filesystem::exists(userPath + ".damaged"));
    }
  }
}

// A damaged document that cannot be moved aside (a folder takes the
// copy's name) stays as it is: the counters start from 0 and no save
// writes over it.
TEST_F(OdometerTest, ADamagedDocumentThatCannotBeMovedAsideIsNeverSavedOver) {
  const std::string damaged = "<odometer><distance><private>12345";
  testsupport::writeFile(userPath, damaged);
  std::filesystem::create_directory(userPath + ".damaged");
  OdometerGui odometer(gps, context);
  EXPECT_EQ(odometer.privateDistance(), 0u);
  EXPECT_THROW(odometer.save(), nolt::exception);
  EXPECT_EQ(testsupport::readFile(userPath), damaged);
}

}  // namespace
}  // namespace korvane
