// The tuner screen over the application's tuner operations, forwarded to a
// hub in TMC mode "gns" whose receiver library records the tuner commands
// and answers a station and frequency the test sets: typed frequencies
// (rounded up to tenths, 87.5-108.0 MHz, anything else refused and asked
// again), the automatic search and "/TMC/frequency", the station line kept
// fresh every 2 s, and closing, which leaves neither the timer nor the
// station listener behind; and where the page places its controls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/SettingReader.h"
#include "app/recording_application.h"
#include "app/screen_fixture.h"
#include "gps/GnsComSource.h"
#include "gps/GpsSourceFactory.h"
#include "gps/GpsTmc.h"
#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "platform/gps_tmc_library.h"
#include "support/recording_tuner.h"
#include "platform/text_codec.h"
#include "screens/TmcTunerDialog.h"
#include "screens/TunerPage.h"
#include "support/test_support.h"

namespace {

using korvane::TmcTunerDialog;
using korvane::TunerPage;
using Commands = std::vector<std::pair<int, int>>;

// A screen under test calls the application double, which passes the calls to a real hub, and the
// hub drives a recording library in place of a receiver. The reverse path is a station message
// posted to the hub's source window, which reaches the screen through the station listener.
// start() has to come before the screen is opened, as it writes the settings, builds the hub and
// points the application at it. Time moves only when a test advances the clock, and steps queued
// with then() run inside doModal.
class KeepText : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

// The application's tuner operations over the hub, as the program forwards
// them through the GPS/TMC controller.
struct TunerApplication : apptest::RecordingApplication {
  // Not owned, and null until start() sets it; the operations below use it without a check.
  gpstmc::GpsTmc* hub = nullptr;
  int tunerFrequency() override { return hub->tunerFrequency(); }
  void setTunerFrequency(int frequency) override { hub->setTunerFrequency(frequency); }
  void tuneUp() override { hub->tuneUp(); }
  void tuneDown() override { hub->tuneDown(); }
  void autoTune(bool on) override { hub->autoTune(on); }
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) override {
    hub->setFrequencyListener(listener);
  }
  void getRdsStation(std::u16string& station, bool& flag) override { station = hub->rdsStation(flag); }
};

class TmcTunerTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    library_.station = u"Radio X";
    // The library is set for the whole process, so it is installed before start() builds a hub and
    // taken out again in TearDown.
    platform::setGpsTmcLibrary(&library_);
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  void TearDown() override {
    // A screen that ends too early would skip the remaining steps and their checks, so leftovers
    // count as a failure.
    EXPECT_TRUE(backend_.steps.empty()) << "steps left unrun";
    // The hub goes first, while the library it works with is still installed.
    hub_.reset();
    platform::setGpsTmcLibrary(nullptr);
    ScreenTest::TearDown();
  }
  // Settings in TMC mode "gns" with `frequency` as "/TMC/frequency" (none:
  // no such key), and the hub over them.
  void start(std::optional<std::string> frequency) {
    // The key holds a thousand times the MHz value and the tuner works in tenths of a MHz, so
    // "101700" and 1017 are the same 101.7 MHz.
    writeSettings("<settings><TMC><mode>gns</mode><device><use_gps>yes</use_gps></device>" +
                  (frequency ? "<frequency>" + *frequency + "</frequency>" : std::string()) + "</TMC></settings>");
    auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(tables_.path() + "/")), nullptr, nullptr,
        keepText_));
    hub_ = std::make_unique<gpstmc::GpsTmc>(*settings_, std::make_unique<gpstmc::RealSourceFactory>(),
                                            std::move(board));
    // A test may call start() more than once; each call replaces the hub, so the application's
    // pointer has to be renewed.
    application_.hub = hub_.get();
    // Drops whatever building the hub sent, so that the tests compare just the commands that the
    // screen causes.
    library_.commands.clear();
  }
  // What the receiver reports when the tuner finds a station.
  void reportStation(int frequency) {
    // The message is posted and handled later, so the tests look for its effect in a following
    // step. The cast relies on the "gns" mode that start() sets.
    platform::postMessage(static_cast<gpstmc::GnsComSource*>(hub_->tmcSource())->window(),
                          gpstmc::GnsComSource::kMsgStation, 0, frequency);
  }
  std::u16string setting(std::u16string_view key) { return korvane::readSettingOr(context_, key, u"missing"); }
  static platform::WindowHandle control(TmcTunerDialog& screen, int id) {
    return platform::getDlgItem(screen.page(0).window(), id);
  }
  static std::u16string stationLine(TmcTunerDialog& screen) {
    return platform::windowText(control(screen, TunerPage::kStation));
  }
  static bool tuningEnabled(TmcTunerDialog& screen) {
    // The three controls must agree: if one is enabled while another is not, both flags end up
    // false and the expectation fails.
    bool all = true, none = true;
    for (int id : {TunerPage::kTuneUp, TunerPage::kTuneDown, TunerPage::kEnterFrequency}) {
      const bool enabled = platform::isWindowEnabled(control(screen, id));
      all = all && enabled;
      none = none && !enabled;
    }
    EXPECT_TRUE(all || none);
    return all;
  }
  void closeScreen(TmcTunerDialog& screen) {
    // This only queues the tap, so it has to be called after the steps that need the screen open.
    then([&] { tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton)); });
  }
  std::u16string text(uint32_t id) { return context_.translator()->translateId(id); }
  static std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

  // The library, the translator and the table folder are declared before the hub, so they are
  // destroyed after it.
  testsupport::RecordingTuner library_;
  KeepText keepText_;
  testsupport::TempDir tables_;
  std::unique_ptr<gpstmc::GpsTmc> hub_;
  TunerApplication application_;
};

