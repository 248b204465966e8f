// The navigation screen on a headless drawing layer of 800 x 480 at 96 dpi
// (1 unit = 2 pixels): its sprites, the satellite bars and distance of the
// panel (RGB565 words from python3), the pane texts, the taps, the volume
// controls with a recording player, and the local GPS clock against GNU
// date under the same TZ with LC_ALL=C.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "app/layer_fixture.h"
#include "app/recording_application.h"
#include "foundation/settings/doc.h"
#include "foundation/unit_convertor.h"
#include "routing/APlayer.h"
#include "routing/SoundsPlayer.h"
#include "screens/NavigationScreen.h"
#include "support/services_key.h"
#include "support/silent_output.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using testsupport::SilentOutput;

// Keeps its volume and records the files handed to it.
class RecordingPlayer : public sound::SoundsPlayer {
 public:
  RecordingPlayer() : SoundsPlayer(std::make_unique<SilentOutput>()) {}
  // Stored and returned unchanged, with no clamping, so a test can plant 255 and can read back
  // exactly what the screen wrote.
  uint8_t volume() override { return level; }
  void setVolume(uint8_t percent) override { level = percent; }
  void playFile(const std::string& name, const std::u16string& file, int mode) override {
    // The path is narrowed one character at a time, which suits ASCII paths only. Keeping just the
    // last path component drops the temporary voice folder from the comparison.
    jobs.push_back({name, std::filesystem::path(std::string(file.begin(), file.end())).filename().string(), mode});
  }
  struct Job {
    std::string name;
    std::string file;
    int mode;
  };
  uint8_t level = 100;
  std::vector<Job> jobs;
};

// The RGB565 words of the panel's colours, computed by python3.
std::map<std::string, uint16_t> oracleWords() {
  // The shifts keep the top 5, 6 and 5 bits of red, green and blue. Orange (255, 102, 0) gives 31
  // << 11 | 25 << 5 | 0 = 64288.
  const std::string script = R"(
for name, (r, g, b) in [('grey', (90, 90, 90)), ('green', (0, 220, 0)), ('orange', (255, 102, 0)),
                        ('red', (220, 0, 0)), ('white', (255, 255, 255)), ('black', (0, 0, 0))]:
    print(name, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
)";
  std::istringstream lines(testsupport::runPython(script));
  std::map<std::string, uint16_t> words;
  std::string name;
  // Reads name and number pairs until an extraction fails at the end of the output. White, the
  // largest word, is 65535, so the cast to 16 bits loses nothing.
  for (int word; lines >> name >> word;) words[name] = static_cast<uint16_t>(word);
  return words;
}

// The skin, language, translator, colour words and player are loaded once for the suite, while the
// layer, units, settings and context are new for each test. The context is handed raw pointers to
// its services; it is declared last and so destroyed first, before the layer, units and settings
// it points to.
class NavigationScreenTest : public testing::Test {
 protected:
  // release() moves ownership to the raw static pointers, which TearDownTestSuite deletes. The
  // language must be open before the translator is built on it.
  static void SetUpTestSuite() {
    apptest::useWideScreen();
    skin = apptest::openSkin("gfxVGA").release();
    language = apptest::openLanguage().release();
    translator = new TranslatorRC(language);
    words = new std::map<std::string, uint16_t>(oracleWords());
    player = new RecordingPlayer;
  }
  // The player's queue thread stops once, at the end of the suite.
  static void TearDownTestSuite() {
    delete player;
    delete words;
    // Goes before the language, on which it was built.
    delete translator;
    delete language;
    delete skin;
  }

  void SetUp() override {
    apptest::useWideScreen();
    layer = std::make_unique<Aurora>(*skin);
    units.selectSystem(nolt::UnitConvertor::kMetric);
    context.servicesForTests(kServicesTestKey).aurora = layer.get();
    context.servicesForTests(kServicesTestKey).skinLibrary = skin;
    context.servicesForTests(kServicesTestKey).translator = translator;
    context.servicesForTests(kServicesTestKey).application = &application;
    context.servicesForTests(kServicesTestKey).unitConvertor = &units;
    // The player outlives each test, so its level and jobs are reset here; otherwise the check in
    // VolumeSteps that no sound was played could see jobs from an earlier test.
    player->level = 100;
    player->jobs.clear();
    context.servicesForTests(kServicesTestKey).soundPlayer = player;
    context.servicesForTests(kServicesTestKey).voiceFolder = std::u16string(voice.path().begin(), voice.path().end()) + u"/";
    // Gives every test an empty NAV section. A test that needs its own values calls writeSettings
    // again before it builds the screen.
    writeSettings("");
  }

