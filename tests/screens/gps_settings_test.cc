// The GPS settings menu over a recording controller: the receiver item
// only with its feature switch (on by default); each switch shows its
// state and a press flips it, the two stored switches writing (and
// creating) their keys and the clock switch reaching the controller.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/SettingReader.h"
#include "app/screen_fixture.h"
#include "screens/GpsSettings.h"
#include "screens/gps_tmc_double.h"

namespace {

using korvane::MenuPage;

// The two toggles start in opposite states, so the tests see one go on and the other go off.
struct SwitchingGps : korvane::GpsDouble {
  void toggleRotateMap() override { rotate = !rotate; }
  bool isRotateMap() override { return rotate; }
  bool toggleCentred() override { return centred = !centred; }
  bool isCentred() override { return centred; }
  void setTimeSync(bool on) override { timeSync = on; }

  bool rotate = false;
  bool centred = true;
  // Empty until setTimeSync is called, which tells "never called" from "called with false".
  std::optional<bool> timeSync;
};

class GpsSettingsTest : public apptest::ScreenTest {
 protected:
  static MenuPage& menuPage(korvane::Wizard& screen) { return static_cast<MenuPage&>(screen.page(0)); }
  std::u16string setting(std::u16string_view key) { return korvane::readSettingOr(context_, key, u"missing"); }
  // Presses item `index` once, then closes the menu.
  void press(korvane::GpsSettings& menu, int index) {
    // The tap and the closing are separate steps, so the press is handled before the dialog ends.
    // doModal runs in here too, so each press in the tests gets a menu of its own.
    then([&, index] { tapControl(platform::getDlgItem(menuPage(menu).window(), MenuPage::controlOfItem(index))); });
    then([&] { platform::endDialog(menu.hostWindow(), 0); });
    menu.doModal(owner_);
  }

  SwitchingGps gps_;
};

TEST_F(GpsSettingsTest, ItemsShowTheCurrentStatesAndTheReceiverBySwitch) {
  struct Case {
    const char* feature;
    std::vector<uint8_t> states;
  };
  // With "yes" the items are receiver, rotate, centred, time sync and turn on at start. With "no"
  // the receiver drops out and the others move up by one, which leaves 0, 1, 1, 0.
  const Case cases[] = {{"yes", {0, 0, 1, 1, 0}}, {"no", {0, 1, 1, 0}}};
  for (const Case& c : cases) {
    writeSettings(std::string("<settings><APP><has_gps_settings>") + c.feature +
                  "</has_gps_settings></APP><GPS><timesync>yes</timesync><turn_on_start>no</turn_on_start></GPS>"
                  "</settings>");
    korvane::GpsSettings menu(gps_, context_);
    then([&] {
      const auto& items = menuPage(menu).items();
      // Fatal, because the loop below uses one index for both vectors.
      ASSERT_EQ(items.size(), c.states.size());
      EXPECT_EQ(menuPage(menu).drawnTitle(), context_.translator()->translateId(133));
      for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].state, c.states[i]) << c.feature << i;
      platform::endDialog(menu.hostWindow(), 0);
    });
    menu.doModal(owner_);
  }
}

TEST_F(GpsSettingsTest, PressesFlipTheControllerSwitches) {
  {
    korvane::GpsSettings menu(gps_, context_);
    // Items 1 and 2 are the map rotation and centring only while the receiver item takes index 0.
    press(menu, 1);
  }
  EXPECT_TRUE(gps_.rotate);
  {
    korvane::GpsSettings menu(gps_, context_);
    press(menu, 2);
  }
  EXPECT_FALSE(gps_.centred);
  // Neither press may touch the clock switch.
  EXPECT_FALSE(gps_.timeSync.has_value());
}

TEST_F(GpsSettingsTest, StoredSwitchesAreCreatedAndFlipped) {
  struct Case {
    const char* xml;
    int item;
    std::u16string key, expected;
    std::optional<bool> timeSync;
  };
  // A missing key counts as off, so the first press creates it with "yes"; a stored "yes" becomes
  // "no". The time sync value also reaches the controller, while turn_on_start is only stored,
  // hence nullopt.
  const Case cases[] = {
      {"<settings/>", 3, u"/GPS/timesync", u"yes", true},
      {"<settings><GPS><timesync>yes</timesync></GPS></settings>", 3, u"/GPS/timesync", u"no", false},
      {"<settings/>", 4, u"/GPS/turn_on_start", u"yes", std::nullopt},
      {"<settings><GPS><turn_on_start>yes</turn_on_start></GPS></settings>", 4, u"/GPS/turn_on_start", u"no",
       std::nullopt},
  };
  for (const Case& c : cases) {
    writeSettings(c.xml);
    // gps_ is shared by all the cases; without the reset, the "false" from the second would still
    // be there in the third, which expects no call.
    gps_.timeSync.reset();
    korvane::GpsSettings menu(gps_, context_);
    press(menu, c.item);
    EXPECT_EQ(setting(c.key), c.expected) << c.xml;
    EXPECT_EQ(gps_.timeSync, c.timeSync) << c.xml;
  }
}

}  // namespace