TEST(TmcTunerFrequencies, TypedTextIsReadWholeAndRoundedUpToTenths) {
  // 87.45 MHz is 874.5 tenths and becomes 875, and 95.30001 becomes 954. A comma, a leading space,
  // a sign, an exponent or text after the number gives no value. The band is not checked here, so
  // 87.4 still yields 874.
  const std::pair<std::u16string, std::optional<int>> cases[] = {
      {u"87.45", 875}, {u"87.5", 875},     {u"108.0", 1080},      {u"108.01", 1081}, {u"87.4", 874},
      {u"101", 1010},  {u"100.1", 1001},   {u"95.30001", 954},    {u".5", 5},        {u"99.", 990},
      {u"abc", {}},    {u"", {}},          {u".", {}},            {u"87.5x", {}},    {u"87,5", {}},
      {u" 87.5", {}},  {u"1.2.3", {}},     {u"-90", {}},          {u"1e2", {}},
  };
  for (const auto& [typed, tenths] : cases) {
    EXPECT_EQ(TmcTunerDialog::tenthsOfMhz(typed), tenths) << platform::utf16ToUtf8(typed);
  }
  // A number too large to hold is capped, which still leaves it far outside the band.
  EXPECT_EQ(TmcTunerDialog::tenthsOfMhz(u"99999999999999999999"), 1000000);
}

TEST_F(TmcTunerTest, ATypedFrequencyTunesOnlyWithinTheBand) {
  struct Case {
    std::u16string typed;
    Commands commands;
  };
  // The limits apply after rounding: 87.45 becomes 875 and is just inside, while 108.01 becomes
  // 1081 and is one tenth above 1080. The {0, 0} ahead of the tuning command is what switching the
  // automatic search off sends as well.
  const Case cases[] = {
      {u"87.45", {{0, 0}, {1, 875}}},
      {u"108.01", {}},
      {u"87.4", {}},
      {u"abc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf16ToUtf8(c.typed));
    // Builds a new hub and empties the recorded commands for each case.
    start("101700");
    TmcTunerDialog screen(context_);
    then([&] { tapControl(control(screen, TunerPage::kEnterFrequency)); });
    then([&] {
      for (char16_t unit : c.typed) platform::injectChar(unit);
    });
    then([] { tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kNextButton)); });
    // An accepted frequency leads straight back to the screen, while a refused one needs three
    // more steps: message, input, screen.
    if (!c.commands.empty()) {
      closeScreen(screen);
    } else {
      then([&] {
        const platform::WindowHandle box = platform::getActiveWindow();
        EXPECT_EQ(platform::windowText(platform::getDlgItem(box, 1078)), text(433));
        EXPECT_EQ(frontTitle(), utf8(text(227)));
        tapControl(platform::getDlgItem(box, korvane::kNextButton));
      });
      // The input again: cancelling it ends the entry.
      then([&] {
        EXPECT_EQ(frontTitle(), utf8(text(432)));
        tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kCloseButton));
      });
      then([&] {
        // Cancelling the second input returns to the tuner screen without another message.
        EXPECT_EQ(platform::getActiveWindow(), screen.hostWindow());
        tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
      });
    }
    EXPECT_EQ(screen.doModal(owner_), 0);
    EXPECT_EQ(library_.commands, c.commands);
  }
}

