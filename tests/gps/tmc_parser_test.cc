/*
 * Feeds hand-built RDS groups to the TMC parser and checks the messages, table ids and log lines
 * that come out. A system group has to name the location table first; a message group then counts
 * at its second reception, and longer messages are put together from groups that share a
 * continuity index. The log goes to a temporary file that the tests search. The manual clock
 * stands still unless a test moves it, so a group already fed twice is spent and later messages in
 * the same test need different bits.
 */
#include "gps/TmcParser.h"

#include <string>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tmc_support.h"

namespace {

using tmctest::Fields;
using tmctest::feed;
using tmctest::feedTwice;
using tmctest::group;

// Block B 0x3010 is a type 3A group that announces 8A in its low five bits. The table id joins the
// top digit of A to bits 6 to 11 of C: 0xD123 gives D and 0x0040 gives 1, hence D01.
const RdsGroup kSystemD01 = group(0xD123, 0x3010, 0x0040, 0xCD46);
// Block B 0x800A is an 8A group with the single-group bit 0x8 set and duration 2 in the low three
// bits. C 0x1191 splits into diversion 0, direction 0, extent 2 and event 0x191, or 401; D 0x3039
// is location 12345.
const RdsGroup kClosed = group(0xD123, 0x800A, 0x1191, 0x3039);

class TmcParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))));
    parser_.setDiagnostics(true);
  }
  // Takes the shared logger off the file before dir_ is destroyed, as members go only after
  // TearDown.
  void TearDown() override { Logger::instance().useStandardError(); }
  std::string log() const { return testsupport::readFile(dir_.file("log.txt")); }

  testsupport::TempDir dir_;
  testsupport::ScopedManualClock clock_{tmctest::evening()};
  rdstmc::TmcParser parser_;
};

TEST_F(TmcParserTest, SystemGroupsNameTheLocationTable) {
  struct Case {
    RdsGroup group;
    const char* id;
  };
  const Case cases[] = {
      {kSystemD01, "D01"},
      {group(0xD123, 0x3010, 0x0040, 0x0D45), "D01"},
      {group(0x0123, 0x3010, 0x0FC0, 0xCD46), "063"},
      {group(0xD123, 0x3010, 0x4040, 0xCD46), "???"},  // variant 1
      {group(0xD123, 0x3011, 0x0040, 0xCD46), "???"},  // announces another group type
      {group(0xD123, 0x3010, 0x0040, 0x4B02), "???"},  // another application
  };
  for (const Case& c : cases) {
    rdstmc::TmcParser parser;
    parser.onGroup(c.group);
    EXPECT_EQ(parser.locationTableId(), c.id) << std::hex << c.group.a << " " << c.group.b << " " << c.group.c;
    EXPECT_FALSE(parser.hasMessage());
  }
}

TEST_F(TmcParserTest, NothingIsDecodedBeforeTheTableIsKnown) {
  // Both receptions are counted although no table is known, so the one after the system group is
  // the third and yields nothing.
  EXPECT_FALSE(feedTwice(parser_, kClosed));
  parser_.onGroup(kSystemD01);
  EXPECT_FALSE(feed(parser_, kClosed)) << "a third reception";

  rdstmc::TmcParser parser;
  parser.onGroup(kClosed);
  parser.onGroup(kSystemD01);
  std::optional<TmcDecodedMessage> message = feed(parser, kClosed);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->locationTableId, "D01");
}

TEST_F(TmcParserTest, MessageGroupsCountOnlyAtTheirSecondReceptionWithinAMinute) {
  parser_.onGroup(kSystemD01);
  EXPECT_FALSE(feed(parser_, kClosed));
  std::optional<TmcDecodedMessage> message = feed(parser_, kClosed);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->locationTableId, "D01");
  EXPECT_EQ(message->duration, 2);
  EXPECT_EQ(message->diversion, 0);
  EXPECT_EQ(message->direction, 0);
  EXPECT_EQ(message->extent, 2);
  EXPECT_EQ(message->event, 401);
  EXPECT_EQ(message->location, 12345);
  EXPECT_TRUE(message->optionalFields.empty());
  EXPECT_FALSE(parser_.hasMessage()) << "taken";

  // Receptions at 59 and 60 seconds do not prolong the entry: it still runs out 60 seconds after
  // the start, so at 61 the count begins anew.
  clock_.clock().setLocalTime(tmctest::evening(59));
  EXPECT_FALSE(feed(parser_, kClosed));
  clock_.clock().setLocalTime(tmctest::evening(60));
  EXPECT_FALSE(feed(parser_, kClosed)) << "equal to the expiry is not expired";
  EXPECT_EQ(log().find("garbage collection"), std::string::npos);

  clock_.clock().setLocalTime(tmctest::evening(61));
  EXPECT_FALSE(feed(parser_, kClosed)) << "a first reception again";
  EXPECT_NE(log().find("garbage collection _repetition.size=0 _fifo.size=0"), std::string::npos);
  EXPECT_TRUE(feed(parser_, kClosed));
}

