/*
 * Looks up location codes in small tables generated on disk. The database derives the table folder
 * from a data path, a table is selected by id, and lookups then return road elements or a kind
 * that says why there are none. Logging goes to a file per test, so that a failed table load can
 * be examined in the log text.
 */
#include "gps/TmcLocationDb.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tmc_location_fixture.h"

namespace {

using Elements = std::vector<RoadElementId>;

class TmcLocationDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(logDir_.file("log.txt"))));
  }
  // Runs before the member logDir_ is destroyed, so the logger no longer uses a file in the folder
  // being removed.
  void TearDown() override { Logger::instance().useStandardError(); }
  std::string log() const { return testsupport::readFile(logDir_.file("log.txt")); }

  // The data path names a file in the tables' folder.
  std::u16string dataPath() const { return platform::utf8ToUtf16(tables_->file("atlas.xml")); }

  testsupport::TempDir logDir_;
  // Shared by the whole test program; tests may add tables with other ids but must leave D01
  // unchanged.
  const testsupport::TempDir* tables_ = &tmctest::sharedTableD01();
};

TEST_F(TmcLocationDbTest, LookupsWalkTheRowsUpToTheExtent) {
  rdstmc::TmcLocationDb db(dataPath());
  ASSERT_TRUE(db.selectTable("D01"));
  struct Case {
    uint16_t code;
    int direction;
    uint16_t extent;
    int kind;
    Elements elements;
    int startCount;
    uint8_t firstElementFlag;
  };
  // For code 100 in direction 0, extent 0 gives the first row, extent 1 reaches all three rows,
  // and extent 8 gives no more because the location ends there. In direction 1 the walk from code
  // 100 runs on into the row where code 200 starts. The ambiguous code 103 gets kind 1, just like
  // the absent code 200.
  const Case cases[] = {
      {100, 0, 0, 0, {{10, 1, 1}}, 1, 0},
      {100, 0, 1, 0, {{10, 1, 1}, {10, 1, 2}, {10, 1, 3}}, 1, 0},
      {100, 0, 8, 0, {{10, 1, 1}, {10, 1, 2}, {10, 1, 3}}, 1, 0},
      // The first row never ends the walk.
      {101, 0, 0, 0, {{10, 2, 1}, {10, 2, 2}}, 1, 1},
      // No row carries a road element.
      {102, 0, 0, 0, {{0xFFFF, 0, 0}}, 0, 0},
      {103, 0, 0, 1, {}, 0, 0},
      {200, 0, 0, 1, {}, 0, 0},
      {100, 1, 0, 0, {{10, 1, 9}, {10, 3, 1}}, 2, 0},
      {200, 1, 0, 0, {{10, 3, 1}}, 1, 0},
      {300, 1, 0, 1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.direction << " " << c.extent);
    TmcLocation location = db.lookup(c.code, c.direction, c.extent);
    EXPECT_EQ(location.kind, c.kind);
    EXPECT_EQ(location.roadElements, c.elements);
    EXPECT_EQ(location.startCount, c.startCount);
    EXPECT_EQ(location.firstElementFlag, c.firstElementFlag);
    EXPECT_EQ(location.locationTableId, "D01");
    EXPECT_EQ(location.locationCode, c.code);
    EXPECT_EQ(location.direction, c.direction);
    EXPECT_EQ(location.extent, c.extent);
  }
}

// The pairs test both ends of the two ranges: 0xF800 to 0xFBFF is kind 2 and 0xFC00 to 0xFFFC is
// kind 3. The last three codes have a kind each.
TEST_F(TmcLocationDbTest, ReservedCodesAreClassifiedWithoutTheTable) {
  rdstmc::TmcLocationDb db(dataPath());
  ASSERT_TRUE(db.selectTable("D01"));
  const std::pair<uint16_t, int> cases[] = {
      {0xF800, 2}, {0xFBFF, 2}, {0xFC00, 3}, {0xFFFC, 3}, {0xFFFD, 4}, {0xFFFE, 5}, {0xFFFF, 6}};
  for (auto [code, kind] : cases) {
    for (int direction : {0, 1}) {
      TmcLocation location = db.lookup(code, direction, 0);
      EXPECT_EQ(location.kind, kind) << std::hex << code << " " << direction;
      EXPECT_TRUE(location.roadElements.empty());
    }
  }
}

TEST_F(TmcLocationDbTest, AMissingTableAnswersNoTable) {
  rdstmc::TmcLocationDb db(dataPath());
  EXPECT_EQ(db.lookup(100, 0, 0).kind, 7) << "nothing selected";
  EXPECT_FALSE(db.selectTable("X99"));
  // 0xFFFD would be kind 4 with a table open; here the missing table takes precedence.
  for (uint16_t code : {100, 0xFFFD}) EXPECT_EQ(db.lookup(code, 0, 0).kind, 7);
  EXPECT_EQ(db.lookup(100, 0, 0).locationTableId, "X99");
  // True means that the id is unchanged, not that a table is open: the next lookup still answers
  // kind 7.
  EXPECT_TRUE(db.selectTable("X99")) << "the current id again";
  EXPECT_EQ(db.lookup(100, 0, 0).kind, 7);
}

TEST_F(TmcLocationDbTest, ATableWithMissingFilesIsClosedWhole) {
  tmctest::writeLocationTable(*tables_, R"({"id": "D02", "files": ["p1"], "p": {"index": {"100": [0]}}})");
  rdstmc::TmcLocationDb db(dataPath());
  // Opened first, so that any part of D01 surviving the failed switch would answer the lookups
  // below.
  ASSERT_TRUE(db.selectTable("D01"));
  EXPECT_FALSE(db.selectTable("D02"));
  std::string text = log();
  size_t caught = 0;
  // Counts the logged exceptions; the failed load must report exactly one.
  for (size_t at = text.find("caught: "); at != std::string::npos; at = text.find("caught: ", at + 1)) ++caught;
  EXPECT_EQ(caught, 1u) << text;
  EXPECT_NE(text.find("TmcLocationDb.cc"), std::string::npos) << text;
  EXPECT_EQ(db.lookup(100, 0, 0).kind, 7) << "no mix of two tables";
  EXPECT_EQ(db.lookup(100, 1, 0).kind, 7);
  ASSERT_TRUE(db.selectTable("D01"));
  EXPECT_EQ(db.lookup(100, 0, 0).roadElements, (Elements{{10, 1, 1}}));
}

// The last part of a path without a trailing separator is treated as a file name, so the search
// moves to the parent folder, where D01 does not exist.
TEST_F(TmcLocationDbTest, AFolderPathWithoutSeparatorMeansItsParent) {
  rdstmc::TmcLocationDb inside(platform::utf8ToUtf16(tables_->path() + "/"));
  EXPECT_TRUE(inside.selectTable("D01"));
  rdstmc::TmcLocationDb parent(platform::utf8ToUtf16(tables_->path()));
  EXPECT_FALSE(parent.selectTable("D01"));
}

}  // namespace
