// The traffic message screen over a recording board: rows from the board's
// messages, kept live while open, a chosen message's menu, show on map with
// one road entity per element, and the board listener leaving on every way
// out. The user-object manager finds no road here, so every distance is 0,
// but for the check whose roads sit at known distances from the map centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/MenuPage.h"
#include "app/recording_application.h"
#include "app/screen_fixture.h"
#include "foundation/unit_convertor.h"
#include "manager_rig.h"
#include "mapdata/MpvData.h"
#include "platform/message_box.h"
#include "screens/TmcDialog.h"
#include "screens/camera_objects_double.h"

namespace {

// Each test fills the board, builds the dialog over it and queues steps that doModal then runs.
// The dialog reads the board's messages, registers a listener there, and the steps call that
// listener directly to play the part of arriving and expiring messages. What the dialog hands to
// the map is recorded by the application double, so it can be checked after the dialog has ended.
// The context holds plain pointers to the rig and the application, which are therefore members of
// the fixture.
struct RecordingBoard : rdstmc::ATmcMessageBoard {
  std::vector<TmcMessageRecord> messages;  // newest first
  std::vector<AMessageEvent*> listeners;
  std::vector<TmcMessageRecord> currentMessages() override { return messages; }
  // An unknown id gives a default record and no error.
  TmcMessageRecord findMessage(int id) override {
    for (const TmcMessageRecord& m : messages) {
      if (m.id == id) return m;
    }
    return {};
  }
  void addListener(AMessageEvent* listener) override { listeners.push_back(listener); }
  // Erasing by value drops each entry equal to this listener and does nothing for one that was not
  // added.
  void removeListener(AMessageEvent* listener) override { std::erase(listeners, listener); }
  void attachSource(rdstmc::ARdsTmcSource*) override {}
};

struct MapApplication : apptest::RecordingApplication {
  std::vector<std::vector<magma::MpvIds>> shown;
  int closed = 0;
  // The distance test places its roads due north of this fixed point: same x, larger y.
  void mapCentre(TmPoint<int>& centre) override { centre = {1000, 2000}; }
  // Each call is kept as its own list, so a test can tell one call with two entities from two
  // calls with one each.
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& ids) override {
    shown.push_back(ids);
    return 1;
  }
  void closeActiveDialog() override { ++closed; }
};

// Without elements the message is still of the found kind but has no road to show. The fixed
// texts, urgency 3 and update class 11 give the row text "A: E S", colour 0x0000DC and icon 418
// for the prefix "A".
TmcMessageRecord message(int id, std::u16string prefix, std::vector<RoadElementId> elements = {}) {
  TmcMessageRecord record;
  record.id = id;
  record.locationText = std::move(prefix);
  record.text = u"E";
  record.durationText = u"S";
  record.urgency = 3;
  record.updateClass = 11;
  record.location.kind = kTmcLocationFound;
  record.location.roadElements = std::move(elements);
  return record;
}

class TmcDialogTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The rig is started before its manager is handed to the context, and TearDown stops it before
    // the base fixture is taken down.
    rig_.start();
    context_.servicesForTests(kServicesTestKey).userObjects = &rig_.m();
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  void TearDown() override {
    rig_.stop();
    ScreenTest::TearDown();
  }
  // Page 1 is the chosen message's menu, and its item 0 is the one that shows the message on the
  // map.
  static platform::WindowHandle showOnMapItem(korvane::Wizard& screen) {
    return platform::getDlgItem(screen.page(1).window(), korvane::MenuPage::controlOfItem(0));
  }

  uotest::ManagerRig rig_;
  MapApplication application_;
  RecordingBoard board_;
};

TEST_F(TmcDialogTest, RowsFollowTheBoardWhileOpenAndCloseLeavesIt) {
  board_.messages = {message(2, u"B"), message(1, u"A")};
  korvane::TmcDialog screen(context_, board_);
  then([&] {
    // Equal distances: the later-inserted (older) message comes first.
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"1", "2"}));
    // Row 0 is message 1. Its road is not found, so the distance is 0 and the right-hand text
    // stays empty.
    const korvane::ListViewRow& row = list(screen).list().rows()[0];
    EXPECT_EQ(row.text, u"A: E S");
    EXPECT_EQ(row.rightText, u"");
    EXPECT_EQ(row.icon, 418);
    EXPECT_EQ(row.colour, 0x0000DCu);
    ASSERT_EQ(board_.listeners.size(), 1u);
    // Message 3 also has distance 0 and goes in front of its equals, giving 3, 1, 2; removing 2
    // then leaves 3, 1.
    board_.listeners[0]->onNewMessage(message(3, u"C"));
    board_.listeners[0]->onMessageRemoved(2);
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"3", "1"}));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // The screen object is still alive here, so the listener must have left when the dialog closed
  // and not in the destructor.
  EXPECT_TRUE(board_.listeners.empty());
}

TEST_F(TmcDialogTest, AChosenMessageWithoutRoadCannotBeShown) {
  board_.messages = {message(1, u"A")};
  korvane::TmcDialog screen(context_, board_);
  then([&] { activateRow(screen, 0); });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.page(1).drawnTitle(), u"A");
    // The message has no road elements, so there is nothing to hand to the map and the item is
    // disabled.
    EXPECT_FALSE(platform::isWindowEnabled(showOnMapItem(screen)));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  screen.doModal(owner_);
  EXPECT_TRUE(application_.shown.empty());
  EXPECT_TRUE(board_.listeners.empty());
}

