// The list view window: layout by mode and style, paging, stepping with the
// arrows, taps and double taps, cut rows and the detail view, icons the
// skin lacks, typed text and the day colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ListView.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using korvane::ListView;
using platform::WindowHandle;

// Every event the list reported, as "name key".
std::vector<std::string> g_viewEvents;

// One type serves the selected, clicked and activated events. The name given here tells them apart
// in the log, so the order across all three can be checked.
struct RowEvent : korvane::ADataEvent {
  explicit RowEvent(std::string name) : name(std::move(name)) {}
  void handle(WindowHandle, const std::string& key) override { g_viewEvents.push_back(name + " " + key); }
  std::string name;
};
// Page events carry no row key, so only the name is logged.
struct PageEvent : korvane::AEvent {
  explicit PageEvent(std::string name) : name(std::move(name)) {}
  void handle(WindowHandle) override { g_viewEvents.push_back(name); }
  std::string name;
};
struct ViewTextEvent : korvane::AWDataEvent {
  void handle(WindowHandle, const std::u16string& text) override {
    g_viewEvents.push_back("text " + platform::utf16ToUtf8(text));
  }
};

// A list in place of placeholder 1056 at [0,50,800,430] of an 800 x 480
// parent, its rows "Row n" keyed "n" from 1.
class ListViewTest : public apptest::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    ScreenTest::SetUpTestSuite();
    // open creates its placeholder from the "static" class, which has to be registered by then.
    platform::registerControlClasses();
  }
  void SetUp() override {
    ScreenTest::SetUp();
    g_viewEvents.clear();
  }
  void TearDown() override {
    // The list was made with the base fixture's context and parent window, so it goes before the
    // base fixture is torn down.
    list_.reset();
    ScreenTest::TearDown();
  }

  // The mode and the three events are set before the rows are added, and the messages this causes
  // are handled before returning, so a test starts from a settled list with an empty event log.
  void open(int rows, int mode = ListView::kOneLine) {
    platform::CreateParameters placeholder;
    placeholder.className = u"static";
    placeholder.style = platform::kWsChild | platform::kWsVisible;
    placeholder.rect = platform::Rect{0, 50, 800, 430};
    placeholder.parent = owner_;
    placeholder.id = 1056;
    list_ = std::make_unique<ListView>(context_);
    ASSERT_TRUE(list_->create(platform::createWindow(placeholder)));
    list_->setDisplayMode(mode);
    list_->setActivatedEvent(&activated_);
    list_->setSelectedEvent(&selected_);
    list_->setClickedEvent(&clicked_);
    fill(rows);
    settle();
  }
  void fill(int rows) {
    for (int n = 1; n <= rows; ++n) {
      list_->addRow(u"Row " + platform::utf8ToUtf16(std::to_string(n)), std::to_string(n), u"", 0, 0, {});
    }
  }
  void settle() {
    platform::Message m;
    // Goes on while there are messages or idle work. A turn that only ran idle work leaves
    // m.message at 0 and has nothing to dispatch.
    while (platform::peekMessage(m) || backend_.idle()) {
      if (m.message == 0) continue;
      platform::translateMessage(m);
      platform::dispatchMessage(m);
      // Without this an idle turn would dispatch the previous message a second time.
      m = {};
    }
  }
  // The centre of a slot, on the screen.
  platform::Point slotCentre(int slot) const {
    const platform::Rect r = list_->rowRect(slot);
    return platform::clientToScreen(list_->window(), platform::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Does not move the clock. A second tap on the same place right after it counts as a double
  // click, which is why tests advance the clock by a second between separate taps.
  void tapSlot(int slot) {
    const platform::Point p = slotCentre(slot);
    tap(p.x, p.y);
    settle();
  }
  void key(uint32_t virtualKey) {
    pressKey(virtualKey);
    settle();
  }
  void tapAt(int x, int y) {
    tap(x, y);
    settle();
  }

  // Handed to the list by address. Being declared before list_, they are also destroyed after it.
  RowEvent activated_{"activated"};
  RowEvent selected_{"selected"};
  RowEvent clicked_{"clicked"};
  std::unique_ptr<ListView> list_;
};

TEST_F(ListViewTest, LaysOutRowsAndButtonsByModeAndStyle) {
  open(25);
  const platform::Rect r = platform::windowRect(list_->window());
  // The list does not keep the placeholder's id 1056 but gets one that is 400 higher.
  EXPECT_EQ(platform::dialogControlId(list_->window()), 1456);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 50, 800, 430}));
  EXPECT_EQ(list_->rowHeight(), 40);
  // The window is 380 pixels high, which holds nine whole rows of 40; the half row left over is
  // not counted.
  EXPECT_EQ(list_->rowsPerPage(), 9u);
  // The rows end where the two 60-pixel paging buttons begin, at 739.
  EXPECT_EQ(list_->width(), 739);
  const platform::Rect up = platform::windowRect(list_->upButton());
  const platform::Rect down = platform::windowRect(list_->downButton());
  EXPECT_EQ((std::vector<int>{up.left, up.right, down.left, down.right}), (std::vector<int>{739, 799, 739, 799}));
  EXPECT_EQ(up.bottom, down.top);
  EXPECT_FALSE(platform::isWindowVisible(list_->editLine()));

  // This style doubles the first slot: 1 to 81, then 40 pixels each. One slot of 80 and seven of
  // 40 make 360, and a ninth would need 400, so eight fit.
  list_->setStyle(true);
  EXPECT_EQ(list_->rowsPerPage(), 8u);
  const platform::Rect tall = list_->rowRect(0), second = list_->rowRect(1);
  EXPECT_EQ((std::vector<int>{tall.top, tall.bottom, second.top, second.bottom}), (std::vector<int>{1, 81, 81, 121}));
  list_->setStyle(false);
  list_->setDisplayMode(ListView::kIconText);
  EXPECT_EQ(list_->rowHeight(), 74);
  // 380 pixels hold five rows of 74, which take 370.
  EXPECT_EQ(list_->rowsPerPage(), 5u);

  korvane::setScreenDpi(192, 192);
  // The new dpi is picked up by laying the list out again. At 192 dpi, twice the usual 96, rows of
  // 74 and 40 pixels become 148 and 80.
  list_->layout();
  EXPECT_EQ(list_->rowHeight(), 148);
  list_->setDisplayMode(ListView::kOneLine);
  EXPECT_EQ(list_->rowHeight(), 80);
}

