// Menu pages: numbered titles, the grid by screen shape, toggle items, the
// default icon, and the menu list page's buttons under its list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/MenuBuilder.h"
#include "app/MenuListPage.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"

namespace {

using korvane::MenuBuilder;
using korvane::MenuPage;
using platform::Rect;
using platform::WindowHandle;

// Opens small menu screens modally and checks what their pages lay out and draw. Each test builds
// a screen that fills itself in createPages, queues steps with then, and starts the loop with
// showModal, which runs them; the last step closes the screen so that showModal can return. A tap
// takes effect once the loop runs on, so one step taps and the next one checks. Presses are
// counted in g_presses, which the tests share and therefore set back to 0.
int g_presses = 0;
struct Press : korvane::AEvent {
  void handle(WindowHandle) override { ++g_presses; }
};

// A classic screen whose menu has `items` items titled "T"; item 1 has
// icon 0 and item 2 is a toggle.
class MenuScreen : public korvane::Dialog {
 public:
  MenuScreen(korvane::ResourceContainer& context, int items) : Dialog(context, kCloseOnly), items_(items) {}
  void createPages() override {
    builder_ = std::make_unique<MenuBuilder>(context(), *this);
    builder_->setTitle(u"T");
    for (int n = 1; n <= items_; ++n) {
      const std::u16string text = u"Item " + platform::utf8ToUtf16(std::to_string(n));
      if (n == 2) {
        // The second text and icon are what the item flips to: state 0 shows "Item 2" with icon
        // 161, state 1 shows "Other" with icon 162.
        builder_->addItem(&press_, text, 161, u"Other", 162, 0);
      } else {
        builder_->addItem(&press_, text, n == 1 ? 0 : 161, u"", 0, 0);
      }
    }
  }
  // Null until createPages has run, so the tests call this from inside a step only.
  MenuBuilder& builder() { return *builder_; }

 private:
  int items_;
  // The items are given its address. Declared before builder_, it outlives the builder.
  Press press_;
  std::unique_ptr<MenuBuilder> builder_;
};

class MenuPageTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_presses = 0;
  }
  void reopen(int width, int height) {
    // The order matters: openOwner sizes the new window by the work area, which useScreen sets,
    // and overwrites owner_, so the old window has to be destroyed first.
    platform::destroyWindow(owner_);
    apptest::useScreen(width, height);
    openOwner();
  }
  static Rect button(MenuPage& page, int id) { return platform::windowRect(platform::getDlgItem(page.window(), id)); }
  static void close(korvane::Wizard& screen) { platform::endDialog(screen.hostWindow(), 0); }
};

TEST_F(MenuPageTest, PagesAndGridFollowTheScreenShape) {
  struct Case {
    int width, height, items;
    std::vector<std::u16string> titles;
    int id;
    // The expected places of control 1048, the page's first item, and of control id.
    Rect first, other;
  };
  // At 480x640 a page holds 2 columns of 3 rows, so the seventh item goes to a second page.
  // Control 1052 is the fifth item and begins the third row: rows are 173 apart, and 63 + 2 * 173
  // = 409.
  const Case cases[] = {
      {480, 640, 7, {u"T 1/2", u"T 2/2"}, 1052, {12, 63, 227, 229}, {12, 409, 227, 575}},
      {480, 480, 5, {u"T 1/2", u"T 2/2"}, 1051, {12, 67, 227, 233}, {252, 247, 467, 413}},
      {800, 480, 6, {u"T"}, 1053, {25, 62, 240, 228}, {557, 252, 772, 418}},
  };
  for (const Case& c : cases) {
    reopen(c.width, c.height);
    MenuScreen screen(context_, c.items);
    then([&] {
      MenuBuilder& builder = screen.builder();
      ASSERT_EQ(builder.pageCount(), c.titles.size());
      for (size_t n = 0; n < c.titles.size(); ++n) EXPECT_EQ(builder.page(n).drawnTitle(), c.titles[n]);
      EXPECT_EQ(button(builder.page(0), 1048), c.first) << c.width << "x" << c.height;
      EXPECT_EQ(button(builder.page(0), c.id), c.other) << c.width << "x" << c.height;
      if (builder.pageCount() > 1) {
        MenuPage& last = builder.page(builder.pageCount() - 1);
        // Control ids start again at 1048 on each page. Both two-page cases leave one item over (7
        // - 6 and 5 - 4), so the last page shows its first button and hides its second.
        EXPECT_TRUE(platform::windowStyle(platform::getDlgItem(last.window(), 1048)) & platform::kWsVisible);
        EXPECT_FALSE(platform::windowStyle(platform::getDlgItem(last.window(), 1049)) & platform::kWsVisible);
      }
      EXPECT_TRUE(builder.ownsPage(&builder.page(0)));
      close(screen);
    });
    screen.showModal(owner_);
  }
}