  // The argument is pasted unescaped between the NAV tags, so it must be well-formed XML elements
  // or empty.
  void writeSettings(const std::string& nav) {
    const std::string path = folder.file("settings.xml");
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><NAV>" + nav +
                                     "</NAV></settings>");
    // This destroys the previous document while the context still points to it; nothing may read
    // settings until the context is given the new one below.
    settings = std::make_unique<beacon::Doc>();
    settings->open(std::u16string(path.begin(), path.end()));
    context.servicesForTests(kServicesTestKey).settingsDocument = settings.get();
  }
  // Has a Python tool write the named file into this test's voice folder, so that the screen can
  // find it there.
  void writeVoiceFile(const std::string& name) {
    testsupport::runCommand("/usr/bin/python3 " +
                            testsupport::shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/mkwav.py") + " " +
                            testsupport::shellQuote(voice.file(name)));
  }
  // at() throws for an unknown name, where operator[] would insert 0, which is also the word for
  // black, and let a misspelt colour pass.
  static uint16_t word(const std::string& name) { return words->at(name); }

  static platform::SkinLibrary* skin;
  static platform::LanguageLibrary* language;
  static TranslatorRC* translator;
  static std::map<std::string, uint16_t>* words;
  testsupport::TempDir folder;
  testsupport::TempDir voice;
  std::unique_ptr<Aurora> layer;
  nolt::UnitConvertor units;
  static RecordingPlayer* player;
  apptest::RecordingApplication application;
  std::unique_ptr<beacon::Doc> settings;
  ResourceContainer context;
};

platform::SkinLibrary* NavigationScreenTest::skin = nullptr;
platform::LanguageLibrary* NavigationScreenTest::language = nullptr;
TranslatorRC* NavigationScreenTest::translator = nullptr;
std::map<std::string, uint16_t>* NavigationScreenTest::words = nullptr;
RecordingPlayer* NavigationScreenTest::player = nullptr;

// Construction creates the sprites hidden; the first update shows the panel, the panes and the
// volume button but leaves the details closed.
TEST_F(NavigationScreenTest, SpritesOfTheScreen) {
  NavigationScreen screen(context);
  struct Expected {
    Sprite* sprite;
    platform::Rect bounds;
    int z;
    int opacity;
  };
  // Bounds are in screen pixels. The panes (z 150) lie over the panel (149), the details (258)
  // over both, and the volume button (259) on top.
  const Expected expected[] = {{&screen.panel(), {0, 244, 800, 480}, 149, 192},
                               {&screen.pane(1), {630, 344, 780, 394}, 150, 192},
                               {&screen.pane(2), {630, 396, 780, 446}, 150, 192},
                               {&screen.details(), {20, 36, 780, 276}, 258, 192},
                               {&screen.volumeButton(), {768, 448, 800, 480}, 259, 128}};
  for (const Expected& e : expected) {
    const platform::Rect b = e.sprite->bounds();
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
              (std::vector<int>{e.bounds.left, e.bounds.top, e.bounds.right, e.bounds.bottom}));
    EXPECT_EQ(e.sprite->z(), e.z);
    EXPECT_EQ(e.sprite->opacity(), e.opacity);
    EXPECT_FALSE(e.sprite->visible());
  }
  screen.update(ManoeuvreAhead{}, clearedGpsFix());
  EXPECT_TRUE(screen.panel().visible());
  EXPECT_TRUE(screen.pane(2).visible());
  EXPECT_TRUE(screen.volumeButton().visible());
  EXPECT_FALSE(screen.details().visible());
  EXPECT_EQ(screen.volumeButton().lastSkin(), 172);
}

