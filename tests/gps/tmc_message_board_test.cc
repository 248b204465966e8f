// The message board over the real parser and processor, a one-row location
// table and a map whose every road has the texts "t", "A1".
#include "gps/TmcMessageBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tmc_board_fixture.h"

namespace {

using rdstmc::TmcAddedElement;
using tmctest::group;

// Records what the board tells, as "+id" and "-id".
class Recorder : public rdstmc::ATmcMessageBoard::AMessageEvent {
 public:
  // One list for both events, so tests can check that an addition is told before the removals it
  // causes.
  void onNewMessage(const TmcMessageRecord& record) override { heard.push_back("+" + std::to_string(record.id)); }
  void onMessageRemoved(int id) override { heard.push_back("-" + std::to_string(id)); }
  std::vector<std::string> heard;
};

// Keeps the board's own order, which the tests compare as well.
std::vector<int> ids(const std::vector<TmcMessageRecord>& records) {
  std::vector<int> out;
  for (const TmcMessageRecord& r : records) out.push_back(r.id);
  return out;
}

class TmcMessageBoardTest : public ::testing::Test, protected tmctest::BoardFixture {
 protected:
  // board_ belongs to the base class, so it exists before this body runs and is destroyed after
  // recorder_.
  TmcMessageBoardTest() { board_.addListener(&recorder_); }

  Recorder recorder_;
};

// The middle word holds the event in its low 11 bits and the extent in the three bits above:
// 0x1001 is 2 * 2048 + 1, event 1 at extent 2, and 0x0802 is 1 * 2048 + 2, event 2 at extent 1.
TEST_F(TmcMessageBoardTest, NewMessagesReplaceOlderOnesOfTheirClassAtTheirPlace) {
  receive(0x8008, 0x1001, 0x0064);  // event 1 at 100, direction 0, extent 2
  receive(0x8008, 0x1002, 0x0064);  // event 2 there
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"+1", "+2", "-1"}));
  EXPECT_EQ(ids(board_.currentMessages()), std::vector<int>{2});
  receive(0x8008, 0x0802, 0x0064);  // event 2 at extent 1
  // The different extent makes this another place, so message 2 stays; the newer message is listed
  // first.
  EXPECT_EQ(ids(board_.currentMessages()), (std::vector<int>{3, 2}));

  // A silent cancellation of class 21 replaces nothing of class 1, is
  // neither listed nor told, and uses up an id.
  recorder_.heard.clear();
  // 0x17F2 is 2 * 2048 + 2034, so this has the same extent and location as message 2 and differs
  // from it in class. It takes id 4, which is why the next message is number 5.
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

// The first message at the unknown code 300 is listed with a placeholder text. Once a message with
// a found location has arrived, event 2 at 300 is neither listed nor told and does not replace
// message 1; the same goes for the inter-road code 0xFC00.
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

// The listener was already added by the fixture. Adding it again must not double the calls, and a
// single removal must end them, including the "-1" that the second message would cause.
TEST_F(TmcMessageBoardTest, ListenersAreCalledOnceUntilRemoved) {
  board_.addListener(&recorder_);
  receive(0x8008, 0x1001, 0x0064);
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"+1"});
  board_.removeListener(&recorder_);
  receive(0x8008, 0x1002, 0x0064);
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"+1"});
}