TEST_F(ListViewTest, PagesWithTheButtonsAndClearKeepsTheFirstVisibleRow) {
  open(25);
  EXPECT_FALSE(platform::isWindowEnabled(list_->upButton()));
  tapControl(list_->downButton());
  settle();
  EXPECT_EQ(list_->firstVisible(), 9u);
  tapControl(list_->downButton());
  settle();
  // The third page starts at row 18 and shows the last seven of the 25 rows, so there is nothing
  // further down.
  EXPECT_EQ(list_->firstVisible(), 18u);
  EXPECT_FALSE(platform::isWindowEnabled(list_->downButton()));
  // Clearing keeps the page position, so a list that is filled again stays where it was. With only
  // five rows the position 18 lies past the end, and the up button stays enabled to lead back, one
  // page of nine at a time.
  list_->clear();
  fill(5);
  EXPECT_EQ(list_->firstVisible(), 18u);
  EXPECT_TRUE(platform::isWindowEnabled(list_->upButton()));
  tapControl(list_->upButton());
  settle();
  EXPECT_EQ(list_->firstVisible(), 9u);
}

TEST_F(ListViewTest, PageEventsReplaceTheListsOwnPaging) {
  open(25);
  PageEvent pageUp("pageup"), pageDown("pagedown");
  list_->setPageUpEvent(&pageUp);
  list_->setPageDownEvent(&pageDown);
  list_->pageDown();
  // Reported although the list is already at its top: with an event set, the list leaves the
  // decision to the handler and does not move by itself.
  list_->pageUp();
  EXPECT_EQ(list_->firstVisible(), 0u);
  EXPECT_EQ(g_viewEvents, (std::vector<std::string>{"pagedown", "pageup"}));
}

