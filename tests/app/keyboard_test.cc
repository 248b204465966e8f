// The on-screen keyboard window: typing into its own buffer or an entry
// line, shift, long press, national pages, arrows, Enter, characters and
// the layout settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OnScreenKeyboard.h"
#include "app/SettingReader.h"
#include "app/screen_fixture.h"

namespace {

using korvane::KeyboardKey;
using korvane::OnScreenKeyboard;
using platform::WindowHandle;

// One kWmNotify as the parent received it. The text is copied while the message is handled, so
// each notice keeps the buffer as it stood then, even after later keys change it.
struct Notice {
  uintptr_t id;
  std::u16string buffer;
};
// In order of arrival. It outlives a single test, so SetUp empties it.
std::vector<Notice> g_notices;

intptr_t parentProcedure(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m == platform::kWmNotify) {
    // Reads lp as zero-terminated text without checking the sender, so a kWmNotify sent to this
    // parent must carry such a pointer.
    g_notices.push_back({wp, reinterpret_cast<const char16_t*>(lp)});
    return 0;
  }
  return platform::defaultWindowProcedure(w, m, wp, lp);
}

// A keyboard at (100, 190)-(700, 430) of an 800 x 480 parent, optionally
// with an entry line above it.
class KeyboardTest : public apptest::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    ScreenTest::SetUpTestSuite();
    // The "static" and "edit" windows that open creates need these classes registered first.
    platform::registerControlClasses();
    platform::registerClass(platform::WindowClass{u"keyboard_parent", parentProcedure, 0, 0x000000,
                                                  platform::Cursor::kArrow});
  }
  void SetUp() override {
    ScreenTest::SetUp();
    g_notices.clear();
  }
  void TearDown() override {
    // The keyboard sits in a child window of parent_, so it is released before that window is
    // destroyed.
    keyboard_.reset();
    platform::destroyWindow(parent_);
    ScreenTest::TearDown();
  }

  // Builds the parent, a placeholder with id 1076 and the keyboard attached to it, in that order.
  // Settings that should shape the keys must be written before this call. With an entry line,
  // typing lands in that edit window; without one it stays in the keyboard's own buffer.
  void open(bool withEntry) {
    platform::destroyWindow(owner_);  // the keyboard's parent takes the screen
    owner_ = platform::kNoWindow;
    platform::CreateParameters p;
    p.className = u"keyboard_parent";
    p.style = platform::kWsVisible;
    p.rect = platform::Rect{0, 0, 800, 480};
    parent_ = platform::createWindow(p);
    platform::CreateParameters placeholder;
    placeholder.className = u"static";
    placeholder.style = platform::kWsChild | platform::kWsVisible;
    placeholder.rect = platform::Rect{100, 190, 700, 430};
    placeholder.parent = parent_;
    placeholder.id = 1076;
    keyboard_ = std::make_unique<OnScreenKeyboard>(context_);
    ASSERT_TRUE(keyboard_->attach(platform::createWindow(placeholder), true));
    if (withEntry) {
      platform::CreateParameters e;
      e.className = u"edit";
      e.style = platform::kWsChild | platform::kWsVisible;
      e.rect = platform::Rect{60, 100, 740, 140};
      e.parent = parent_;
      e.id = 1059;
      entry_ = platform::createWindow(e);
      keyboard_->setEntryLine(entry_);
    }
  }

  // Handles everything queued, running steps while the loop is idle.
  void settle() {
    platform::Message m;
    // When the queue is empty, idle() gets a turn to run a queued step, and the loop ends once
    // neither has anything left. On such a turn m.message is still 0, so there is nothing to
    // dispatch.
    while (platform::peekMessage(m) || backend_.idle()) {
      if (m.message == 0) continue;
      platform::translateMessage(m);
      platform::dispatchMessage(m);
      // Cleared so that a following idle turn is not taken for the message just handled.
      m = {};
    }
  }

  // Finds a key by either of its labels; the first match wins. Labels are the stored ones,
  // whatever the shift state: "a" finds the key that types "A" while shift is on. The result is in
  // screen coordinates, as injected input needs. An unknown label records a failure and gives (0,
  // 0).
  platform::Point centreOf(const std::u16string& label) {
    for (const KeyboardKey& key : keyboard_->keys().keys) {
      if (!key.empty && (key.primary == label || key.alternate == label)) {
        return platform::clientToScreen(keyboard_->window(), platform::Point{(key.rect.left + key.rect.right) / 2,
                                                                             (key.rect.top + key.rect.bottom) / 2});
      }
    }
    ADD_FAILURE() << "no key";
    return {};
  }
  void tapKey(const std::u16string& label) {
    const platform::Point at = centreOf(label);
    tap(at.x, at.y);
    // Handled before returning, because a key may change the page and with it the place of the
    // next label.
    settle();
  }
  std::u16string highlightedLabel() const { return keyboard_->keys().keys[keyboard_->highlighted()].primary; }
  std::u16string entryText() const { return platform::windowText(entry_); }

  WindowHandle parent_ = platform::kNoWindow;
  WindowHandle entry_ = platform::kNoWindow;
  std::unique_ptr<OnScreenKeyboard> keyboard_;
};