TEST_F(TmcMessageBoardTest, TheFeedFollowsReplacementsAndExpiry) {
  // Gives the elements of the messages current at this moment, none yet; later changes arrive
  // through the two take calls.
  EXPECT_TRUE(board_.enableFeed().empty());
  receive(0x8008, 0x0191, 0x0064);  // 401 at 100, extent 0, expires in 3600 s
  const RoadElementId road{10, 1, 5};
  std::vector<TmcAddedElement> added = board_.takeAddedElements();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].element, road);
  EXPECT_EQ(added[0].id, 1);

  receive(0x8009, 0x0191, 0x0064);  // the same with duration 1: 7200 s
  // A replacement at the same place reports the element as both removed and added, so a reader has
  // to apply the removals first to end up with it affected.
  EXPECT_EQ(board_.takeRemovedElements(), std::vector<RoadElementId>{road});
  added = board_.takeAddedElements();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].id, 2);
  // Taking a list empties it, so a change is reported once.
  EXPECT_TRUE(board_.takeAddedElements().empty());
  EXPECT_TRUE(board_.takeRemovedElements().empty());

  // Lapsed messages leave with the next group, of any type.
  platform::CalendarTime later = tmctest::evening(1);
  later.hour = 23;
  clock_.clock().setLocalTime(later);
  // Moving the clock does not remove anything by itself; the board looks for lapsed messages when
  // a group arrives.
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
  // Of the three messages, 1 asks for no diversion and 2 has been replaced, which leaves 3.
  std::vector<TmcAddedElement> listed = board_.enableFeed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 3);
  EXPECT_TRUE(board_.takeAddedElements().empty()) << "enableFeed leaves the lists alone";
}

TEST_F(TmcMessageBoardTest, MessageTexts) {
  receive(0x800A, 0x0191, 0x0064);  // 401 with duration 2
  EXPECT_EQ(board_.messageText(1), u"A1: closed for the rest of the day");
  // An id that is not current gives an empty text rather than an error.
  EXPECT_EQ(board_.messageText(7), u"");
  // With the event's wording silenced, the location prefix "A1: " disappears too and only the
  // duration with its leading space remains. Message 1 is not replaced, as the extents differ.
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
  // A null source must be accepted and must not prevent a real one from being attached afterwards.
  board_.attachSource(nullptr);
  board_.attachSource(&source);
  ASSERT_NE(source.tmcListener(), nullptr);
  RdsGroup g = group(0xD123, 0x8008, 0x1001, 0x0064);
  // The board reaches the source by installing itself as its listener; the repeated group must not
  // produce a second record.
  source.tmcListener()->onGroup(&g);
  source.tmcListener()->onGroup(&g);
  EXPECT_EQ(ids(board_.currentMessages()), std::vector<int>{1});
}

// Multi-group messages whose groups come late, twice or not at all, with
// single groups between them; no location table.
class TmcMultiGroupBoardTest : public ::testing::Test {
 protected:
  // The folder holds no tables, so records here show location codes but no roads. A new board per
  // sequence keeps half-received messages from carrying over.
  static std::unique_ptr<rdstmc::TmcMessageBoard> freshBoard(rdstmc::ATmcMessageBoard::TranslatorCbk& translator,
                                                             const testsupport::TempDir& emptyFolder) {
    auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(emptyFolder.path() + "/")), nullptr, nullptr,
        translator));
    board->onGroup(group(0xD123, 0x3010, 0x0040, 0xCD46));
    return board;
  }
  // "text@location (duration text)" of every current record, sorted.
  static std::vector<std::string> records(rdstmc::TmcMessageBoard& board) {
    std::vector<std::string> out;
    for (const TmcMessageRecord& r : board.currentMessages()) {
      out.push_back(platform::utf16ToUtf8(r.text) + "@" + std::to_string(r.location.locationCode) + " (" +
                    platform::utf16ToUtf8(r.durationText) + ")");
    }
    // Sorted so that expectations do not depend on which message was completed first.
    std::sort(out.begin(), out.end());
    return out;
  }

  testsupport::ScopedManualClock clock_{tmctest::evening()};
  testsupport::TempDir emptyFolder_;
  tmctest::Translator translator_;
  // 1601 at 100 over three groups, with the fields (5, 11), (3, 16) and
  // (9, 101); 401 at 200 in a single group.
  const RdsGroup first_ = group(0xD123, 0x8004, 0x8641, 0x0064);
  const RdsGroup second_ = group(0xD123, 0x8004, 0x550B, 0x3848);
  const RdsGroup third_ = group(0xD123, 0x8004, 0x0650, 0x0000);
  // 0x00C8 is location 200, and the duration 1 in the low bits of 0x8009 reads "for the next few
  // hours".
  const RdsGroup single_ = group(0xD123, 0x8009, 0x0191, 0x00C8);
  const std::string closed_ = "closed@200 (for the next few hours)";
  // The field (3, 16) reads as 80km/h, 16 times 5, and (9, 101) as the event appended last. The
  // duration text is empty, hence "()".
  const std::string delays_ = "delays (max. 1 hour); Speed limit advice: 80km/h; stationary traffic@100 ()";
};

