// List pages on a screen: the list with and without the keyboard, the
// information list page, the filter text, the choice dialog and the order
// page's move buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/InfoListPage.h"
#include "app/ListViewDialog.h"
#include "app/ListViewPage.h"
#include "app/OrderListViewPage.h"
#include "app/ScreenMetrics.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"

namespace {

using korvane::ListViewPage;
using platform::Rect;
using platform::WindowHandle;

// Shared by the text and move events. SetUp empties it, so each test sees only its own entries.
std::vector<std::string> g_events;

// Logs the whole text the page reports, not just the character typed.
struct TextEvent : korvane::AWDataEvent {
  void handle(WindowHandle, const std::u16string& text) override {
    g_events.push_back("text " + platform::utf16ToUtf8(text));
  }
};

// A dialog showing one page made by the test.
class PageDialog : public korvane::Dialog {
 public:
  // Only stores the factory; the page is made when createPages runs. listPage() must not be used
  // before that, so the tests call it from steps that run while the dialog is shown.
  PageDialog(korvane::ResourceContainer& context, std::function<std::unique_ptr<ListViewPage>()> make)
      : Dialog(context, kNextAndClose), make_(std::move(make)) {}
  void createPages() override {
    std::unique_ptr<ListViewPage> page = make_();
    // The plain pointer is taken before the move, because addPage receives the ownership.
    page_ = page.get();
    addPage(std::move(page));
  }
  ListViewPage& listPage() { return *page_; }

 private:
  std::function<std::unique_ptr<ListViewPage>()> make_;
  ListViewPage* page_ = nullptr;
};

// Tests queue their steps with then and call showModal, whose message loop runs them one by one.
// The last step has to end the dialog, or showModal does not return.
class ListPageTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_events.clear();
  }
  // Keys run from "1" upwards on each call, so filling a list that still has rows gives duplicate
  // keys.
  static void fill(ListViewPage& page, int rows) {
    for (int n = 1; n <= rows; ++n) {
      page.addRow(u"Row " + platform::utf8ToUtf16(std::to_string(n)), std::to_string(n), u"", 0, 0, {});
    }
  }
  static Rect listRect(ListViewPage& page) { return platform::windowRect(page.list().window()); }
  static Rect control(WindowHandle parent, int id) { return platform::windowRect(platform::getDlgItem(parent, id)); }
  // The slot is a place on the visible page, counted from 0, not a row number. On an unscrolled
  // list slot 1 shows the row with key "2".
  static void tapRow(ListViewPage& page, int slot) {
    const Rect r = page.list().rowRect(slot);
    const platform::Point p = platform::clientToScreen(page.list().window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  }
  // Only injects the tap. The dialog's loop handles it after the running step returns, so the
  // effect can be checked in the next step at the earliest. Only the primary label is compared.
  static void tapKey(korvane::OnScreenKeyboard& keyboard, const std::u16string& label) {
    for (const korvane::KeyboardKey& key : keyboard.keys().keys) {
      if (key.primary == label) {
        const platform::Point at = platform::clientToScreen(keyboard.window(), {key.rect.left + 5, key.rect.top + 5});
        tap(at.x, at.y);
        return;
      }
    }
    ADD_FAILURE() << "no key";
  }
  static void close(korvane::Wizard& screen) { platform::endDialog(screen.hostWindow(), 0); }
};

TEST_F(ListPageTest, KeyboardSharesTheAreaAndTheFilterTextGivesOneTextEvent) {
  TextEvent text;
  PageDialog dialog(context_, [this] { return std::make_unique<ListViewPage>(context_, true); });
  then([&] {
    ListViewPage& page = dialog.listPage();
    EXPECT_EQ(page.templateId(), 111);
    // The list ends at 212 and the keyboard starts at 214, a gap of two pixels. The 162 pixels
    // left hold four rows of 40.
    EXPECT_EQ(listRect(page), (Rect{0, 50, 800, 212}));
    EXPECT_EQ(platform::windowRect(page.keyboard()->window()), (Rect{0, 214, 800, 430}));
    EXPECT_EQ(platform::dialogControlId(page.keyboard()->window()), 1076);
    EXPECT_EQ(page.list().rowsPerPage(), 4u);
    page.setTextChangedEvent(&text);
    tapKey(*page.keyboard(), u"a");
  });
  // A step of its own, so that the "a" tapped before is already in the text when "b" arrives.
  then([&] { tapKey(*dialog.listPage().keyboard(), u"b"); });
  then([&] {
    ListViewPage& page = dialog.listPage();
    // The text is already "AB" from the two taps, so this call reports nothing; only the change to
    // "xy" adds a third event.
    page.setFilterText(u"AB");
    page.setFilterText(u"xy");
    EXPECT_EQ(g_events, (std::vector<std::string>{"text A", "text AB", "text xy"}));
    EXPECT_EQ(platform::windowText(page.list().editLine()), u"xy");
    // Read before the mode changes, because the keyboard is resized in place.
    const int compact = platform::windowRect(page.keyboard()->window()).height();
    page.setKeyboardMode(true);
    EXPECT_EQ(page.keyboard()->layout(), korvane::kDigitsLettersLayout);
    EXPECT_EQ(platform::windowRect(page.keyboard()->window()).height(), korvane::keyboardHeight(false));
    EXPECT_GT(korvane::keyboardHeight(false), compact);
    // The list gives up the room the taller keyboard takes, and the two-pixel gap stays.
    EXPECT_EQ(listRect(page).bottom, 430 - korvane::keyboardHeight(false) - 2);
    close(dialog);
  });
  dialog.showModal(owner_);
}