TEST_F(TmcParserTest, TuningGroupsAreDroppedUnlogged) {
  parser_.onGroup(kSystemD01);
  EXPECT_FALSE(feedTwice(parser_, group(0xD123, 0x801A, 0x1191, 0x3039)));
  EXPECT_EQ(log().find("B=0000801A"), std::string::npos);
}

TEST_F(TmcParserTest, AMessageNotTakenBeforeTheNextGroupIsLost) {
  parser_.onGroup(kSystemD01);
  parser_.onGroup(kClosed);
  parser_.onGroup(kClosed);
  ASSERT_TRUE(parser_.hasMessage());
  parser_.onGroup(kSystemD01);
  EXPECT_FALSE(parser_.hasMessage());
}

TEST_F(TmcParserTest, DiagnosticsAreOffByDefault) {
  rdstmc::TmcParser parser;
  parser.onGroup(kSystemD01);
  feedTwice(parser, kClosed);
  EXPECT_EQ(log().find("unfiltered"), std::string::npos);
}

// Groups of broadcasts, decoded by hand from the bit layout.
TEST_F(TmcParserTest, BroadcastMessagesDecode) {
  struct Case {
    std::vector<RdsGroup> groups;  // the system group first
    const char* table;
    uint16_t event;
    uint16_t location;
    int direction;
    uint16_t extent;
    Fields fields;
  };
  // In the first case 0xC852 holds the first-group bit, direction 1, extent 1 and event 0x052, or
  // 82. The next group leaves 28 payload bits, 8F40000: label 8 takes eight bits, 0xF4 or 244, and
  // the zeros after it give no pair. The label sets the width of its value: 3 bits for label 1, 5
  // for 3 and 4, 11 for 9, none for 14.
  const Case cases[] = {
      {{group(0x9602, 0x3410, 0x0267, 0xCD46), group(0x9602, 0x8405, 0xC852, 0x2550),
        group(0x9602, 0x8405, 0x48F4, 0x0000)},
       "909", 82, 9552, 1, 1, {{8, 244}}},
      {{group(0x9602, 0x3410, 0x0267, 0xCD46), group(0x9602, 0x8406, 0xD2BD, 0x06DB),
        group(0x9602, 0x8406, 0x4384, 0x7E00)},
       "909", 701, 1755, 1, 2, {{3, 16}, {8, 252}}},
      // Two fill bits are left after the last value: no pair.
      {{group(0xA502, 0x3410, 0x0064, 0xCD46), group(0xA502, 0x8405, 0xC201, 0x7BEB),
        group(0xA502, 0x8405, 0x415D, 0x2C8C)},
       "A01", 513, 31723, 1, 0, {{1, 2}, {14, 0}, {9, 803}}},
      {{group(0xA201, 0x3010, 0x0064, 0xCD46), group(0xA201, 0x8003, 0xC641, 0x8097),
        group(0xA201, 0x8003, 0x441F, 0x4865)},
       "A01", 1601, 32919, 1, 0, {{4, 3}, {14, 0}, {9, 101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    rdstmc::TmcParser parser;
    parser.onGroup(c.groups[0]);
    std::optional<TmcDecodedMessage> message;
    for (size_t i = 1; i < c.groups.size(); ++i) {
      message = feedTwice(parser, c.groups[i]);
      if (i + 1 < c.groups.size()) {
        EXPECT_FALSE(message);
      }
    }
    ASSERT_TRUE(message);
    EXPECT_EQ(message->locationTableId, c.table);
    EXPECT_EQ(message->event, c.event);
    EXPECT_EQ(message->location, c.location);
    EXPECT_EQ(message->direction, c.direction);
    EXPECT_EQ(message->extent, c.extent);
    // A multi-group header has no bits for duration or diversion, so the parser reports 255 and 2
    // in their place.
    EXPECT_EQ(message->duration, 255);
    EXPECT_EQ(message->diversion, 2);
    EXPECT_EQ(message->optionalFields, c.fields);
  }
}

TEST_F(TmcParserTest, SubsequentGroupsAreTraced) {
  parser_.onGroup(group(0x9602, 0x3410, 0x0267, 0xCD46));
  feedTwice(parser_, group(0x9602, 0x8405, 0xC852, 0x2550));
  feedTwice(parser_, group(0x9602, 0x8405, 0x48F4, 0x0000));
  // After continuity index 5 come the 28 payload bits, the low 12 of C followed by the 16 of D.
  EXPECT_NE(log().find("B=00008405 C=000048F4 D=00000000  5 : 8F40000 : 1000 1111 0100 0000 0000 0000 0000 \n"),
            std::string::npos)
      << log();
  for (const char* line : {"unfiltered", "MULTI FIRST", "MULTI SUBSEQ"}) {
    EXPECT_NE(log().find(line), std::string::npos) << line;
  }
}

class TmcAssemblyTest : public TmcParserTest {
 protected:
  void SetUp() override {
    TmcParserTest::SetUp();
    parser_.onGroup(kSystemD01);
  }
  // Sends each group twice, as reception requires, and returns what the last one gave. A message
  // that appears earlier fails the test.
  std::optional<TmcDecodedMessage> feedAll(const std::vector<RdsGroup>& groups) {
    std::optional<TmcDecodedMessage> last;
    for (const RdsGroup& g : groups) {
      EXPECT_FALSE(last) << "completed before its last group";
      last = feedTwice(parser_, g);
    }
    return last;
  }

  // Block C of first_ holds extent 1 and event 0x641, or 1601. second_ has the second-group bit
  // 0x4000 and sequence indicator 1 in bits 12 and 13; last_ has 0 there, which ends the message.
  // The payload of second_ closes with label 8, and last_ opens with its value 0xF4, or 244.
  const RdsGroup first_ = group(0xD123, 0x8003, 0x8E41, 0x1234);
  const RdsGroup second_ = group(0xD123, 0x8003, 0x541C, 0x8658);
  const RdsGroup last_ = group(0xD123, 0x8003, 0x0F43, 0x8780);
};

TEST_F(TmcAssemblyTest, ThreeGroupsGiveTheFieldsOfBothChunks) {
  // Label 8's value spans both chunks; label 15 ends the list.
  std::optional<TmcDecodedMessage> message = feedAll({first_, second_, last_});
  ASSERT_TRUE(message);
  EXPECT_EQ(message->event, 1601);
  EXPECT_EQ(message->location, 4660);
  EXPECT_EQ(message->extent, 1);
  EXPECT_EQ(message->optionalFields, (Fields{{4, 3}, {9, 101}, {8, 244}, {3, 16}}));
}

TEST_F(TmcAssemblyTest, AGroupOfAnotherContinuityIndexChangesNothing) {
  // The stray group repeats the blocks of last_ under index 2 instead of 3, so accepting it would
  // complete the message one group early.
  std::optional<TmcDecodedMessage> message =
      feedAll({first_, second_, group(0xD123, 0x8002, 0x0F43, 0x8780), last_});
  ASSERT_TRUE(message);
  EXPECT_EQ(message->optionalFields, (Fields{{4, 3}, {9, 101}, {8, 244}, {3, 16}}));
}

TEST_F(TmcAssemblyTest, ALostOrLateGroupDropsTheMessageWhole) {
  EXPECT_FALSE(feedAll({first_, last_})) << "second group lost";
  EXPECT_FALSE(feedTwice(parser_, second_)) << "the broken message stays broken";

  // A message left after its second group: the next message's first group
  // expects its own second group, whatever sequence indicator came last.
  EXPECT_FALSE(feedAll({group(0xD123, 0x8003, 0x8E41, 0x4321), group(0xD123, 0x8003, 0x541C, 0x1111),
                        group(0xD123, 0x8003, 0x8E41, 0x5555), group(0xD123, 0x8003, 0x0E43, 0x8780)}));
}

TEST_F(TmcAssemblyTest, ASingleGroupLeavesTheAssemblyAlone) {
  // Each group is received once before any is repeated, so the second receptions arrive with a
  // single-group message among them.
  parser_.onGroup(first_);
  parser_.onGroup(second_);
  parser_.onGroup(last_);
  EXPECT_EQ(feed(parser_, first_), std::nullopt);
  std::optional<TmcDecodedMessage> single = feedTwice(parser_, group(0xD123, 0x8009, 0x0191, 0x00C8));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->event, 401);
  EXPECT_EQ(feed(parser_, second_), std::nullopt);
  std::optional<TmcDecodedMessage> message = feed(parser_, last_);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->event, 1601);
  EXPECT_EQ(message->location, 4660);
  EXPECT_EQ(message->optionalFields, (Fields{{4, 3}, {9, 101}, {8, 244}, {3, 16}}));
}

TEST_F(TmcAssemblyTest, AtMostFourChunksMakeAMessage) {
  // The second group counts three more to come: four chunks in all.
  std::optional<TmcDecodedMessage> four =
      feedAll({first_, group(0xD123, 0x8003, 0x7000, 1), group(0xD123, 0x8003, 0x2000, 2),
               group(0xD123, 0x8003, 0x1000, 3), group(0xD123, 0x8003, 0x0000, 4)});
  EXPECT_TRUE(four);
  // A repeated second group is out of sequence, so no fifth chunk is taken.
  auto secondGroup = [](uint16_t d) { return group(0xD123, 0x8003, 0x5000, d); };
  // The changed location keeps this header from counting as a repeat of first_, just as the
  // numbers 5 to 10 in block D keep the later groups apart.
  const RdsGroup otherFirst = group(0xD123, 0x8003, 0x8E41, 0x4321);
  EXPECT_FALSE(feedAll({otherFirst, secondGroup(5), secondGroup(6), secondGroup(7), secondGroup(8), secondGroup(9),
                        group(0xD123, 0x8003, 0x0000, 10)}));
}

}  // namespace