TEST_F(ListViewTest, ArrowsStepAcrossPages) {
  open(25);
  // Selects the first row and gives the list the focus, so that the arrow keys reach it.
  tapSlot(0);
  // Eight steps from row 0 reach index 8, the last of the nine slots, without turning the page.
  for (int i = 0; i < 8; ++i) key(platform::kVkDown);
  EXPECT_EQ(list_->selectedKey(), "9");
  EXPECT_EQ(list_->firstVisible(), 0u);
  // The step past the last slot turns the page and selects its first row, index 9 with key "10".
  key(platform::kVkDown);
  EXPECT_EQ(list_->firstVisible(), 9u);
  EXPECT_EQ(list_->selectedKey(), "10");
  // Going back up turns to the previous page and selects its last row, not its first.
  key(platform::kVkUp);
  EXPECT_EQ(list_->firstVisible(), 0u);
  EXPECT_EQ(list_->selectedKey(), "9");
  EXPECT_EQ(list_->selectedIndex(), 8);
}

TEST_F(ListViewTest, TapsDoubleTapsAndTheRightKeyReportTheRow) {
  open(8);
  tapSlot(2);
  key(platform::kVkRight);
  key(platform::kVkReturn);  // a row that is not cut: Enter takes it as Right does
  // The tap gives "selected" and "clicked"; Right and Enter each add one more "clicked".
  EXPECT_EQ(g_viewEvents, (std::vector<std::string>{"selected 3", "clicked 3", "clicked 3", "clicked 3"}));

  g_viewEvents.clear();
  const platform::Point p = slotCentre(3);
  // Both taps are queued with no time between them. The second gives "activated" in place of
  // another "clicked".
  tap(p.x, p.y);
  tap(p.x, p.y);  // the second press is a double click
  settle();
  EXPECT_EQ(g_viewEvents, (std::vector<std::string>{"selected 4", "clicked 4", "activated 4"}));

  g_viewEvents.clear();
  // On a disabled row, taps, Right and Enter report nothing, yet the selection still moves to it.
  list_->setRowEnabled("5", false);
  clock_.advance(1000);
  tapSlot(4);
  key(platform::kVkRight);
  key(platform::kVkReturn);
  EXPECT_TRUE(g_viewEvents.empty());
  EXPECT_EQ(list_->selectedKey(), "5");  // the press still selects it
}

TEST_F(ListViewTest, ReleaseOffThePressedSlotAndRightButtonGiveNoTap) {
  open(5);
  const platform::Point p = slotCentre(1);
  platform::injectMouse(platform::MouseAction::kLeftDown, p.x, p.y);
  // Rows are 40 pixels high, so the release falls on the slot below the pressed one.
  platform::injectMouse(platform::MouseAction::kLeftUp, p.x, p.y + 40);
  settle();
  // The press alone selects the row. The "selected" event comes only with a completed tap, so the
  // log is still empty at the end.
  EXPECT_EQ(list_->selectedKey(), "2");
  clock_.advance(1000);
  platform::injectMouse(platform::MouseAction::kLeftDown, p.x, p.y);
  // A right press between the left press and its release cancels the tap, even though the release
  // is on the same slot.
  platform::injectMouse(platform::MouseAction::kRightDown, p.x, p.y);
  platform::injectMouse(platform::MouseAction::kLeftUp, p.x, p.y);
  settle();
  EXPECT_TRUE(g_viewEvents.empty());
}

