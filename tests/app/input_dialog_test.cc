// The input page and dialog: the entry line above the keyboard, Next in
// step with the text, the answers and the keyboard settings.
#include <gtest/gtest.h>

#include <string>

#include "app/InputDialog.h"
#include "app/InputPage.h"
#include "app/ScreenMetrics.h"
#include "app/screen_fixture.h"

namespace {

using korvane::InputDialog;
using korvane::KeyboardKey;
using platform::Rect;
using platform::WindowHandle;

// Adds lookups for the dialog's windows to the screen fixture. Controls of the page and buttons of
// the host belong to different parent windows, so each has its own lookup. The page exists as a
// window only once the dialog is shown, so these are called from inside the queued steps.
class InputDialogTest : public apptest::ScreenTest {
 protected:
  static WindowHandle pageControl(InputDialog& dialog, int id) {
    return platform::getDlgItem(dialog.page(0).window(), id);
  }
  static WindowHandle hostControl(InputDialog& dialog, int id) {
    return platform::getDlgItem(dialog.hostWindow(), id);
  }
  static korvane::OnScreenKeyboard& keyboardOf(InputDialog& dialog) {
    return static_cast<korvane::InputPage&>(dialog.page(0)).keyboard();
  }
  // Taps the key whose primary label is `label`, as the keyboard shows it at that moment. Key
  // rectangles are relative to the keyboard window, so the point, 5 pixels inside the key's
  // corner, is converted to screen coordinates first.
  static void tapKey(InputDialog& dialog, const std::u16string& label) {
    korvane::OnScreenKeyboard& keyboard = keyboardOf(dialog);
    for (const KeyboardKey& key : keyboard.keys().keys) {
      if (key.primary == label) {
        const platform::Point at = platform::clientToScreen(keyboard.window(), {key.rect.left + 5, key.rect.top + 5});
        tap(at.x, at.y);
        return;
      }
    }
    ADD_FAILURE() << "no key";
  }
};

// The steps given to `then` are queued before showModal and run while it is open; its return value
// is the dialog's answer. Input sent in one step has its effect checked in the next, once the
// dialog has handled it. The steps hold `dialog` by reference, so it must live until showModal
// returns.
TEST_F(InputDialogTest, NextFollowsTheTypedTextAndAcceptsIt) {
  InputDialog dialog(context_, u"Name", false, false, u"", false, false);
  then([&] {
    EXPECT_EQ(dialog.page(0).drawnTitle(), u"Name");
    // On the 800 x 480 screen the keyboard takes 600 x 240 pixels, the size
    // keyboard_layout_test.cc uses, so the first key has the same rectangle there.
    EXPECT_EQ(platform::windowRect(pageControl(dialog, 1059)), (Rect{60, 100, 740, 140}));
    EXPECT_EQ(platform::windowRect(pageControl(dialog, 1076)), (Rect{100, 190, 700, 430}));
    EXPECT_EQ(keyboardOf(dialog).keys().keys[0].rect, (Rect{3, 0, 57, 80}));
    EXPECT_FALSE(platform::isWindowEnabled(hostControl(dialog, korvane::kBackButton)));
    // Next is disabled because the line is empty and empty text is not allowed in this dialog.
    EXPECT_FALSE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    EXPECT_EQ(platform::getFocus(), pageControl(dialog, 1059));
    tapKey(dialog, u"a");
  });
  then([&] {
    // The key is labelled "a" but types a capital into the empty line.
    EXPECT_EQ(platform::windowText(pageControl(dialog, 1059)), u"A");
    EXPECT_TRUE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    tapControl(hostControl(dialog, korvane::kNextButton));
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  EXPECT_EQ(dialog.text(), u"A");
}

TEST_F(InputDialogTest, InitialTextIsSelectedAndDeletingItDisablesNext) {
  InputDialog dialog(context_, u"Name", false, false, u"xy", false, false);
  then([&] {
    int start = -1, end = -1;
    platform::editSelection(pageControl(dialog, 1059), start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    EXPECT_TRUE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    // The whole text is selected, so one press of the delete key removes both characters and Next
    // goes off with them.
    tapKey(dialog, u"<-");
  });
  then([&] {
    EXPECT_EQ(platform::windowText(pageControl(dialog, 1059)), u"");
    EXPECT_FALSE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    platform::injectChar(u'x');
  });
  then([&] {
    EXPECT_EQ(platform::windowText(pageControl(dialog, 1059)), u"x");
    // A character from the real keyboard is entered as it comes, here in lower case, and moves the
    // highlight to the key with that label.
    EXPECT_EQ(keyboardOf(dialog).keys().keys[keyboardOf(dialog).highlighted()].primary, u"x");
    EXPECT_TRUE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    tapControl(hostControl(dialog, korvane::kCloseButton));
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerNo);
}

// A tap gives the keyboard the focus; the real keyboard's characters,
// those without a key of their own included, still reach the entry line,
// and Enter presses Next (nothing while Next is disabled), never the
// highlighted key.
TEST_F(InputDialogTest, RealKeysTypeAfterATapAndEnterPressesNext) {
  InputDialog dialog(context_, u"Name", false, false, u"", false, false);
  then([&] {
    // Enter comes first, while the line is empty. Had it closed the dialog or typed the
    // highlighted key, the text checked below would not be exactly "A" and the characters that
    // follow.
    pressKey(platform::kVkReturn);
    tapKey(dialog, u"a");
  });
  then([&] {
    EXPECT_EQ(platform::getFocus(), keyboardOf(dialog).window());
    for (char16_t unit : std::u16string(u"-,.\u00b0\u00e4\u00f6\u00fc\u00df'")) platform::injectChar(unit);
  });
  then([&] {
    EXPECT_EQ(platform::windowText(pageControl(dialog, 1059)), u"A-,.\u00b0\u00e4\u00f6\u00fc\u00df'");
    pressKey(platform::kVkReturn);
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  EXPECT_EQ(dialog.text(), u"A-,.\u00b0\u00e4\u00f6\u00fc\u00df'");
}

TEST_F(InputDialogTest, AllowEmptyKeepsNextEnabled) {
  // The sixth argument allows an empty answer: Next is enabled from the start and accepts "",
  // which the first test's dialog does not.
  InputDialog dialog(context_, u"Name", false, false, u"", true, false);
  then([&] {
    EXPECT_TRUE(platform::isWindowEnabled(hostControl(dialog, korvane::kNextButton)));
    tapControl(hostControl(dialog, korvane::kNextButton));
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  EXPECT_EQ(dialog.text(), u"");
}

TEST_F(InputDialogTest, HiddenKeyboardCentresTheEntryLine) {
  writeSettings("<settings><APP><kbd_visible>no</kbd_visible></APP></settings>");
  InputDialog dialog(context_, u"Name", false, false, u"", false, true);
  then([&] {
    EXPECT_EQ(dialog.page(0).templateId(), 92);
    EXPECT_FALSE(platform::isWindowVisible(pageControl(dialog, 1076)));
    // Without the keyboard the line moves from 100 down to 220 and stays 40 high, so its middle is
    // at 240, half of the 480 pixel screen.
    EXPECT_EQ(platform::windowRect(pageControl(dialog, 1059)), (Rect{60, 220, 740, 260}));
    platform::endDialog(dialog.hostWindow(), 0);
  });
  EXPECT_EQ(dialog.showModal(owner_), 0);
}

// At 400 x 400 and at each dpi's least screen the keyboard leaves the entry
// line whole between the title bar and itself, inside the page.
TEST_F(InputDialogTest, TheEntryLineStaysAboveTheKeyboardOnTheLeastScreens) {
  // The larger cases are 400 x 336 at 96 dpi scaled by dpi / 96: 1.25 gives 500 x 420, 1.5 gives
  // 600 x 504 and 2 gives 800 x 672.
  struct Case {
    int width, height, dpi;
  } cases[] = {{400, 400, 96}, {400, 336, 96}, {240, 320, 48}, {320, 240, 48}, {240, 240, 72},
               {500, 420, 120}, {600, 504, 144}, {800, 672, 192}};
  for (const Case& c : cases) {
    // The owner window was made for the previous screen, so it is replaced: the new one is opened
    // after both size and dpi are set.
    platform::destroyWindow(owner_);
    apptest::useScreen(c.width, c.height);
    korvane::setScreenDpi(c.dpi, c.dpi);
    openOwner();
    InputDialog dialog(context_, u"Latitude", false, false, u"47.14", false, false);
    // The step refers to `c` and `dialog` of this turn of the loop, so showModal has to run it
    // before the turn ends.
    then([&] {
      const Rect entry = platform::windowRect(pageControl(dialog, 1059));
      const Rect keyboard = platform::windowRect(keyboardOf(dialog).window());
      const Rect page = platform::windowRect(dialog.page(0).window());
      const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.dpi);
      EXPECT_TRUE(platform::isWindowVisible(keyboardOf(dialog).window())) << size;
      EXPECT_GE(entry.top, page.top + korvane::titleBarHeight()) << size;
      EXPECT_LE(entry.bottom, keyboard.top) << size;
      EXPECT_LT(entry.top, entry.bottom) << size;
      EXPECT_LE(keyboard.bottom, page.bottom) << size;
      EXPECT_EQ(platform::windowText(pageControl(dialog, 1059)), u"47.14") << size;
      // The second argument of endDialog becomes the result of showModal, which this test does not
      // need.
      platform::endDialog(dialog.hostWindow(), 0);
    });
    dialog.showModal(owner_);
  }
  // Screen size and dpi outlast the test, so the usual 96 dpi and 800 x 480 are put back for those
  // that follow.
  korvane::setScreenDpi(96, 96);
  apptest::useScreen(800, 480);
}

TEST_F(InputDialogTest, SpecialLayoutOpensOnTheBuiltInDigitsAndLetters) {
  // The layout stored here starts with "abcdefghij". A first row of "1234567890" therefore shows
  // that the special layout comes from the built-in characters and not from this setting.
  writeSettings(
      "<settings><APP><kbd_layout>qwerty</kbd_layout>"
      "<kbd_layout_spec_qwe>abcdefghijklmnopqrstuvwxyz0123456789..</kbd_layout_spec_qwe></APP></settings>");
  InputDialog dialog(context_, u"Code", true, true, u"", false, false);
  then([&] {
    korvane::OnScreenKeyboard& keyboard = keyboardOf(dialog);
    EXPECT_EQ(keyboard.layout(), korvane::kDigitsLettersLayout);
    std::u16string firstRow;
    for (int i = 0; i < 10; ++i) firstRow += keyboard.keys().keys[i].primary;
    EXPECT_EQ(firstRow, u"1234567890");
    platform::endDialog(dialog.hostWindow(), 0);
  });
  dialog.showModal(owner_);
}

}  // namespace