TEST_F(TmcDialogTest, ATapChoosesAMessageAndNextOpensIt) {
  board_.messages = {message(2, u"B"), message(1, u"A")};
  korvane::TmcDialog screen(context_, board_);
  auto button = [&](int id) { return platform::getDlgItem(screen.hostWindow(), id); };
  then([&] {
    // Nothing is chosen yet, so Next has no message to open.
    EXPECT_FALSE(platform::isWindowEnabled(button(korvane::kNextButton)));
    korvane::ListView& view = list(screen).list();
    // The rows are ordered 1, 2 as in the first test, so row 1 is message 2 and its menu is titled
    // "B".
    const platform::Rect r = view.rowRect(view.slotOfRow(1));
    // The row's rectangle is relative to the list window while tap takes screen coordinates; the
    // offset puts the point inside the row.
    const platform::Point p = platform::clientToScreen(view.window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  });
  then([&] {
    // A tap only chooses the row and leaves the list in front, unlike activateRow, which opens the
    // menu at once.
    EXPECT_EQ(screen.currentPage(), 0u);
    EXPECT_TRUE(platform::isWindowEnabled(button(korvane::kNextButton)));
    tapControl(button(korvane::kNextButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.page(1).drawnTitle(), u"B");
    EXPECT_TRUE(platform::isWindowEnabled(button(korvane::kBackButton)));
    EXPECT_FALSE(platform::isWindowEnabled(button(korvane::kNextButton)));
    tapControl(button(korvane::kBackButton));
  });
  then([&] {
    // Back on the list the message is still chosen: Next opens it again.
    EXPECT_EQ(screen.currentPage(), 0u);
    tapControl(button(korvane::kNextButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.page(1).drawnTitle(), u"B");
    tapControl(button(korvane::kCloseButton));
  });
  screen.doModal(owner_);
  EXPECT_TRUE(board_.listeners.empty());
}

TEST_F(TmcDialogTest, ShowOnMapHandsOneRoadEntityPerElement) {
  // The two elements differ in their last number alone, so the entities expected below are 9 and
  // 10.
  board_.messages = {message(1, u"A", {{7, 8, 9}, {7, 8, 10}})};
  korvane::TmcDialog screen(context_, board_);
  then([&] { activateRow(screen, 0); });
  then([&] {
    EXPECT_TRUE(platform::isWindowEnabled(showOnMapItem(screen)));
    tapControl(showOnMapItem(screen));
  });
  // Showing on the map ends the dialog with kIdOk, where the close button gives 0.
  EXPECT_EQ(screen.doModal(owner_), platform::kIdOk);
  // The road has no known position: the message counts distance 0.
  EXPECT_EQ(screen.entries().at(0).distance, 0);
  // These two sizes are asserted because the loop below indexes into the lists.
  ASSERT_EQ(application_.shown.size(), 1u);
  ASSERT_EQ(application_.shown[0].size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const magma::MpvIds& ids = application_.shown[0][i];
    EXPECT_EQ(ids.category, 1);
    EXPECT_EQ(ids.sheet, 7);
    EXPECT_EQ(ids.plot, 8);
    EXPECT_EQ(ids.entity, 9 + i);
  }
  EXPECT_EQ(application_.closed, 1);
  EXPECT_TRUE(board_.listeners.empty());
}

TEST_F(TmcDialogTest, RowsRunFromTheMapCentreOutwards) {
  // Milliseconds of arc north of the map centre per kilometre.
  constexpr int kPerKm = 32323;
  // Both doubles are declared before the screen, so they outlive it, and they replace what SetUp
  // put into the context.
  screenstest::CameraObjects roads;
  nolt::UnitConvertor units;
  units.selectSystem(nolt::UnitConvertor::kMetric);
  context_.servicesForTests(kServicesTestKey).userObjects = &roads;
  context_.servicesForTests(kServicesTestKey).unitConvertor = &units;
  const std::pair<int, int> kmOfEntity[] = {{1, 5}, {2, 1}, {3, 1}, {5, 3}};
  for (const auto& [entity, km] : kmOfEntity) {
    // For entity 1 at 5 km the y is 2000 + 5 * 32323 = 163615.
    roads.positions[static_cast<uint16_t>(entity)] = {1000, 2000 + km * kPerKm};
  }
  // The kind, and not a distance, sends this message to the end of the list.
  TmcMessageRecord unlocated = message(4, u"D");
  unlocated.location.kind = kTmcLocationNotInTable;
  board_.messages = {message(1, u"A", {{7, 8, 1}}), message(2, u"B", {{7, 8, 2}}), message(3, u"C", {{7, 8, 3}}),
                     unlocated};
  korvane::TmcDialog screen(context_, board_);
  then([&] {
    // Messages 2 and 3 are both 1 km away, and 3 was inserted later, so it comes first; 1 follows
    // at 5 km.
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"3", "2", "1", "4"}));
    const std::vector<korvane::ListViewRow>& rows = list(screen).list().rows();
    EXPECT_EQ(rows[0].rightText, u"1000 m");
    EXPECT_EQ(rows[3].rightText, u"");
    // Entity 5 lies 3 km out, so the new message lands between those at 1 km and the one at 5 km.
    board_.listeners.at(0)->onNewMessage(message(5, u"E", {{7, 8, 5}}));
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"3", "2", "5", "1", "4"}));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  screen.doModal(owner_);
  // The list is now 3, 2, 5, 1, 4, so index 3 is message 1 at 5 km. The tolerance is one per cent,
  // as the distances come from rounded arc units.
  EXPECT_NEAR(screen.entries().at(0).distance, 1000, 10);
  EXPECT_NEAR(screen.entries().at(3).distance, 5000, 50);
}

}  // namespace