TEST_F(TmcTunerTest, TheAutomaticSearchDisablesTuningAndClearsTheFixedFrequency) {
  start("101700");
  TmcTunerDialog screen(context_);
  then([&] {
    // A stored frequency other than 0 opens the screen with the search off.
    EXPECT_FALSE(screen.isAutomatic());
    EXPECT_TRUE(tuningEnabled(screen));
    tapControl(control(screen, TunerPage::kAutomatic));
  });
  then([&] {
    EXPECT_TRUE(screen.isAutomatic());
    EXPECT_FALSE(tuningEnabled(screen));
    EXPECT_EQ(library_.commands, (Commands{{79, 0}}));
    EXPECT_EQ(setting(u"/TMC/frequency"), u"0");
    // Reported while the search is on; the next step checks that such a station is not stored as
    // the fixed frequency.
    reportStation(1017);
  });
  then([&] {
    EXPECT_EQ(setting(u"/TMC/frequency"), u"0");
    tapControl(control(screen, TunerPage::kAutomatic));
  });
  then([&] {
    EXPECT_FALSE(screen.isAutomatic());
    EXPECT_TRUE(tuningEnabled(screen));
    // Turning the search off adds {0, 0} but stores nothing yet; the key stays "0" until a station
    // is reported.
    EXPECT_EQ(library_.commands, (Commands{{79, 0}, {0, 0}}));
    EXPECT_EQ(setting(u"/TMC/frequency"), u"0");
    reportStation(1017);
  });
  // The reported 1017 tenths are stored as 1017 * 100 = 101700.
  then([&] { EXPECT_EQ(setting(u"/TMC/frequency"), u"101700"); });
  closeScreen(screen);
  screen.doModal(owner_);
}

TEST_F(TmcTunerTest, WithoutAFixedFrequencyTheSearchIsOnAndTheKeyIsCreatedWhenTuned) {
  start(std::nullopt);
  TmcTunerDialog screen(context_);
  then([&] {
    EXPECT_TRUE(screen.isAutomatic());
    EXPECT_FALSE(tuningEnabled(screen));
    // Opening the screen does not create the key; that waits for a station reported with the
    // search off.
    EXPECT_EQ(setting(u"/TMC/frequency"), u"missing");
    tapControl(control(screen, TunerPage::kAutomatic));
  });
  then([&] { reportStation(903); });
  // 903 tenths, or 90.3 MHz, are stored as 90300.
  then([&] { EXPECT_EQ(setting(u"/TMC/frequency"), u"90300"); });
  closeScreen(screen);
  screen.doModal(owner_);
}

TEST_F(TmcTunerTest, TheStationLineFollowsTheTunerEveryTwoSecondsAndAfterEachStep) {
  start("101700");
  TmcTunerDialog screen(context_);
  then([&] {
    EXPECT_EQ(stationLine(screen), u"Radio X - 101.7 MHz");
    // With no station name the line is expected to show the frequency alone, without the dash.
    library_.station.clear();
    library_.frequency = 1020;
    // One millisecond short of the 2 s period, so the next step must still find the old line.
    clock_.advance(1999);
  });
  then([&] {
    EXPECT_EQ(stationLine(screen), u"Radio X - 101.7 MHz");
    clock_.advance(1);
  });
  then([&] {
    EXPECT_EQ(stationLine(screen), u"102.0 MHz");
    library_.frequency = 1021;
    // The clock is not moved from here on, so the new line must come from the step itself and not
    // from the timer.
    tapControl(control(screen, TunerPage::kTuneUp));
  });
  then([&] {
    EXPECT_EQ(stationLine(screen), u"102.1 MHz");
    // A step up is sent as {0, 0} followed by {64, 0}; the step down below repeats the {0, 0} and
    // ends with {65, 0}.
    EXPECT_EQ(library_.commands, (Commands{{0, 0}, {64, 0}}));
    library_.frequency = 1020;
    tapControl(control(screen, TunerPage::kTuneDown));
  });
  then([&] {
    EXPECT_EQ(stationLine(screen), u"102.0 MHz");
    EXPECT_EQ(library_.commands, (Commands{{0, 0}, {64, 0}, {0, 0}, {65, 0}}));
  });
  closeScreen(screen);
  screen.doModal(owner_);
}

