// The search screen over a recording back end and application: the page
// sizes it hands over, the typing delay, the keyboard by status, the rows,
// the actions with their roles, and the two action pages of a square
// screen.
#include "screens/SearchGui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/screen_fixture.h"
#include "platform/message_box.h"
#include "screens/recording_doubles.h"
#include "screens/SearchResultActions.h"

namespace {

using korvane::ListViewPage;
using korvane::SearchGui;
using screenstest::Journal;

// Runs the real search screen in its modal loop against doubles that write down what it asks of
// them. A test sets the wizard's page kind, rows, status or result, lines up its steps with
// then(), and enters doModal, which returns once the screen ends itself or a step calls endDialog.
// Wizard and application write to one journal, so the order of calls between the two can be
// checked as well. Changes to the wizard made while the screen is open show after a tap that makes
// it redraw.
SearchRow row(const std::string& key, const std::u16string& text, uint8_t selectable, uint16_t poiType = 0xFFFF) {
  SearchRow r;
  r.key = key;
  r.text = text;
  r.selectable = selectable;
  r.poiType = poiType;
  return r;
}

class SearchGuiTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Has to be in place before a test constructs its SearchGui on this context.
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  size_t count(const std::string& entry) const { return std::count(journal_.begin(), journal_.end(), entry); }
  // The pages after the menus: typing list, plain list, details.
  static ListViewPage& typingPage(SearchGui& screen) {
    // Counted from the end because the number of menu pages before these three varies with the
    // screen shape. The cast relies on that page being a ListViewPage.
    return static_cast<ListViewPage&>(screen.page(screen.pageCount() - 3));
  }
  static void typeText(const std::u16string& text) {
    for (char16_t unit : text) platform::injectChar(unit);
  }
  static bool nextEnabled(SearchGui& screen) {
    return platform::isWindowEnabled(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  }

  // Declared before both doubles, which are constructed with it.
  Journal journal_;
  screenstest::RecordingWizard wizard_{journal_};
  screenstest::JournalApplication application_{journal_};
};

TEST_F(SearchGuiTest, HandsOverPageSizesAndSendsTypedTextOncePerPause) {
  SearchGui screen(context_, wizard_);
  then([&] {
    ASSERT_GE(journal_.size(), 7u);
    std::vector<std::string> kinds;
    // Keeps the word before the first blank; the row counts depend on the layout and are compared
    // below.
    for (size_t i = 0; i < 7; ++i) kinds.push_back(journal_[i].substr(0, journal_[i].find(' ')));
    EXPECT_EQ(kinds, (std::vector<std::string>{"list", "postcode", "house", "poi", "details", "poiDetails",
                                               "setTranslator"}));
    EXPECT_EQ(journal_[6], "setTranslator 319");
    // Cuts off "postcode " (9 characters) and "house " (6): both pages must get the same row
    // count, which is the one with the keyboard in that mode.
    EXPECT_EQ(journal_[1].substr(9), journal_[2].substr(6));
    ListViewPage& typing = typingPage(screen);
    // Puts the page into the mode each size was meant for and counts again; reloadRows() must then
    // agree with what the back end was told at construction.
    typing.setListMode(korvane::ListView::kOneLine);
    EXPECT_EQ(journal_[0], "list " + std::to_string(typing.reloadRows()));
    typing.setKeyboardMode(true);
    EXPECT_EQ(journal_[1], "postcode " + std::to_string(typing.reloadRows()));
    typing.setKeyboardMode(false);
    typing.setListMode(korvane::ListView::kIconText);
    EXPECT_EQ(journal_[3], "poi " + std::to_string(typing.reloadRows()));
    journal_.clear();
    typeText(u"a");
  });
  then([&] { clock_.advance(100); });
  then([&] { typeText(u"b"); });
  then([&] { clock_.advance(100); });
  then([&] { typeText(u"c"); });
  // Keys came at 0, 100 and 200 on the test clock, and each one restarts the delay of 250. Counted
  // from the first key, the text would have gone out at 250; here it is due at 450, and this step
  // stops at 449.
  then([&] { clock_.advance(249); });
  then([&] {
    EXPECT_EQ(count("typed abc"), 0u);
    clock_.advance(1);
  });
  then([&] {
    EXPECT_EQ(journal_, (Journal{"typed abc"}));
    // Home redraws with the edit line written again: no second call.
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kExtraButton));
  });
  // Longer than the typing delay, so a call wrongly started by rewriting the edit line would show
  // up in the journal.
  then([&] { clock_.advance(300); });
  then([&] {
    EXPECT_EQ(journal_, (Journal{"typed abc", "event 4"}));
    EXPECT_EQ(typingPage(screen).keyboard()->layout(), korvane::kLettersLayout);
    // The layout is chosen from the status when the page is redrawn, so the status is set before
    // the tap. 6 and 12 bring digits with letters, 11 the plain letters.
    wizard_.status = 6;
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kExtraButton));
  });
  then([&] {
    EXPECT_EQ(typingPage(screen).keyboard()->layout(), korvane::kDigitsLettersLayout);
    wizard_.status = 12;
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kExtraButton));
  });
  then([&] {
    EXPECT_EQ(typingPage(screen).keyboard()->layout(), korvane::kDigitsLettersLayout);
    wizard_.status = 11;
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kExtraButton));
  });
  then([&] {
    EXPECT_EQ(typingPage(screen).keyboard()->layout(), korvane::kLettersLayout);
    EXPECT_EQ(screen.page(screen.currentPage()).drawnTitle(), translator_->translateId(258));
    platform::endDialog(screen.hostWindow(), 0);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
}

TEST_F(SearchGuiTest, RowsCarryIconsColoursAndTheAnyLabel) {
  wizard_.kind = kPageList;
  wizard_.icons = true;
  // The first row leaves poiType at 0xFFFF, meaning no category, and so gets the general row icon;
  // the others get the base plus their type. Selectable 0 makes the third row grey and disabled.
  wizard_.rows = {row("ANY", u"ANY", 1), row("k1", u"Agip, Vaduz", 1, 1), row("k2", u"Grey", 0, 300)};
  wizard_.key = "k1";
  SearchGui screen(context_, wizard_);
  then([&] {
    auto& plain = static_cast<ListViewPage&>(screen.page(screen.currentPage()));
    const auto& rows = plain.list().rows();
    ASSERT_EQ(rows.size(), 3u);
    // The key "ANY" is what counts: the text from the back end is replaced by the translated
    // label.
    EXPECT_EQ(rows[0].text, translator_->translateId(SearchGui::kAnyText));
    EXPECT_EQ(rows[0].icon, SearchGui::kRowIcon);
    EXPECT_EQ(rows[1].icon, SearchGui::kPoiIconBase + 1);
    EXPECT_EQ(rows[2].icon, SearchGui::kPoiIconBase + 300);
    EXPECT_EQ(rows[2].colour, SearchGui::kGreyRow);
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_EQ(plain.selectedKey(), "k1");
    EXPECT_TRUE(nextEnabled(screen));
    wizard_.rows = {row("lone", u"Lone", 1)};
    // With no key given, a list of one row selects that row by itself, so Next can be tapped
    // without touching the list.
    wizard_.key.clear();
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kExtraButton));
  });
  then([&] {
    auto& plain = static_cast<ListViewPage&>(screen.page(screen.currentPage()));
    EXPECT_EQ(plain.selectedKey(), "lone");
    EXPECT_EQ(plain.list().rows()[0].icon, SearchGui::kRowIcon);
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  });
  then([&] {
    EXPECT_EQ(journal_.back(), "choose lone");
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(owner_);
}

// Each action: the events it fires and the calls the application gets,
// each noting whether the screen had already ended. A routing point that
// cannot be placed leaves the screen open, back on the list.
struct ActionCase {
  int item;  // position in the actions menu
  // Decides how the place is handed over: by ids when the result has them, otherwise by position
  // or, for the map, as a point with its title.
  bool withIds;
  // The whole journal after the tap, in order. Its last entry also tells the test which dialog
  // result to expect.
  Journal expected;
  bool placeable = true;
};

class SearchGuiActionTest : public SearchGuiTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(SearchGuiActionTest, ReachesTheApplication) {
  const ActionCase& c = GetParam();
  wizard_.kind = kPageAction;
  wizard_.result.x = 12;
  wizard_.result.y = 34;
  wizard_.result.title = u"Agip";
  wizard_.result.text = u"Agip, Landstrasse 5, Schaan";
  if (c.withIds) wizard_.result.ids = {magma::MpvIds{1, 78, 1327, 15}};
  application_.placeable = c.placeable;
  SearchGui screen(context_, wizard_);
  intptr_t result = -1;
  then([&] {
    // Lets the application see whether this window has ended at the time of a call, which it notes
    // as "ended".
    application_.watched = {screen.hostWindow()};
    journal_.clear();
    auto& menu = static_cast<korvane::MenuPage&>(screen.page(screen.currentPage()));
    tapControl(platform::getDlgItem(menu.window(), korvane::MenuPage::controlOfItem(c.item)));
  });
  then([&] {
    // Some actions leave the screen open; without this the modal loop would not return. Closing it
    // here gives the result 0.
    if (platform::isWindowVisible(screen.hostWindow())) platform::endDialog(screen.hostWindow(), 0);
  });
  result = screen.doModal(owner_);
  EXPECT_EQ(journal_, c.expected);
  // The condition of ?: is the whole "or": a favourite or a refused point leaves the screen open
  // and gives 0, the other actions end it with kIdOk.
  EXPECT_EQ(result, c.expected.back().find("addFavourite") == 0 || !c.placeable ? 0 : platform::kIdOk);
}

// The first number after the place is the role, and it does not follow the menu order: items 0 to
// 3 give 1, 3, 4 and 2. Item 0 reaches the application after the screen has ended, items 1 to 3
// while it is still there. A refused point adds event 3, the way back to the list.
INSTANTIATE_TEST_SUITE_P(
    Actions, SearchGuiActionTest,
    ::testing::Values(ActionCase{0, true, {"event 15", "setRoutingPointHere 1/78/1327/15 1 1 [Schaan, Agip] ended"}},
                      ActionCase{0, false, {"event 15", "setRoutingPointAt 12,34 1 1 [Schaan, Agip] ended"}},
                      // Refused before the screen ends: it stays, back on the
                      // list the place was chosen from.
                      ActionCase{0, true, {"event 15", "setRoutingPointHere 1/78/1327/15 1 1 [Schaan, Agip]", "event 3"},
                                 false},
                      ActionCase{0, false, {"event 15", "setRoutingPointAt 12,34 1 1 [Schaan, Agip]", "event 3"}, false},
                      ActionCase{1, true, {"event 17", "setRoutingPointHere 1/78/1327/15 3 1 [Schaan, Agip]"}},
                      ActionCase{2, false, {"event 19", "setRoutingPointAt 12,34 4 1 [Schaan, Agip]"}},
                      ActionCase{3, true, {"event 18", "setRoutingPointHere 1/78/1327/15 2 1 [Schaan, Agip]"}},
                      ActionCase{3, false, {"event 18", "setRoutingPointAt 12,34 2 1 [Schaan, Agip]", "event 3"}, false},
                      ActionCase{4, true, {"event 16", "showSearchResults 1/78/1327/15"}},
                      ActionCase{4, false, {"event 16", "showGotoPoint 12,34 Agip 0"}},
                      ActionCase{5, true, {"event 20", "addFavourite window Agip 12,34 1"}}));

// A routing point made from a found place is named after it, its town
// first, never after the road it snaps to.
TEST(ChosenPlaceName, IsTheTownThenTheTitle) {
  struct Case {
    std::u16string title, text, name;
  };
  // The town is what follows the last comma of text, so "Städtle 32" in the middle is dropped.
  // Without a comma, or with nothing after it, the title stands alone, and an empty title gives an
  // empty name even if a town is known.
  const Case cases[] = {
      {u"Landstrasse 73", u"Landstrasse 73, Schaan", u"Schaan, Landstrasse 73"},
      {u"Kunstmuseum", u"Kunstmuseum, Städtle 32, Vaduz", u"Vaduz, Kunstmuseum"},
      {u"Vaduz", u"Vaduz", u"Vaduz"},
      {u"Städtle", u"Städtle, ", u"Städtle"},
      {u"", u"Landstrasse, Schaan", u""},
  };
  for (const Case& c : cases) {
    SearchResult record;
    record.title = c.title;
    record.text = c.text;
    EXPECT_EQ(korvane::chosenPlaceName(record), c.name) << platform::utf16ToUtf8(c.text);
  }
}

TEST_F(SearchGuiTest, SquareScreenPagesTheActionsWithoutEvents) {
  apptest::useScreen(480, 480);
  // The owner was opened for the former screen size, so it is made anew once the square size is
  // set.
  platform::destroyWindow(owner_);
  openOwner();
  wizard_.kind = kPageAction;
  SearchGui screen(context_, wizard_);
  size_t first = 0;
  then([&] {
    first = screen.currentPage();
    EXPECT_TRUE(nextEnabled(screen));
    journal_.clear();
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), first + 1);
    // The second page is the last one, hence no Next.
    EXPECT_FALSE(nextEnabled(screen));
    EXPECT_EQ(count("event 5"), 0u);
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kBackButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), first);
    // Back from the second action page is handled inside the screen as well; the back end must not
    // be told, or it would leave the actions for the list.
    EXPECT_EQ(count("event 3"), 0u);
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(owner_);
}

}  // namespace
