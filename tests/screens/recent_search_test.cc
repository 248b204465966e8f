// The recent searches over a parent screen and a recording application:
// rows newest first, a tap opening the actions at once, and the actions
// ending both screens in the order they must.
#include "screens/RecentSearchDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "app/ListViewPage.h"
#include "app/MenuPage.h"
#include "app/MessageDialog.h"
#include "app/screen_fixture.h"
#include "platform/message_box.h"
#include "screens/recording_doubles.h"

namespace {

using korvane::ListViewPage;
using korvane::RecentSearchDialog;
using screenstest::Journal;

// The two records differ in what identifies them: the first carries object ids, the second leaves
// `ids` empty and has just its point. The same action therefore reaches the application through
// different calls, as the expected journals below show.
std::deque<SearchResult> records() {
  SearchResult street;
  street.title = u"Städtle";
  street.text = u"Städtle, Vaduz";
  street.ids = {magma::MpvIds{1, 78, 1300, 7}};
  street.x = 1;
  street.y = 2;
  SearchResult byPosition;
  byPosition.title = u"Agip";
  byPosition.text = u"Agip, Vaduz";
  byPosition.x = 34251561;
  byPosition.y = 169723628;
  return {street, byPosition};
}

struct RecentCase {
  // Index into records() as well as the row tapped, since the list keeps the order of the records.
  int row;
  int item;  // on the first actions page
  // Compared as a whole, so an extra, absent or reordered call fails the case.
  Journal expected;
};

class RecentSearchTest : public apptest::ScreenTest, public ::testing::WithParamInterface<RecentCase> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The actions reach the application through the context's services, so this line must run
    // before a screen is used; otherwise the calls would not land in this fixture's journal.
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  static void tapNext(korvane::Wizard& screen) {
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  }

  // Declared before `application_`, which keeps a reference to it: members are built in this order
  // and destroyed in reverse.
  Journal journal_;
  screenstest::JournalApplication application_{journal_};
};

// The steps are queued first and run while the screens are modal. The first one blocks in
// showOver(), so the later ones run inside that call, with both windows alive.
TEST_P(RecentSearchTest, RowTapOpensTheActionsWhichEndBothScreens) {
  const RecentCase& c = GetParam();
  korvane::MessageDialog parent(context_, korvane::Dialog::kCloseOnly, 0);
  RecentSearchDialog dialog(context_, records());
  // Stays -1 if showOver() never returns, which the check against kIdOk would catch.
  intptr_t result = -1;
  then([&] { result = dialog.showOver(parent.hostWindow()); });
  then([&] {
    auto& list = static_cast<ListViewPage&>(dialog.page(0));
    // A failed ASSERT leaves this lambda and not the test, so the code after showModal() still
    // runs.
    ASSERT_EQ(list.list().rows().size(), 2u);
    EXPECT_EQ(list.list().rows()[0].text, u"Städtle, Vaduz");
    // A row's key is its record's index as text: the second record has key "1".
    EXPECT_EQ(list.list().rows()[1].key, "1");
    EXPECT_EQ(list.drawnTitle(), translator_->translateId(RecentSearchDialog::kTitle));
    // Next is disabled because the tap on a row opens the actions by itself.
    EXPECT_FALSE(platform::isWindowEnabled(platform::getDlgItem(dialog.hostWindow(), korvane::kNextButton)));
    const platform::Rect r = list.list().rowRect(c.row);
    // The row's rectangle is in the list's client coordinates while tap() is given screen
    // coordinates. The offsets of 20 and 10 put the tap inside the row, off its edge.
    const platform::Point p = platform::clientToScreen(list.list().window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  });
  then([&] {
    EXPECT_EQ(dialog.currentPage(), 1u);
    // Set just before the action is tapped, when both windows exist; from here each journal line
    // tells whether both had ended at the time of the call.
    application_.watched = {dialog.hostWindow(), parent.hostWindow()};
    tapControl(platform::getDlgItem(dialog.page(1).window(), korvane::MenuPage::controlOfItem(c.item)));
  });
  parent.showModal(owner_);
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_EQ(journal_, c.expected);
}

// A record whose point cannot be placed: the driver has been told, both
// screens stay and the actions answer again.
TEST_F(RecentSearchTest, UnplacedPointKeepsBothScreens) {
  korvane::MessageDialog parent(context_, korvane::Dialog::kCloseOnly, 0);
  RecentSearchDialog dialog(context_, records());
  // Makes the application refuse routing points until the last step sets it back.
  application_.placeable = false;
  intptr_t result = -1;
  then([&] { result = dialog.showOver(parent.hostWindow()); });
  then([&] {
    auto& list = static_cast<ListViewPage&>(dialog.page(0));
    const platform::Rect r = list.list().rowRect(0);
    const platform::Point p = platform::clientToScreen(list.list().window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  });
  then([&] {
    application_.watched = {dialog.hostWindow(), parent.hostWindow()};
    // Navigate to is refused before either screen ends.
    tapControl(platform::getDlgItem(dialog.page(1).window(), korvane::MenuPage::controlOfItem(0)));
  });
  // Item 0 has just been refused with kind 1; item 3 asks for kind 2 and is refused too.
  then([&] {
    EXPECT_TRUE(platform::isWindowVisible(dialog.hostWindow()));
    EXPECT_TRUE(platform::isWindowVisible(parent.hostWindow()));
    tapControl(platform::getDlgItem(dialog.page(1).window(), korvane::MenuPage::controlOfItem(3)));
  });
  then([&] {
    EXPECT_TRUE(platform::isWindowVisible(dialog.hostWindow()));
    EXPECT_EQ(dialog.currentPage(), 1u);
    // The same item is tapped again with the point now placeable, so this time both screens close
    // and showModal() can return.
    application_.placeable = true;
    tapControl(platform::getDlgItem(dialog.page(1).window(), korvane::MenuPage::controlOfItem(3)));
  });
  parent.showModal(owner_);
  EXPECT_EQ(result, platform::kIdOk);
  // One line for each tap: the two refusals and the accepted call. None ends in " ended", because
  // a watched screen was still visible each time.
  EXPECT_EQ(journal_, (Journal{"setRoutingPointHere 1/78/1300/7 1 1 [Vaduz, Städtle]", "setRoutingPointHere 1/78/1300/7 2 1 [Vaduz, Städtle]",
                               "setRoutingPointHere 1/78/1300/7 2 1 [Vaduz, Städtle]"}));
}

// Item 0 routes after both screens have ended, so both its lines carry " ended". Item 4 calls the
// map first, while a screen is still visible, and closes afterwards; row 0 goes by its ids and row
// 1, having none, by its point. Item 1 sets kind 3 with no closeActiveDialog.
INSTANTIATE_TEST_SUITE_P(
    Actions, RecentSearchTest,
    ::testing::Values(
        RecentCase{0, 0, {"closeActiveDialog ended", "setRoutingPointHere 1/78/1300/7 1 1 [Vaduz, Städtle] ended"}},
        RecentCase{1, 0, {"closeActiveDialog ended", "setRoutingPointAt 34251561,169723628 1 1 [Vaduz, Agip] ended"}},
        RecentCase{1, 4, {"showGotoPoint 34251561,169723628 Agip 0", "closeActiveDialog ended"}},
        RecentCase{0, 4, {"showSearchResults 1/78/1300/7", "closeActiveDialog ended"}},
        RecentCase{0, 1, {"setRoutingPointHere 1/78/1300/7 3 1 [Vaduz, Städtle]"}}));

}  // namespace