// A count of 255 greys all six bars. Otherwise the count sets both the number of lit bars and
// their colour: 2 gives two orange bars, 1 a single red one. The first black entry in a case
// proves that the bars stop there.
TEST_F(NavigationScreenTest, SatelliteBars) {
  NavigationScreen screen(context);
  struct Case {
    uint8_t satellites;
    std::vector<std::string> bars;  // i = 0..5 from the bottom
  };
  const Case cases[] = {
      {255, {"grey", "grey", "grey", "grey", "grey", "grey"}},
      {9, {"green", "green", "green", "green", "green", "green"}},
      {2, {"orange", "orange", "black"}},
      {1, {"red", "black"}},
      {0, {"black"}},
  };
  for (const Case& c : cases) {
    GpsFixRecord fix = clearedGpsFix();
    fix.satellites = c.satellites;
    screen.update(ManoeuvreAhead{}, fix);
    for (size_t i = 0; i < c.bars.size(); ++i) {
      // Each bar is probed at one pixel in panel coordinates, 12 pixels apart going up: 175 for
      // bar 0, 115 for bar 5.
      EXPECT_EQ(screen.panel().surface().pixel(790, 175 - 12 * static_cast<int>(i)), word(c.bars[i]))
          << int{c.satellites} << " bar " << i;
    }
  }
}

