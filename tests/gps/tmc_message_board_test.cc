// The message board over the real parser and processor, a one-row location
// table and a map whose every road has the texts "t", "A1".
#include "gps/TmcMessageBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmc_board_fixture.h"

namespace {

using rdstmc::TmcAddedElement;
using tmctest::group;

// Records what the board tells, as "+id" and "-id".
class Recorder : public rdstmc::ATmcMessageBoard::AMessageEvent {
 public:
  void onNewMessage(const TmcMessageRecord& record) override { heard.push_back("+" + std::to_string(record.id)); }
  void onMessageRemoved(int id) override { heard.push_back("-" + std::to_string(id)); }
  std::vector<std::string> heard;
};

std::vector<int> ids(const std::vector<TmcMessageRecord>& records) {
  std::vector<int> out;
  for (const TmcMessageRecord& r : records) out.push_back(r.id);
  return out;
}

class TmcMessageBoardTest : public ::testing::Test, protected tmctest::BoardFixture {
 protected:
  TmcMessageBoardTest() { board_.addListener(&recorder_); }

  Recorder recorder_;
};

TEST_F(TmcMessageBoardTest, NewMessagesReplaceOlderOnesOfTheirClassAtTheirPlace) {
  receive(0x8008, 0x1001, 0x0064);  // event 1 at 100, direction 0, extent 2
  receive(0x8008, 0x1002, 0x0064);  // event 2 there
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"+1", "+2", "-1"}));
  EXPECT_EQ(ids(board_.currentMessages()), std::vector<int>{2});
  receive(0x8008, 0x0802, 0x0064);  // event 2 at extent 1
  EXPECT_EQ(ids(board_.currentMessages()), (std::vector<int>{3, 2}));

  // A silent cancellation of class 21 replaces nothing of class 1, is
  // neither listed nor told, and uses up an id.
  recorder_.heard.clear();
  receive(0x8008, 0x17F2, 0x0064);
  EXPECT_TRUE(recorder_.heard.empty());
  EXPECT_EQ(ids(board_.currentMessages()), (std::vector<int>{3, 2}));

  // Event 1 at 0xFFFF removes every class-1 message, in ascending id.
  receive(0x8008, 0x1001, 0xFFFF);
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"+5", "-2", "-3"}));
  EXPECT_EQ(ids(board_.currentMessages()), std::vector<int>{5});
  EXPECT_EQ(board_.findMessage(5).location.kind, 6);
  EXPECT_EQ(board_.findMessage(2).id, 0) << "not current: an empty record";
}

TEST_F(TmcMessageBoardTest, UnknownAndInterRoadLocations) {
  receive(0x8008, 0x1001, 300);
  ASSERT_EQ(board_.currentMessages().size(), 1u);
  EXPECT_EQ(board_.currentMessages()[0].locationText, u"<unknown location>");
  receive(0x8008, 0x0191, 0x0064);  // 401 at 100: found
  receive(0x8008, 0x1002, 300);
  receive(0x8008, 0x1001, 0xFC00);
  EXPECT_EQ(ids(board_.currentMessages()), (std::vector<int>{2, 1}));
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"+1", "+2"}));
}

TEST_F(TmcMessageBoardTest, ListenersAreCalledOnceUntilRemoved) {
  board_.addListener(&recorder_);
  receive(0x8008, 0x1001, 0x0064);
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"+1"});
  board_.removeListener(&recorder_);
  receive(0x8008, 0x1002, 0x0064);
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"+1"});
}

TEST_F(TmcMessageBoardTest, TheFeedFollowsReplacementsAndExpiry) {
  EXPECT_TRUE(board_.enableFeed().empty());
  receive(0x8008, 0x0191, 0x0064);  // 401 at 100, extent 0, expires in 3600 s
  const RoadElementId road{10, 1, 5};
  std::vector<TmcAddedElement> added = board_.takeAddedElements();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].element, road);
  EXPECT_EQ(added[0].id, 1);

  receive(0x8009, 0x0191, 0x0064);  // the same with duration 1: 7200 s
  EXPECT_EQ(board_.takeRemovedElements(), std::vector<RoadElementId>{road});
  added = board_.takeAddedElements();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].id, 2);
  EXPECT_TRUE(board_.takeAddedElements().empty());
  EXPECT_TRUE(board_.takeRemovedElements().empty());

  // Lapsed messages leave with the next group, of any type.
  platform::CalendarTime later = tmctest::evening(1);
  later.hour = 23;
  clock_.clock().setLocalTime(later);
  EXPECT_EQ(board_.currentMessages().size(), 1u);
  recorder_.heard.clear();
  board_.onGroup(group(0xD123, 0x3010, 0x0040, 0xCD46));
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"-2"});
  EXPECT_EQ(board_.takeRemovedElements(), std::vector<RoadElementId>{road});
}

TEST_F(TmcMessageBoardTest, WithTheFeedOffNothingIsGathered) {
  receive(0x8008, 0x1001, 0x0064);  // event 1: class 1, no diversion
  receive(0x8008, 0x0191, 0x0064);  // 401: closes the road
  receive(0x8009, 0x0191, 0x0064);  // replaces it
  EXPECT_TRUE(board_.takeAddedElements().empty());
  EXPECT_TRUE(board_.takeRemovedElements().empty());
  std::vector<TmcAddedElement> listed = board_.enableFeed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 3);
  EXPECT_TRUE(board_.takeAddedElements().empty()) << "enableFeed leaves the lists alone";
}

TEST_F(TmcMessageBoardTest, MessageTexts) {
  receive(0x800A, 0x0191, 0x0064);  // 401 with duration 2
  EXPECT_EQ(board_.messageText(1), u"A1: closed for the rest of the day");
  EXPECT_EQ(board_.messageText(7), u"");
  translator_.silenced = u"closed";
  receive(0x800A, 0x0991, 0x0064);  // 401 at extent 1
  EXPECT_EQ(board_.messageText(2), u" for the rest of the day");
}

TEST_F(TmcMessageBoardTest, AnAttachedSourceDeliversGroups) {
  class Source : public rdstmc::ARdsTmcSource {
   public:
    void start() override {}
    void stop() override {}
  } source;
  board_.attachSource(nullptr);
  board_.attachSource(&source);
  ASSERT_NE(source.tmcListener(), nullptr);
  RdsGroup g = group(0xD123, 0x8008, 0x1001, 0x0064);
  source.tmcListener()->onGroup(&g);
  source.tmcListener()->onGroup(&g);
  EXPECT_EQ(ids(board_.currentMessages()), std::vector<int>{1});
}

}  // namespace