TEST_F(KeyboardTest, WithoutEntryLineTheBufferStopsAt195AndEveryChangeNotifiesTheParent) {
  open(false);
  // Shift is on at first, hence the capitals. The last five of these taps add nothing to the
  // buffer but still notify, so 200 taps and one delete make 201 notices.
  for (int i = 0; i < 200; ++i) tapKey(u"a");
  EXPECT_EQ(keyboard_->buffer(), std::u16string(195, u'A'));
  tapKey(u"<-");
  ASSERT_EQ(g_notices.size(), 201u);
  EXPECT_EQ(g_notices[0].id, 1076u);
  EXPECT_EQ(g_notices[0].buffer, u"A");
  // Notice 199 belongs to the 200th tap and still carries 195 characters; the delete after it
  // leaves 194.
  EXPECT_EQ(g_notices[199].buffer.size(), 195u);
  EXPECT_EQ(g_notices[200].buffer.size(), 194u);
}

TEST_F(KeyboardTest, TypesWithShiftLongPressAndNationalPagesIntoTheEntryLine) {
  open(true);
  tapKey(u"a");
  EXPECT_EQ(entryText(), u"A");
  const platform::Point b = centreOf(u"b");
  platform::injectMouse(platform::MouseAction::kLeftDown, b.x, b.y);
  // The two steps run one after the other inside settle: the clock passes the long-press limit
  // while the button is down, and only then is it released. With shift on, the long press gives
  // the small "b".
  then([&] { clock_.advance(OnScreenKeyboard::kLongPress + 100); });
  then([&] { platform::injectMouse(platform::MouseAction::kLeftUp, b.x, b.y); });
  settle();
  EXPECT_EQ(entryText(), u"Ab");
  // A plain tap gives a capital again, so the long press did not change shift.
  tapKey(u"b");
  EXPECT_EQ(entryText(), u"AbB");
  tapKey(u"CL");
  EXPECT_FALSE(keyboard_->shift());
  tapKey(u"c");
  EXPECT_EQ(entryText(), u"AbBc");
  // This key opens the first national page. Typing one character there returns the keyboard to the
  // letters page, which the layout check below confirms.
  tapKey(u"\u00E0-\u013A");
  EXPECT_EQ(keyboard_->layout(), korvane::kNationalLayout1);
  tapKey(u"\u00E0");
  EXPECT_EQ(entryText(), u"AbBc\u00E0");
  EXPECT_EQ(keyboard_->layout(), korvane::kLettersLayout);
  // Delete works on the entry line, and the keyboard's own buffer holds the same text afterwards.
  tapKey(u"<-");
  EXPECT_EQ(entryText(), u"AbBc");
  EXPECT_EQ(keyboard_->buffer(), u"AbBc");
}

TEST_F(KeyboardTest, ReleaseOutsideTheKeyTypesNothing) {
  open(true);
  const platform::Point a = centreOf(u"a");
  platform::injectMouse(platform::MouseAction::kLeftDown, a.x, a.y);
  // The key spans y 190 to 270 with its centre at 230, so the release at 330 is well below it.
  platform::injectMouse(platform::MouseAction::kLeftUp, a.x, a.y + 100);
  settle();
  EXPECT_EQ(entryText(), u"");
  EXPECT_TRUE(g_notices.empty());
}

TEST_F(KeyboardTest, DeleteRemovesTheSelectionOrTheCharacterBeforeTheCaret) {
  open(true);
  keyboard_->setText(u"xyz");
  // Selects positions 1 to 3, the "yz" of "xyz", so delete leaves "x".
  platform::sendMessage(entry_, platform::kEmSetSel, 1, 3);
  tapKey(u"<-");
  EXPECT_EQ(entryText(), u"x");
  // With the caret at 0 and nothing selected there is no character to remove, and the text stays.
  platform::sendMessage(entry_, platform::kEmSetSel, 0, 0);
  tapKey(u"<-");
  EXPECT_EQ(entryText(), u"x");
  platform::sendMessage(entry_, platform::kEmSetSel, 1, 1);
  tapKey(u"<-");
  EXPECT_EQ(entryText(), u"");
}