TEST_F(ListViewTest, CutRowShowsTheMoreMarkerAndOpensTheDetailView) {
  open(0);
  list_->addRow(u"Row 1", "1", u"", 0, 0, {});
  // 200 characters are far wider than the 739 pixels of a row, so this row is cut while the short
  // one is not.
  list_->addRow(std::u16string(200, u'x'), "2", u"", 0, 0, {});
  settle();
  ASSERT_TRUE(list_->rows()[1].cut);
  EXPECT_FALSE(list_->rows()[0].cut);
  // The point is the centre of the marker. Opening the detail view this way does not count as a
  // tap on the row, so no event is reported.
  tapAt(719, 111);  // the more marker [703,95,735,127]
  EXPECT_EQ(list_->detailRow(), 1);
  EXPECT_TRUE(g_viewEvents.empty());
  clock_.advance(1000);
  tapAt(721, 68);  // the close square [705,52,737,84]
  EXPECT_EQ(list_->detailRow(), -1);

  clock_.advance(1000);
  // The same row, but away from the marker: this only selects it and leaves the detail view
  // closed.
  tapAt(300, 111);
  EXPECT_EQ(list_->detailRow(), -1);
  EXPECT_EQ(list_->selectedKey(), "2");
  g_viewEvents.clear();
  key(platform::kVkReturn);
  EXPECT_EQ(list_->detailRow(), 1);
  key(platform::kVkReturn);
  EXPECT_EQ(list_->detailRow(), -1);
  EXPECT_TRUE(g_viewEvents.empty());  // Enter on a cut row only opens and closes its detail view
}

TEST_F(ListViewTest, KeysAndRightColumnsThatDoNotFitCutTheirRow) {
  open(0, ListView::kTwoLines);
  // The two-line mode takes the key into account as well, so a long key cuts the row even though
  // its text is short.
  list_->addRow(u"Row", std::string(200, 'k'), u"", 0, 0, {});
  list_->addRow(u"Row", "2", u"", 0, 0, {});
  settle();
  EXPECT_TRUE(list_->rows()[0].cut);
  EXPECT_FALSE(list_->rows()[1].cut);
  list_->clear();
  list_->setDisplayMode(ListView::kIconTextColumn);
  // Here the text is short too, and the long right column alone cuts the row.
  list_->addRow(u"Row", "1", std::u16string(100, u'x'), 161, 0, {});
  settle();
  EXPECT_TRUE(list_->rows()[0].cut);
}

TEST_F(ListViewTest, IconsTheSkinLacksAreDrawnAsNoneAndReportedOnce) {
  testsupport::TempDir dir;
  // Started before the list exists, so messages from adding rows are caught as well. dir is
  // declared first and so outlives the capture that uses it.
  testsupport::LogFileCapture log(dir);
  open(0, ListView::kIconText);
  for (int icon : {161, 80300, 80001, 80300}) list_->addRow(u"Row", std::to_string(icon), u"", icon, 0, {});
  // Gives the first row the icon 80300 too. That number is now asked for three times, twice by
  // adding and once by updating, but is logged once and not as an error. All four rows are kept.
  list_->updateRow(u"Row", "161", u"", 80300, 0);
  settle();
  EXPECT_EQ(list_->rows().size(), 4u);
  EXPECT_EQ(log.count("80300"), 1u);
  EXPECT_EQ(log.count("ERR"), 0u);
}

TEST_F(ListViewTest, LookupsTakeTheFirstRowWithTheKey) {
  open(0);
  list_->addRow(u"a", "k", u"", 0, 0, {});
  list_->addRow(u"b", "k", u"", 0, 0, {});
  // The rows are now c, a, b, and the last two share the key "k". Selecting by that key finds "a"
  // at index 1.
  list_->insertRow(0, u"c", "x", u"", 0, 0);
  EXPECT_TRUE(list_->selectKey("k"));
  EXPECT_EQ(list_->selectedText(), u"a");
  EXPECT_EQ(list_->slotOfRow(2), 1);  // row "b" answers for its key's first row
  // Removes only the first match, "a". The second row with the key stays and is found from now on.
  EXPECT_TRUE(list_->removeRow("k"));
  EXPECT_TRUE(list_->selectKey("k"));
  EXPECT_EQ(list_->selectedText(), u"b");
  list_->updateRow(u"d", "k", u"", 0, 0);
  EXPECT_EQ(list_->selectedText(), u"d");
  EXPECT_FALSE(list_->removeRow("none"));
  // Two rows are left, c and d, so index 2 is just past the end and is refused.
  EXPECT_FALSE(list_->selectIndex(2));
}

