// The switches and entries that save the settings at once (the keyboard's
// two, the units, a tracking server setting) on a full disk: each tells its
// text with the system's reason, its screen stays, and its key, its item
// and the file keep what they held.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ClassicWizard.h"
#include "app/MenuPage.h"
#include "app/SettingReader.h"
#include "app/TranslatorRC.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"
#include "platform/input.h"
#include "screens/ApplicationSettings.h"
#include "screens/CarTrackingSettings.h"
#include "screens/KbdSettings.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using korvane::MenuPage;

// Steps queued with then() run one after another inside doModal, so each test first lays out the
// whole dialogue and then opens the screen. The optional FailingWrites is shared by the steps:
// writes fail from the step that fills it until readAndDismiss empties it again. What the steps
// record goes into locals of the test, which are compared after doModal returns with the key and
// the file contents read before the screen was built.
class SettingsSwitchesTest : public apptest::ScreenTest {
 protected:
  // The message in front: its text, read once there is room again, then
  // dismissed.
  void readAndDismiss(std::optional<testsupport::FailingWrites>& full, std::string& message) {
    // The step runs later, inside the caller's doModal, so both arguments are held by reference
    // and must still be alive then.
    then([&] {
      full.reset();
      // The text has to be read before the tap, because the message is the active window only
      // until it is dismissed.
      message = platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078)));
      tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kNextButton));
    });
  }
  std::string told(uint32_t textId) {
    // For told(507) this gives the translated text 507, a newline and the system's wording for
    // ENOSPC.
    return platform::utf16ToUtf8(context_.translator()->translateId(textId)) + "\n" + std::strerror(ENOSPC);
  }
};

TEST_F(SettingsSwitchesTest, ASwitchThatCannotBeSavedIsToldAndKeepsItsState) {
  struct Case {
    const char* name;
    // A factory, so that each case builds its screen after the key and the file have been read.
    std::function<std::unique_ptr<korvane::ClassicWizard>(korvane::ResourceContainer&)> menu;
    int item;
    std::u16string_view key;
  };
  const Case cases[] = {
      {"keyboard shown", [](auto& c) { return std::make_unique<korvane::KbdSettings>(c); }, 0, u"/APP/kbd_visible"},
      {"keyboard layout", [](auto& c) { return std::make_unique<korvane::KbdSettings>(c); }, 1, u"/APP/kbd_layout"},
      {"units", [](auto& c) { return std::make_unique<korvane::ApplicationSettings>(c); }, 1, u"/APP/unitsystem"},
  };
  for (const Case& c : cases) {
    // A key that does not exist reads as "missing" both times, so one created by the failed save
    // would show as a difference.
    const std::u16string before = korvane::readSettingOr(context_, c.key, u"missing");
    const std::string file = testsupport::readFile(settingsPath());
    std::unique_ptr<korvane::ClassicWizard> menu = c.menu(context_);
    // The static cast checks nothing: page 0 of each screen listed in the cases has to be a
    // MenuPage.
    const auto page = [&menu]() -> MenuPage& { return static_cast<MenuPage&>(menu->page(0)); };
    uint8_t state = 0;
    std::string message;
    std::optional<testsupport::FailingWrites> full;
    then([&] {
      state = page().items()[static_cast<size_t>(c.item)].state;
      // The state is taken first and the disk fills next, so the failure begins just before the
      // tap that saves.
      full.emplace();
      tapControl(platform::getDlgItem(page().window(), MenuPage::controlOfItem(c.item)));
    });
    readAndDismiss(full, message);
    then([&] {
      // By this step the message is gone, so this is the state the user is left with.
      EXPECT_EQ(page().items()[static_cast<size_t>(c.item)].state, state) << c.name;
      platform::endDialog(menu->hostWindow(), 0);
    });
    menu->doModal(owner_);
    EXPECT_EQ(message, told(507)) << c.name;
    EXPECT_EQ(korvane::readSettingOr(context_, c.key, u"missing"), before) << c.name;
    EXPECT_EQ(testsupport::readFile(settingsPath()), file) << c.name;
  }
}

TEST_F(SettingsSwitchesTest, ATrackingSettingThatCannotBeSavedIsToldAndTheScreenStays) {
  const std::string file = testsupport::readFile(settingsPath());
  korvane::CarTrackingSettings menu(context_);
  std::optional<testsupport::FailingWrites> full;
  std::string message;
  bool open = false;
  then([&] { tapControl(platform::getDlgItem(menu.page(0).window(), MenuPage::controlOfItem(0))); });
  then([] {
    for (char16_t c : std::u16string(u"gps.example")) platform::injectChar(c);
  });
  then([&] {
    // The name is typed while writes still work; they start to fail just before the tap on Next.
    full.emplace();
    tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kNextButton));
  });
  readAndDismiss(full, message);
  then([&] {
    // Taken before endDialog, since afterwards the screen would be closed in any case.
    open = platform::isWindowVisible(menu.hostWindow()) && platform::getActiveWindow() == menu.hostWindow();
    platform::endDialog(menu.hostWindow(), 0);
  });
  menu.doModal(owner_);
  EXPECT_EQ(message, told(505));
  EXPECT_TRUE(open);
  EXPECT_EQ(korvane::readSettingOr(context_, u"/TRACKING/server_ip_name", u"missing"), u"missing");
  EXPECT_EQ(testsupport::readFile(settingsPath()), file);
}

}  // namespace
