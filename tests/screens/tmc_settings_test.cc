// The TMC settings menu over a recording application: the protocol list
// updates an existing "/TMC/mode" (never creating it) and reconnects; the
// diversion list writes "/NAV/tmc_divertor" (created when missing) and
// hands its number on; closing a list changes nothing; the tuner item is
// enabled only for the receivers with a tuner, also after a protocol
// change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/SettingReader.h"
#include "app/recording_application.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"
#include "screens/TmcSettings.h"

namespace {

// The menu's effects are seen in two places: the settings, read back by key, and the calls counted
// by this application double. A test writes its settings before it builds the menu, queues the
// taps and key presses, and lets doModal run them. Choosing from a list takes three steps, one to
// open it, one to move and end it, and one that runs once the menu is in front again. The
// application double lives as long as the fixture, so its counts add up over several menus unless
// a test resets them.
struct TmcApplication : apptest::RecordingApplication {
  int reconnects = 0;
  std::vector<int> divertorModes;
  void reconnectGps() override { ++reconnects; }
  void setTmcDivertor(int mode) override { divertorModes.push_back(mode); }
};

class TmcSettingsTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The base SetUp runs first, and the double must be in the context before a menu is used.
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  std::u16string setting(std::u16string_view key) { return korvane::readSettingOr(context_, key, u"missing"); }
  // Item 2 is the tuner. The page's window is needed, so this is called from steps that run while
  // the menu is open.
  static bool tunerEnabled(korvane::TmcSettings& menu) {
    return platform::isWindowEnabled(platform::getDlgItem(menu.page(0).window(), korvane::MenuPage::controlOfItem(2)));
  }
  // Opens menu item `item`, moves `downs` rows below the preselected one
  // and ends the list with `button`, then closes the menu.
  void choose(int item, int downs, int button) {
    // A new menu for each call, so its preselected row follows from the settings as they are now.
    korvane::TmcSettings menu(context_);
    // The steps run before this function returns, inside doModal below, so references to its
    // locals stay valid.
    then([&, item] {
      const platform::WindowHandle page = menu.page(0).window();
      tapControl(platform::getDlgItem(page, korvane::MenuPage::controlOfItem(item)));
    });
    then([downs, button] {
      // The moves count from the preselected row: with "none" stored, three rows down is "gns".
      for (int i = 0; i < downs; ++i) pressKey(platform::kVkDown);
      tapControl(platform::getDlgItem(platform::getActiveWindow(), button));
    });
    then([&] { platform::endDialog(menu.hostWindow(), 0); });
    menu.doModal(owner_);
  }

  TmcApplication application_;
};

TEST_F(TmcSettingsTest, ProtocolUpdatesAnExistingModeAndReconnects) {
  struct Case {
    const char* xml;
    int downs, button;
    std::u16string mode;
    int reconnects;
  };
  // The first two cases together fix the list's order: "gns" is three rows below "none", and
  // "navilock" is one below "gns". In the last case Next still reconnects although there is no key
  // to update.
  const Case cases[] = {
      {"<settings><TMC><mode>none</mode></TMC></settings>", 3, korvane::kNextButton, u"gns", 1},
      {"<settings><TMC><mode>gns</mode></TMC></settings>", 1, korvane::kNextButton, u"navilock", 1},
      {"<settings><TMC><mode>none</mode></TMC></settings>", 1, korvane::kCloseButton, u"none", 0},
      {"<settings/>", 2, korvane::kNextButton, u"missing", 1},
  };
  for (const Case& c : cases) {
    writeSettings(c.xml);
    // The count is kept by the fixture, so without this reset each case would also see the
    // reconnects of those before it.
    application_.reconnects = 0;
    choose(0, c.downs, c.button);
    EXPECT_EQ(setting(u"/TMC/mode"), c.mode) << c.xml;
    EXPECT_EQ(application_.reconnects, c.reconnects) << c.xml;
  }
}

TEST_F(TmcSettingsTest, DiversionsAreWrittenAndHandedOn) {
  writeSettings("<settings/>");
  choose(1, 1, korvane::kNextButton);
  EXPECT_EQ(setting(u"/NAV/tmc_divertor"), u"ask");
  // The row is moved here too, but the list is closed, so neither the key nor the recorded modes
  // may change.
  choose(1, 1, korvane::kCloseButton);
  EXPECT_EQ(setting(u"/NAV/tmc_divertor"), u"ask");
  // One entry proves that the closed list handed nothing on; 2 is the number that goes with "ask".
  EXPECT_EQ(application_.divertorModes, (std::vector<int>{2}));
}

TEST_F(TmcSettingsTest, TheTunerIsOfferedForTheReceiversWithATuner) {
  // Of these modes only the last two enable the item; "odd" shows that another text in the key
  // leaves it disabled.
  const std::pair<const char*, bool> cases[] = {{"none", false},   {"btt100", false}, {"opentmc", false},
                                                {"gsat", false},   {"file", false},   {"odd", false},
                                                {"gns", true},     {"navilock", true}};
  for (const auto& [mode, offered] : cases) {
    writeSettings(std::string("<settings><TMC><mode>") + mode + "</mode></TMC></settings>");
    korvane::TmcSettings menu(context_);
    then([&, offered = offered] {
      EXPECT_EQ(tunerEnabled(menu), offered) << mode;
      platform::endDialog(menu.hostWindow(), 0);
    });
    menu.doModal(owner_);
  }
}

TEST_F(TmcSettingsTest, AProtocolChangeEnablesOrDisablesTheTuner) {
  writeSettings("<settings><TMC><mode>none</mode></TMC></settings>");
  korvane::TmcSettings menu(context_);
  // From the preselected row: 3 down to "gns", then 2 up to "btt100".
  const std::pair<int, bool> choices[] = {{3, true}, {-2, false}};
  // Both choices are queued for the same open menu, so the second starts from the row the first
  // one left selected.
  for (const auto& [moves, offered] : choices) {
    then([&] { tapControl(platform::getDlgItem(menu.page(0).window(), korvane::MenuPage::controlOfItem(0))); });
    // The loop is over before doModal runs the step, so the number of moves has to be copied into
    // it.
    then([moves = moves] {
      for (int i = 0; i < std::abs(moves); ++i) pressKey(moves > 0 ? platform::kVkDown : platform::kVkUp);
      tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kNextButton));
    });
    // Copied for the same reason. The check runs after the list has closed, with the menu still
    // the same object.
    then([&, offered = offered] { EXPECT_EQ(tunerEnabled(menu), offered); });
  }
  then([&] { platform::endDialog(menu.hostWindow(), 0); });
  menu.doModal(owner_);
  EXPECT_EQ(setting(u"/TMC/mode"), u"btt100");
}

TEST_F(TmcSettingsTest, TheTunerItemOpensTheTunerScreen) {
  writeSettings("<settings><TMC><mode>navilock</mode></TMC></settings>");
  korvane::TmcSettings menu(context_);
  then([&] { tapControl(platform::getDlgItem(menu.page(0).window(), korvane::MenuPage::controlOfItem(2))); });
  then([&] {
    EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(428)));
    // The tuner is a dialog of its own in front of the menu, so closing it must bring the menu's
    // window back.
    EXPECT_NE(platform::getActiveWindow(), menu.hostWindow());
    tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kCloseButton));
  });
  then([&] {
    EXPECT_EQ(platform::getActiveWindow(), menu.hostWindow());
    platform::endDialog(menu.hostWindow(), 0);
  });
  menu.doModal(owner_);
  // No step left over means that the tuner closed and the last step ended the menu.
  EXPECT_TRUE(backend_.steps.empty());
}

}  // namespace