TEST_F(KeyboardTest, ArrowsWalkTheGridAndEnterLeavesTheKeysAlone) {
  open(true);
  // The tap gives the keyboard the focus, which the arrow keys need, and puts the highlight on
  // "a".
  tapKey(u"a");
  ASSERT_EQ(platform::getFocus(), keyboard_->window());
  // Each move starts where the last one ended, so the order matters. The grid wraps: left from "a"
  // goes to "k" at the end of the first row, and up from "a" goes to "w" in the bottom row.
  const std::pair<uint32_t, const char16_t*> moves[] = {{platform::kVkLeft, u"k"},
                                                        {platform::kVkRight, u"a"},
                                                        {platform::kVkUp, u"w"},
                                                        {platform::kVkDown, u"a"}};
  for (const auto& [key, label] : moves) {
    pressKey(key);
    settle();
    EXPECT_EQ(highlightedLabel(), label);
  }
  // Enter does not type the highlighted "a"; the text is still the one from the tap.
  pressKey(platform::kVkReturn);
  settle();
  EXPECT_EQ(entryText(), u"A");
}

TEST_F(KeyboardTest, CharactersHighlightTheirKeyAndGoToTheEntryLine) {
  open(true);
  platform::setFocus(keyboard_->window());
  // Injected characters pass through the message queue and are taken as they come: "x" stays small
  // although shift starts on.
  platform::injectChar(u'x');
  settle();
  EXPECT_EQ(highlightedLabel(), u"x");
  EXPECT_EQ(entryText(), u"x");
  // The same kind of message sent straight to the window, past the queue, changes neither
  // highlight nor text.
  platform::sendMessage(keyboard_->window(), platform::kWmChar, u'b', 1);
  EXPECT_EQ(highlightedLabel(), u"x");
  EXPECT_EQ(entryText(), u"x");
}

TEST_F(KeyboardTest, MissingLayoutSettingsGiveTheBuiltInCharacters) {
  EXPECT_EQ(korvane::readSettingOr(context_, u"/APP/kbd_layout_abc", u"abc"), u"abc");
  // The same lookup gave the fallback "abc" while the setting was missing and now gives the
  // written text.
  writeSettings("<settings><APP><kbd_layout_abc>abcde</kbd_layout_abc></APP></settings>");
  EXPECT_EQ(korvane::readSettingOr(context_, u"/APP/kbd_layout_abc", u"abc"), u"abcde");
  open(true);
  int empty = 0;
  for (const KeyboardKey& key : keyboard_->keys().keys) empty += key.empty ? 1 : 0;
  // The setting fills five of the 26 letter places, "a" to "e", which leaves 21 empty.
  EXPECT_EQ(empty, 21);
  // Place 10 is where the built-in page has "k", as the last check shows. Tapping it while empty
  // types nothing.
  const KeyboardKey& blank = keyboard_->keys().keys[10];
  ASSERT_TRUE(blank.empty);
  const platform::Point at = platform::clientToScreen(keyboard_->window(), {blank.rect.left + 5, blank.rect.top + 5});
  tap(at.x, at.y);
  settle();
  EXPECT_EQ(entryText(), u"");
  keyboard_->setBuiltInLayouts(true);
  // The page is set again after the switch to the built-in characters, and "k" is back in spite of
  // the setting.
  keyboard_->setLayout(korvane::kLettersLayout, true);
  EXPECT_EQ(keyboard_->keys().keys[10].primary, u"k");
}

TEST_F(KeyboardTest, PaintShowsTheKeyEdgesAndTheHighlightOnlyWithFocus) {
  open(false);
  settle();
  const Screen unfocused = composeScreen();
  EXPECT_EQ(unfocused.at(130, 190), 0x989693u);  // top edge of "A"
  // Three pixels inside the left edge of "A", the highlighted key. Only this colour is compared
  // again once the window has the focus.
  EXPECT_EQ(unfocused.at(106, 200), 0x005184u);
  platform::setFocus(keyboard_->window());
  settle();
  EXPECT_EQ(composeScreen().at(106, 200), 0x83CFF7u);
}

TEST_F(KeyboardTest, DumpShowsTheKeysOnScreenAndTheClassGoesWithTheLastKeyboard) {
  open(false);
  // The dump gives the character the key types now, "A" with shift on, and its rectangle in screen
  // coordinates.
  EXPECT_NE(OnScreenKeyboard::dumpJson().find(
                R"({"id":1076,"layout":0,"shift":true,"highlighted":0,"keys":[{"text":"A","type":0,)"
                R"("rect":[103,190,157,270],"row":0,"column":0,"empty":false})"),
            std::string::npos)
      << OnScreenKeyboard::dumpJson();
  // The name is taken while a keyboard exists. Once the last one is gone it can be registered
  // again, and the test then unregisters it so that later keyboards can use the name.
  EXPECT_FALSE(platform::registerClass(u"KorvaneKeyboard", parentProcedure));
  keyboard_.reset();
  EXPECT_EQ(OnScreenKeyboard::dumpJson(), "[]");
  EXPECT_TRUE(platform::registerClass(u"KorvaneKeyboard", parentProcedure));
  EXPECT_TRUE(platform::unregisterClass(u"KorvaneKeyboard"));
}

}  // namespace