TEST_F(NavigationScreenTest, DistanceInLargeDigitsAndItsUnit) {
  NavigationScreen screen(context);
  ManoeuvreAhead record;
  record.distance = 450;
  GpsFixRecord fix = clearedGpsFix();
  fix.satellites = 0;
  screen.update(record, fix);
  // Pins the formatter's text, leading blank included, so a change of format fails here and not as
  // an unexplained pixel difference.
  ASSERT_EQ(units.formatDistance(450, nolt::UnitConvertor::kLength), u" 450 m");
  // The reference is as large as the panel (480 - 244 = 236 high), so the same coordinates can be
  // compared in both. The number is drawn without its leading blank and the unit directly below
  // it, one digit-font height further down.
  Sprite& reference = **layer->createSprite(800, 236, 0);
  reference.fillRect(platform::Rect{0, 100, 800, 236}, 0);
  reference.drawText(200, 112, u"450", 3);
  reference.drawText(200, 112 + layer->fontStorage().height(3), u"m", 2);
  int differing = 0;
  // Every pixel of this region counts, so a shifted digit or a stray mark fails as surely as a
  // wrong number.
  for (int y = 100; y < 200; ++y) {
    for (int x = 0; x < 500; ++x) differing += screen.panel().surface().pixel(x, y) != reference.surface().pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(NavigationScreenTest, PaneTexts) {
  // Must come before the screen is built. Only the first pane is named, so the second shows its
  // default, TTA.
  writeSettings("<pane1>TTM</pane1>");
  NavigationScreen screen(context);
  EXPECT_EQ(screen.paneKind(1), kPaneTtm);
  EXPECT_EQ(screen.paneKind(2), kPaneTta);
  ManoeuvreAhead record;
  // 65 seconds must read 00:01:05, and the 3909 below, 3600 + 5 * 60 + 9, must read 01:05:09.
  record.time = 65;
  record.remainingDistance = 0;
  record.remainingTime = 3909;
  GpsFixRecord fix = clearedGpsFix();
  screen.update(record, fix);
  struct Case {
    int kind;
    std::u16string title, value, unit;
  };
  // Without a fix, altitude and speed lose even their titles, while the distance, satellite,
  // latitude and arrival panes keep theirs with an empty value. The arrival time stays empty
  // although the remaining time is known, since there is no GPS clock to add it to.
  const Case unknown[] = {{kPaneTtm, u"NMT", u"00:01:05", u""}, {kPaneTta, u"TTA", u"01:05:09", u""},
                          {kPaneAlt, u"", u"", u""},            {kPaneSpd, u"", u"", u""},
                          {kPaneDst, u"DST", u"", u""},         {kPaneSat, u"SAT", u"", u""},
                          {kPaneLat, u"LAT", u"", u""},         {kPaneEta, u"ETA", u"", u""}};
  for (const Case& c : unknown) {
    const NavigationScreen::PaneTexts texts = screen.paneTexts(c.kind);
    EXPECT_EQ(texts.title, c.title) << c.kind;
    EXPECT_EQ(texts.value, c.value) << c.kind;
    EXPECT_EQ(texts.unit, c.unit) << c.kind;
  }
  record.remainingDistance = 12345;
  fix.altitude = 455;
  fix.speed = 50;
  fix.satellites = 7;
  screen.update(record, fix);
  // 12345 m shows as whole kilometres, with the unit kept apart from the value.
  EXPECT_EQ(screen.paneTexts(kPaneDst).value, u"12");
  EXPECT_EQ(screen.paneTexts(kPaneDst).unit, u"km");
  EXPECT_EQ(screen.paneTexts(kPaneAlt).title, u"ALT");
  EXPECT_EQ(screen.paneTexts(kPaneAlt).unit, u"m");
  EXPECT_EQ(screen.paneTexts(kPaneSpd).title, u"SPD");
  EXPECT_EQ(screen.paneTexts(kPaneSat).value, u"7");
}

TEST_F(NavigationScreenTest, TapsOpenAndCloseDetailsAndVolume) {
  NavigationScreen screen(context);
  screen.update(ManoeuvreAhead{}, clearedGpsFix());
  // Sends the press and the release at the same point, through the layer, so the sprites'
  // positions and z order decide who receives them.
  const auto tap = [&](int x, int y) {
    layer->dispatchPointer(x, y, kPointerDown);
    layer->dispatchPointer(x, y, kPointerUp);
  };
  // Inside pane 1 (630 to 780, 344 to 394); y = 420 below falls in pane 2. Either pane opens the
  // details, and a pane tap also closes them.
  tap(700, 360);
  EXPECT_TRUE(screen.detailsVisible());
  tap(700, 420);
  EXPECT_FALSE(screen.detailsVisible());
  // Opens the details again so that the next tap, at a point inside them, can be seen to close
  // them.
  tap(700, 420);
  tap(100, 100);
  EXPECT_FALSE(screen.detailsVisible());
  tap(790, 470);
  EXPECT_TRUE(screen.volumeOpen());
  EXPECT_EQ(screen.volumeButton().opacity(), 255);
  tap(790, 470);
  EXPECT_FALSE(screen.volumeOpen());
  EXPECT_EQ(screen.volumeButton().opacity(), 128);
  EXPECT_GT(application.updates, 0);
}

// A step is 10 percent. One that would leave the range of 0 to 100 is refused whole, not clamped:
// 95 stays 95, 4 stays 4, and no sound is played.
TEST_F(NavigationScreenTest, VolumeSteps) {
  NavigationScreen screen(context);
  player->level = 95;
  screen.volumeUp();
  EXPECT_EQ(player->level, 95);
  player->level = 4;
  screen.volumeDown();
  EXPECT_EQ(player->level, 4);
  EXPECT_TRUE(player->jobs.empty());
  player->level = 255;
  EXPECT_EQ(screen.volumeLevel(), 10);

  writeVoiceFile("volume_up.wav");
  writeVoiceFile("volume_test.wav");
  // The order of preference for the sound. Each pass removes the file just played, so the next
  // pass must fall back to the following name. The last name is played although no such file was
  // written, and removing it then does nothing, since remove() only returns false for an absent
  // path.
  const std::vector<std::string> sounds = {"volume_up.wav", "volume_test.wav", "A-SM-02-00.wav"};
  for (const std::string& sound : sounds) {
    player->level = 50;
    screen.volumeUp();
    EXPECT_EQ(player->level, 60);
    ASSERT_FALSE(player->jobs.empty());
    EXPECT_EQ(player->jobs.back().file, sound);
    EXPECT_EQ(player->jobs.back().name, "volume_control");
    EXPECT_EQ(player->jobs.back().mode, 3);
    std::filesystem::remove(voice.file(sound));
  }
  // Both written files are gone by now, so the step down reaches its own last fallback.
  player->level = 50;
  screen.volumeDown();
  EXPECT_EQ(player->level, 40);
  EXPECT_EQ(player->jobs.back().file, "A-SM-06-00.wav");
}

TEST_F(NavigationScreenTest, LevelBars) {
  NavigationScreen screen(context);
  player->level = 50;
  screen.openVolumeControls();
  const platform::Surface& panel = screen.volumePanel().surface();
  for (int i = 0; i < 10; ++i) {
    // Bars start every 44 pixels and are 40 wide: bar 0 covers x 84 to 123, and x = 124 is already
    // the gap.
    const int left = 84 + 44 * i;
    const std::string colour = i < 5 ? "white" : "black";
    EXPECT_EQ(panel.pixel(left, 95), word(colour)) << i;
    // The top right corner of the bar. Each bar is 7 pixels taller than the one before: bar 0
    // starts at y = 89 and bar 9 at 26, with the row above still black.
    EXPECT_EQ(panel.pixel(left + 39, 89 - 7 * i), word(colour)) << i;
    EXPECT_EQ(panel.pixel(left + 40, 95), word("black")) << i;
    EXPECT_EQ(panel.pixel(left, 88 - 7 * i), word("black")) << i;
  }
  screen.closeVolumeControls();
}

// The GPS clock in local time under three zones, against GNU date.
TEST_F(NavigationScreenTest, LocalGpsClockUsesTheWholeOffset) {
  const char* savedTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards savedTz serves
  // only to tell an unset variable from a set one.
  const std::string tz = savedTz != nullptr ? savedTz : "";
  setenv("LC_ALL", "C", 1);
  NavigationScreen screen(context);
  GpsFixRecord fix = clearedGpsFix();
  // A date packs year, month and day as year << 16 | month << 8 | day, and a time packs hour,
  // minute and second the same way.
  fix.date = 2007 << 16 | 12 << 8 | 31;
  ManoeuvreAhead record;
  record.remainingTime = 7200;
  // POSIX zone texts count westward, so a minus sign means ahead of UTC: IST-5:30 is five and a
  // half hours ahead. The half and three-quarter hours catch a conversion that uses whole hours
  // only.
  for (const std::string zone : {"XXX-1", "IST-5:30", "NPT-5:45"}) {
    setenv("TZ", zone.c_str(), 1);
    // Makes the C library reread TZ, which setenv alone does not guarantee.
    tzset();
    const auto date = [&](const std::string& moment, const std::string& format) {
      testsupport::CommandResult r = testsupport::runCommand("TZ=" + zone + " LC_ALL=C date -d " +
                                                             testsupport::shellQuote(moment) + " " +
                                                             testsupport::shellQuote(format));
      std::string out = r.output;
      while (!out.empty() && out.back() == '\n') out.pop_back();
      return std::u16string(out.begin(), out.end());
    };
    fix.time = 23 << 16 | 30 << 8;
    screen.update(record, fix);
    EXPECT_EQ(screen.localClockText(), date("2007-12-31 23:30:00 UTC", "+%X / %x")) << zone;
    EXPECT_EQ(screen.paneTexts(kPaneGpsTime).value, date("2007-12-31 23:30:00 UTC", "+%X")) << zone;
    // 22:15 plus the 7200 seconds remaining is 00:15 UTC the next day, so the arrival time has to
    // carry over midnight and the new year.
    fix.time = 22 << 16 | 15 << 8;
    screen.update(record, fix);
    EXPECT_EQ(screen.paneTexts(kPaneEta).value, date("2008-01-01 00:15:00 UTC", "+%X")) << zone;
  }
  setenv("TZ", "IST-5:30", 1);
  tzset();
  fix.time = 23 << 16 | 30 << 8;
  screen.update(record, fix);
  // A literal expectation that does not rest on the date command: 23:30 + 5:30 is 05:00 on the
  // first of January 2008.
  EXPECT_EQ(screen.localClockText(), u"05:00:00 / 01/01/08");
  // Month 13 must blank both texts instead of being carried into January of the next year.
  fix.date = 2007 << 16 | 13 << 8 | 1;
  screen.update(record, fix);
  EXPECT_EQ(screen.localClockText(), u"");
  EXPECT_EQ(screen.paneTexts(kPaneGpsTime).value, u"");
  // An empty TZ is not the same as an unset one, so a variable that was absent is removed, not set
  // to the empty copy.
  if (savedTz != nullptr) {
    setenv("TZ", tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace korvane