TEST_F(ListPageTest, HiddenKeyboardLeavesTheWholeAreaToTheList) {
  // Written before the dialog is made, so the page finds the setting when it is built. The
  // keyboard object still exists then; only its window is hidden, and the list reaches down to
  // 430.
  writeSettings("<settings><APP><kbd_visible>no</kbd_visible></APP></settings>");
  PageDialog dialog(context_, [this] { return std::make_unique<ListViewPage>(context_, true); });
  then([&] {
    EXPECT_EQ(listRect(dialog.listPage()), (Rect{0, 50, 800, 430}));
    EXPECT_FALSE(platform::isWindowVisible(dialog.listPage().keyboard()->window()));
    close(dialog);
  });
  dialog.showModal(owner_);
}

TEST_F(ListPageTest, RowsBeforeThePageWindowAreDropped) {
  // This page is never shown, so its list has no window. Adding a row is harmless but keeps
  // nothing, and both ways of selecting answer false.
  ListViewPage page(context_, false);
  page.addRow(u"Row", "1", u"", 0, 0, {});
  EXPECT_TRUE(page.list().rows().empty());
  EXPECT_FALSE(page.selectKey("1"));
  EXPECT_FALSE(page.selectIndex(0));
}

TEST_F(ListPageTest, InfoListPageDrawsItsBoxAboveTheList) {
  korvane::InfoListPage* info = nullptr;
  PageDialog dialog(context_, [&] {
    auto page = std::make_unique<korvane::InfoListPage>(context_);
    // Set when the dialog makes its page. The dialog owns the page, so info is used only in steps
    // that run while it is shown.
    info = page.get();
    return page;
  });
  then([&] {
    info->setText(u"Hello");
    fill(*info, 5);
  });
  then([&] {
    EXPECT_EQ(info->templateId(), 149);
    // The box takes the 84 pixels from 50 to 134. The remaining 296 hold seven rows of 40.
    EXPECT_EQ(listRect(*info), (Rect{0, 134, 800, 430}));
    EXPECT_EQ(info->list().rowsPerPage(), 7u);
    const Screen screen = composeScreen();
    EXPECT_EQ(screen.at(5, 60), 0xC7E5DFu);
    EXPECT_EQ(screen.at(400, 50), 0x000000u);
    close(dialog);
  });
  dialog.showModal(owner_);
}

