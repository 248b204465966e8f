// The switches that save the settings at once (the keyboard's two, the
// units) on a full disk: each tells text 507 with the system's reason, and
// its key, its item and the file keep what they held.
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
#include "screens/ApplicationSettings.h"
#include "screens/KbdSettings.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using korvane::MenuPage;

class SettingsSwitchesTest : public apptest::ScreenTest {};

TEST_F(SettingsSwitchesTest, ASwitchThatCannotBeSavedIsToldAndKeepsItsState) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<korvane::ClassicWizard>(korvane::ResourceContainer&)> menu;
    int item;
    std::u16string_view key;
  };
  const Case cases[] = {
      {"keyboard shown", [](auto& c) { return std::make_unique<korvane::KbdSettings>(c); }, 0, u"/APP/kbd_visible"},
      {"keyboard layout", [](auto& c) { return std::make_unique<korvane::KbdSettings>(c); }, 1, u"/APP/kbd_layout"},
      {"units", [](auto& c) { return std::make_unique<korvane::ApplicationSettings>(c); }, 1, u"/APP/unitsystem"},
  };
  const std::string told =
      platform::utf16ToUtf8(context_.translator()->translateId(507)) + "\n" + std::strerror(ENOSPC);
  for (const Case& c : cases) {
    const std::u16string before = korvane::readSettingOr(context_, c.key, u"missing");
    const std::string file = testsupport::readFile(settingsPath());
    std::unique_ptr<korvane::ClassicWizard> menu = c.menu(context_);
    const auto page = [&menu]() -> MenuPage& { return static_cast<MenuPage&>(menu->page(0)); };
    uint8_t state = 0;
    std::string message;
    std::optional<testsupport::FailingWrites> full;
    then([&] {
      state = page().items()[static_cast<size_t>(c.item)].state;
      full.emplace();
      tapControl(platform::getDlgItem(page().window(), MenuPage::controlOfItem(c.item)));
    });
    then([&] {
      full.reset();
      message = platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078)));
      tapControl(platform::getDlgItem(platform::getActiveWindow(), korvane::kNextButton));
    });
    then([&] {
      EXPECT_EQ(page().items()[static_cast<size_t>(c.item)].state, state) << c.name;
      platform::endDialog(menu->hostWindow(), 0);
    });
    menu->doModal(owner_);
    EXPECT_EQ(message, told) << c.name;
    EXPECT_EQ(korvane::readSettingOr(context_, c.key, u"missing"), before) << c.name;
    EXPECT_EQ(testsupport::readFile(settingsPath()), file) << c.name;
  }
}

}  // namespace