TEST_F(ListViewTest, TypedCharactersReachTheTextEventOnlyWhileEnabled) {
  open(5);
  ViewTextEvent text;
  list_->setTextChangedEvent(&text);
  platform::setFocus(list_->window());
  platform::injectChar(u'x');
  settle();
  EXPECT_TRUE(g_viewEvents.empty());  // text events are off at first
  list_->setTextEventsEnabled(true);
  // The "x" typed while events were off was still kept, so the first event carries the whole text
  // "xy".
  platform::injectChar(u'y');
  settle();
  EXPECT_EQ(g_viewEvents, (std::vector<std::string>{"text xy"}));
  // A character sent straight to the window, past the queue, is not taken as typing.
  platform::sendMessage(list_->window(), platform::kWmChar, u'z', 1);
  EXPECT_EQ(platform::windowText(list_->editLine()), u"xy");

  // Replaces the five rows with a single one that holds the typed text in its own colour.
  list_->showTypedText(false);
  ASSERT_EQ(list_->rows().size(), 1u);
  EXPECT_EQ(list_->rows()[0].text, u"xy");
  EXPECT_EQ(list_->rows()[0].colour, 0x0000FFu);
}

TEST_F(ListViewTest, PaintsSlotsSelectionAndFrameInTheDayAndNightColours) {
  open(5);
  // Gives slot 0 the selection and the list the focus; the selection and outer frame colours below
  // depend on both.
  tapSlot(0);
  struct Case {
    bool night;
    uint32_t even, odd, selection, frame;
  };
  for (const Case& c : {Case{false, 0xC7E5DF, 0xA9C7C5, 0x29308C, 0x83CFF7},
                        Case{true, 0x000000, 0x982D00, 0xFF8000, 0xDC0000}}) {
    // The flag is switched on the living list, and the next paint follows it without a new layout.
    context_.servicesForTests(kServicesTestKey).nightMode = c.night;
    list_->paint();
    const Screen screen = composeScreen();
    // Slot 0 spans y 51 to 91 and slot 1 follows to 131, so 60 and 100 lie in the two alternating
    // row colours. Slot 0 is selected and still shows its plain colour here, because the selection
    // is drawn as a frame and not as a fill.
    EXPECT_EQ(screen.at(700, 60), c.even) << c.night;
    EXPECT_EQ(screen.at(700, 100), c.odd) << c.night;
    EXPECT_EQ(screen.at(400, 52), c.selection) << c.night;  // 2-pixel frame inset by one
    EXPECT_EQ(screen.at(400, 50), c.frame) << c.night;      // the outer frame of the focused list
  }
}

TEST_F(ListViewTest, DumpShowsEachListWithItsRows) {
  open(2);
  list_->setRowEnabled("2", false);
  const std::string dump = ListView::dumpJson();
  // Nothing is selected and no detail view is open, hence -1 for both. Two rows fit on one page of
  // nine, so neither paging button is enabled.
  EXPECT_NE(dump.find("{\"id\":1456,\"rect\":[0,50,800,430],\"mode\":0,\"rowHeight\":40,\"rowsPerPage\":9,"
                      "\"firstVisible\":0,\"selected\":-1,\"detail\":-1,\"tall\":false,\"up\":false,\"down\":false,"
                      "\"rows\":[{\"text\":\"Row 1\",\"rightText\":\"\",\"key\":\"1\",\"icon\":0,\"colour\":0,"
                      "\"enabled\":true,\"cut\":false},{\"text\":\"Row 2\",\"rightText\":\"\",\"key\":\"2\",\"icon\":0,"
                      "\"colour\":0,\"enabled\":false,\"cut\":false}]}"),
            std::string::npos)
      << dump;
}

}  // namespace