// Tries each distinct order of two copies of the three groups, with two single groups inserted at
// all pairs of positions: 90 orders times 28 pairs, 2520 sequences. The single-group message must
// come through in each of them.
TEST_F(TmcMultiGroupBoardTest, OnlyGroupsInSequenceCompleteAMessage) {
  // Has to start sorted, since next_permutation stops after the last order in lexical sequence and
  // would skip the ones before its start.
  std::string order = "FFSSTT";
  int orders = 0;
  do {
    ++orders;
    for (size_t x1 = 0; x1 < 8; ++x1) {
      // x2 is a position in the string that already contains the first X, so it can be 7, the very
      // end.
      for (size_t x2 = x1 + 1; x2 < 8; ++x2) {
        std::string received = order;
        received.insert(x1, 1, 'X');
        received.insert(x2, 1, 'X');
        auto board = freshBoard(translator_, emptyFolder_);
        for (char c : received) {
          board->onGroup(c == 'F' ? first_ : c == 'S' ? second_ : c == 'T' ? third_ : single_);
        }
        // The last copies decide. FSFSTT is complete, as F at 2, S at 3 and T at 5 are in order;
        // FSTTSF is not, because its last F comes after the last S.
        bool inOrder = received.rfind('F') < received.rfind('S') && received.rfind('S') < received.rfind('T');
        std::vector<std::string> want = inOrder ? std::vector<std::string>{closed_, delays_}
                                                : std::vector<std::string>{closed_};
        ASSERT_EQ(records(*board), want) << received;
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
  // 6! / (2! * 2! * 2!) = 90 confirms that no order was skipped.
  EXPECT_EQ(orders, 90);
}

// After the message was received whole, a later repeat arrives without its second group. The
// incomplete repeat must neither remove the record nor replace it.
TEST_F(TmcMultiGroupBoardTest, ABrokenRepeatLeavesTheWholeMessage) {
  auto board = freshBoard(translator_, emptyFolder_);
  for (const RdsGroup& g : {first_, second_, third_, first_, second_, third_}) board->onGroup(g);
  ASSERT_EQ(board->currentMessages().size(), 1u);
  const int id = board->currentMessages()[0].id;
  clock_.clock().setLocalTime(tmctest::evening(61));
  for (const RdsGroup& g : {first_, first_, third_, third_}) board->onGroup(g);
  EXPECT_EQ(records(*board), std::vector<std::string>{delays_});
  // The same id shows that the original record was kept, not built again with equal text.
  EXPECT_EQ(board->currentMessages()[0].id, id);
}

// Two messages are cut short: the first, index 4, never gets its last group, and the other, index
// 5, lacks its second. Their last groups carry the same data and differ only in that index, so
// otherLast must not complete the first message.
TEST_F(TmcMultiGroupBoardTest, AMessageWhoseSecondGroupIsLostGivesNoRecord) {
  auto board = freshBoard(translator_, emptyFolder_);
  const RdsGroup otherFirst = group(0xD123, 0x8005, 0x8641, 0x012C);
  const RdsGroup otherLast = group(0xD123, 0x8005, 0x0650, 0x0000);
  for (const RdsGroup& g : {first_, first_, second_, second_, otherFirst, otherFirst, otherLast, otherLast}) {
    board->onGroup(g);
  }
  EXPECT_TRUE(board->currentMessages().empty());
}

}  // namespace