TEST_F(ListPageTest, ChoiceDialogAnswersTheChosenKey) {
  struct Case {
    std::string preselected;
    bool nextEnabled;
  };
  // Only "3" is among the keys 1 to 8. An empty key and an unknown one both leave nothing
  // selected, and Next stays disabled until a row is tapped.
  for (const Case& c : {Case{"3", true}, Case{"", false}, Case{"none", false}}) {
    korvane::ListViewDialog dialog(context_, 0);
    for (int n = 1; n <= 8; ++n) dialog.choiceListAdd(u"Row", std::to_string(n));
    dialog.setPreselectedKey(c.preselected);
    // The steps hold c and dialog by reference, which works because showModal runs them within the
    // same pass of the loop.
    then([&] {
      ListViewPage& page = static_cast<ListViewPage&>(dialog.page(0));
      EXPECT_EQ(page.list().displayMode(), korvane::ListView::kIconText);
      EXPECT_EQ(page.selectedKey(), c.nextEnabled ? c.preselected : "");
      const WindowHandle next = platform::getDlgItem(dialog.hostWindow(), korvane::kNextButton);
      EXPECT_EQ(platform::isWindowEnabled(next), c.nextEnabled) << c.preselected;
      if (c.nextEnabled) {
        tapControl(next);
        return;
      }
      tapRow(page, 1);
    });
    then([&] {
      // This step is queued for every case, so it has to do nothing where the first step has
      // already tapped Next.
      if (c.nextEnabled) return;
      EXPECT_TRUE(platform::isWindowEnabled(platform::getDlgItem(dialog.hostWindow(), korvane::kNextButton)));
      EXPECT_EQ(dialog.chosenKey(), "2");
      // Puts a second between the tap on slot 1 and the next press, so that the two cannot count
      // as a double click.
      clock_.advance(1000);
      ListViewPage& page = static_cast<ListViewPage&>(dialog.page(0));
      tapRow(page, 4);
      tapRow(page, 4);  // a double tap confirms
    });
    EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
    // Slot 4 shows the fifth row, so the double tap answers "5".
    EXPECT_EQ(dialog.chosenKey(), c.nextEnabled ? c.preselected : "5");
  }
  korvane::ListViewDialog closed(context_, 0);
  closed.choiceListAdd(u"Row", "1");
  // Leaving through the close button answers No, and no key is chosen.
  then([&] { tapControl(platform::getDlgItem(closed.hostWindow(), korvane::kCloseButton)); });
  EXPECT_EQ(closed.showModal(owner_), korvane::kAnswerNo);
  EXPECT_EQ(closed.chosenKey(), "");
}

// Moves the selected row down one place.
struct MoveDown : korvane::AEvent {
  // Keeps a reference to the caller's pointer, not its value: the pointer is still null here and
  // is set when the dialog makes its page.
  explicit MoveDown(korvane::OrderListViewPage*& page) : page(page) {}
  void handle(WindowHandle) override {
    // Key and index are read first, since the row is gone after removeRow. Moving row 0 of [1,2,3]
    // leaves [2,3], and inserting at 1 gives [2,1,3]. The selected row must not be the last one,
    // or index + 1 would lie past the end.
    const std::string key = page->selectedKey();
    const int index = page->list().selectedIndex();
    g_events.push_back("movedown " + key);
    page->removeRow(key);
    page->insertRow(static_cast<size_t>(index + 1), u"Row " + platform::utf8ToUtf16(key), key, u"", 0, 0);
    // The inserted row is a new one, so it is selected again by its key.
    page->selectKey(key);
  }
  korvane::OrderListViewPage*& page;
};

TEST_F(ListPageTest, OrderPageButtonsFollowTheSelection) {
  korvane::OrderListViewPage* order = nullptr;
  MoveDown moveDown(order);
  PageDialog dialog(context_, [&] {
    auto page = std::make_unique<korvane::OrderListViewPage>(context_);
    order = page.get();
    order->setMoveDownAction(&moveDown);
    return page;
  });
  auto enabled = [&](int id) { return platform::isWindowEnabled(platform::getDlgItem(order->window(), id)); };
  const int up = korvane::OrderListViewPage::kMoveUpButton, down = korvane::OrderListViewPage::kMoveDownButton;
  then([&] {
    fill(*order, 3);
    // refresh empties the list, so the second fill gives three rows again and not six.
    order->refresh();
    fill(*order, 3);
    // The two buttons take the bottom 50 pixels, each half of the width. With no row selected both
    // are disabled.
    EXPECT_EQ(listRect(*order), (Rect{0, 50, 800, 380}));
    EXPECT_EQ(control(order->window(), up), (Rect{0, 380, 400, 430}));
    EXPECT_EQ(control(order->window(), down), (Rect{400, 380, 800, 430}));
    EXPECT_FALSE(enabled(up));
    EXPECT_FALSE(enabled(down));
    tapRow(*order, 0);
  });
  then([&] {
    // The first row cannot move up, but two rows lie below it.
    EXPECT_FALSE(enabled(up));
    EXPECT_TRUE(enabled(down));
    tapControl(platform::getDlgItem(order->window(), down));
  });
  then([&] {
    EXPECT_EQ(g_events, (std::vector<std::string>{"movedown 1"}));
    EXPECT_EQ(order->list().rows()[1].key, "1");
    EXPECT_EQ(order->selectedKey(), "1");
    // The row is now the middle one of three, so it can go either way.
    EXPECT_TRUE(enabled(up));
    EXPECT_TRUE(enabled(down));
    order->refresh();
    // A single row is first and last at once, so both buttons are off even though it is selected.
    fill(*order, 1);
    order->selectKey("1");
    order->updateMoveButtons();
    EXPECT_FALSE(enabled(up));
    EXPECT_FALSE(enabled(down));
    close(dialog);
  });
  dialog.showModal(owner_);
}

}  // namespace