TEST_F(TmcTunerTest, ClosingStopsTheTimerAndTheStationListener) {
  start("101700");
  TmcTunerDialog screen(context_);
  closeScreen(screen);
  EXPECT_EQ(screen.doModal(owner_), 0);
  // Counted after the screen has closed, so any later read would come from a timer left running.
  const int reads = library_.frequencyReads;
  // The hub and its window are still there to receive this; only the screen's listener should be
  // gone.
  reportStation(903);
  clock_.advance(4000);
  // The dialog's own loop has ended, so the test dispatches the posted station, and any timer
  // message from the two periods that passed, by itself.
  platform::Message m;
  while (platform::peekMessage(m)) platform::dispatchMessage(m);
  EXPECT_EQ(library_.frequencyReads, reads);
  // A listener left behind would have stored 90300 here.
  EXPECT_EQ(setting(u"/TMC/frequency"), u"101700");
}

TEST_F(TmcTunerTest, ThePageCentresItsButtonsAroundTheMiddleLine) {
  start("101700");
  TmcTunerDialog screen(context_);
  // The controls are measured in a step because their windows are needed, and those are up while
  // the dialog runs.
  then([&] {
    const platform::Rect page = platform::windowRect(screen.page(0).window());
    auto at = [&](int id) {
      platform::Rect r = platform::windowRect(control(screen, id));
      // Window rectangles are in screen coordinates; taking off the page's corner makes the
      // numbers independent of where the dialog stands.
      return platform::Rect{r.left - page.left, r.top - page.top, r.right - page.left, r.bottom - page.top};
    };
    // At 96 dpi: u = 40, buttons 2u x 80, the station line 64 high.
    const int centre = page.width() / 2;
    const platform::Rect automatic = at(TunerPage::kAutomatic);
    // Three buttons of 80 side by side are 240 wide, so a centred row starts 120 left of the
    // middle. The automatic button sits above the first of them.
    EXPECT_EQ(automatic.left, centre - 120);
    EXPECT_EQ(automatic.width(), 80);
    EXPECT_EQ(automatic.height(), 80);
    // The lower row starts right where the automatic button ends, with no gap.
    const int row = automatic.bottom;
    const std::pair<int, int> lower[] = {{TunerPage::kTuneDown, centre - 120},
                                         {TunerPage::kEnterFrequency, centre - 40},
                                         {TunerPage::kTuneUp, centre + 40}};
    for (const auto& [id, left] : lower) {
      EXPECT_EQ(at(id).left, left) << id;
      EXPECT_EQ(at(id).top, row) << id;
      EXPECT_EQ(at(id).width(), 80) << id;
      EXPECT_EQ(at(id).height(), 80) << id;
    }
    const platform::Rect label = at(1085), station = at(TunerPage::kStation), frequency = at(1086);
    EXPECT_EQ(station.top, label.bottom);
    EXPECT_EQ(station.height(), 64);
    EXPECT_EQ(station.width(), label.width());
    // The automatic button ends at centre - 120 + 80 = centre - 40, so the frequency label begins
    // at its right edge.
    EXPECT_EQ(frequency.left, centre - 40);
    EXPECT_EQ(frequency.width(), page.width() / 2);
    EXPECT_EQ(frequency.height(), label.height());
    // The frequency label is centred on the automatic button's row.
    EXPECT_NEAR(frequency.top + frequency.height() / 2.0, automatic.top + 40, 1);
  });
  closeScreen(screen);
  screen.doModal(owner_);
}

}  // namespace