TEST_F(MenuPageTest, ToggleItemsFlipAndItemsWithoutIconShowTheDefault) {
  MenuScreen screen(context_, 3);
  then([&] {
    MenuPage& page = screen.builder().page(0);
    EXPECT_EQ(page.items()[0].drawnIcon, korvane::kDefaultMenuIcon);
    EXPECT_EQ(page.items()[1].drawnText, u"Item 2");
    tapControl(platform::getDlgItem(page.window(), 1049));
  });
  then([&] {
    MenuPage& page = screen.builder().page(0);
    EXPECT_EQ(page.items()[1].state, 1);
    EXPECT_EQ(page.items()[1].drawnText, u"Other");
    EXPECT_EQ(page.items()[1].drawnIcon, 162);
    // The test clock moves only when told to. Without this the second tap would fall on the same
    // spot at the same time as the first, which is how the fixture makes a double tap.
    clock_.advance(1000);
    tapControl(platform::getDlgItem(page.window(), 1049));
  });
  then([&] {
    MenuPage& page = screen.builder().page(0);
    EXPECT_EQ(page.items()[1].state, 0);
    EXPECT_EQ(page.items()[1].drawnText, u"Item 2");
    EXPECT_EQ(g_presses, 2);
    page.setItemState(7, 1);  // no such item
    close(screen);
  });
  screen.showModal(owner_);
}

class MenuListScreen : public korvane::Dialog {
 public:
  MenuListScreen(korvane::ResourceContainer& context, int items) : Dialog(context, kCloseOnly), items_(items) {}
  void createPages() override {
    auto page = std::make_unique<korvane::MenuListPage>(context());
    // Taken before the move, which leaves the local pointer null; the screen owns the page from
    // then on.
    page_ = page.get();
    addPage(std::move(page));
    for (int n = 0; n < items_; ++n) page_->addListItem(&press_, 0, 0);
  }
  korvane::MenuListPage& page() { return *page_; }

 private:
  int items_;
  Press press_;
  korvane::MenuListPage* page_ = nullptr;
};

TEST_F(MenuPageTest, MenuListPageCentresItsButtonsUnderTheList) {
  struct Case {
    int items;
    Rect first;
  };
  // The space beside the buttons is shared out evenly. Two buttons of 215 leave 800 - 430 = 370:
  // 185 between them and about 92 at each side. One button leaves 585, so it starts at 292.
  for (const Case& c : {Case{2, {93, 254, 308, 420}}, Case{1, {292, 254, 507, 420}}}) {
    MenuListScreen screen(context_, c.items);
    then([&] {
      korvane::MenuListPage& page = screen.page();
      EXPECT_EQ(platform::windowRect(page.list().window()), (Rect{0, 50, 800, 244}));
      EXPECT_EQ(platform::windowRect(platform::getDlgItem(page.window(), 1048)), c.first);
      EXPECT_EQ(platform::isWindowVisible(platform::getDlgItem(page.window(), 1049)), c.items == 2);
      if (c.items == 2) {
        EXPECT_EQ(platform::windowRect(platform::getDlgItem(page.window(), 1049)), (Rect{493, 254, 708, 420}));
      }
      tapControl(platform::getDlgItem(page.window(), 1048));
    });
    then([&] {
      EXPECT_EQ(g_presses, 1);
      // Both cases run in one test and SetUp runs only once, so the count is cleared here for the
      // second case.
      g_presses = 0;
      close(screen);
    });
    screen.showModal(owner_);
  }
}

}  // namespace
