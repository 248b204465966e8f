// Inserts through queries into new relation files, read back through a new
// file driver over the folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "storage/driver_mem1.h"
#include "storage/driver_ttr.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using querytest::errorOf;
using querytest::int32;
using querytest::item;
using querytest::insertRows;
using querytest::Row;

using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;
tie::attrInfo attribute(const std::string& name, int type) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  return a;
}

// GoogleTest builds a new fixture for each test, so each one has a TempDir of its own.
class RelationFileTest : public ::testing::Test {
 protected:
  std::u16string folder() const { return platform::utf8ToUtf16(dir_.path() + "/"); }

  // R's rows as (A, B) pairs, read through a new driver over the folder. The
  // driver knows the relation by its file name, "r.ttr".
  std::vector<std::pair<int, int>> readBack() {
    // Declared before the base so that it is destroyed after it; the tests below keep this order
    // too.
    tie_engine::driverTtr ttr(folder(), true, false);
    tie::base db;
    db.registerDriver(ttr);
    // The second name is the one used inside the query, which lets the items say R.A and R.B.
    query q(&db, scheme({relItem("r", "R")}, {item("R", "A"), item("R", "B")}, predItem(), tie::kJoinCross));
    std::vector<std::pair<int, int>> found;
    // A false exec leaves the list empty, so the caller's comparison fails without a row being
    // read.
    if (q.exec()) {
      while (q.fetch()) found.emplace_back(q.row()[0].lo, q.row()[1].lo);
    }
    q.reset(false, false);
    return found;
  }

  testsupport::TempDir dir_;
};

// The inner block ends the writing driver and base before readBack opens the folder, so the rows
// have to come from the file.
TEST_F(RelationFileTest, InsertedRowsReadBackAfterReset) {
  {
    tie_engine::driverTtr ttr(folder(), true, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", {attribute("A", tie::_int32), attribute("B", tie::_int32)}, u"");
    insertRows(db, {item("R", "A"), item("R", "B")},
               {{int32(1), int32(10)}, {int32(2), int32(20)}, {int32(3), int32(30)}});
  }
  EXPECT_EQ(readBack(), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
}

// No reset comes between the seek calls and the second exec. That exec has to finish r.ttr with
// all three rows and still be refused, since the rows are read back after the error.
TEST_F(RelationFileTest, SecondExecOfAnInsertCompletesTheFileAndIsRefused) {
  {
    tie_engine::driverTtr ttr(folder(), true, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", {attribute("A", tie::_int32), attribute("B", tie::_int32)}, u"");
    query q(&db, scheme(tie::kQueryInsert, {item("R", "A"), item("R", "B")}, predItem()));
    ASSERT_TRUE(q.exec());
    for (int i = 1; i <= 3; ++i) q.seek({int32(i), int32(10 * i)});
    EXPECT_EQ(errorOf([&] { q.exec(); }),
              "relationTtr2::createCursorInfo cannot insert into the table which was already initialised");
  }
  EXPECT_EQ(readBack(), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
}

// Three drivers work on one folder in turn: the first writes (1, 10), the second abandons an
// insert of two rows, and the third finishes an insert of (4, 40).
TEST_F(RelationFileTest, AnAbandonedInsertLeavesTheOldFile) {
  const auto columns = std::vector<tie::attrInfo>{attribute("A", tie::_int32), attribute("B", tie::_int32)};
  {
    tie_engine::driverTtr ttr(folder(), true, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", columns, u"");
    insertRows(db, {item("R", "A"), item("R", "B")}, {{int32(1), int32(10)}});
  }
  // Read once the first driver is gone; these are the bytes that the abandoned insert must leave
  // as they are.
  const std::string old = testsupport::readFile(dir_.file("r.ttr"));
  {
    tie_engine::driverTtr ttr(folder(), false, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", columns, u"");
    query q(&db, scheme(tie::kQueryInsert, {item("R", "A"), item("R", "B")}, predItem()));
    ASSERT_TRUE(q.exec());
    q.seek({int32(2), int32(20)});
    q.seek({int32(3), int32(30)});
    q.abandon();
    EXPECT_EQ(q.state(), query::_ready);
    // Neither the abandoned query's destruction nor the driver's goodbye
    // completes the new table.
    q = query();
    db.unregisterDriver(ttr);
  }
  EXPECT_EQ(testsupport::readFile(dir_.file("r.ttr")), old);
  // The -A option lists dot files as well, so a leftover working file would show up even under a
  // hidden name.
  testsupport::CommandResult listing = testsupport::runCommand("ls -A " + testsupport::shellQuote(dir_.path()));
  EXPECT_EQ(listing.output, "r.ttr\n");
  // A finished insert writes nothing more when it goes.
  {
    tie_engine::driverTtr ttr(folder(), false, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", columns, u"");
    query q(&db, scheme(tie::kQueryInsert, {item("R", "A"), item("R", "B")}, predItem()));
    ASSERT_TRUE(q.exec());
    q.seek({int32(4), int32(40)});
    q.reset(true, true);
    // Read while the driver is still registered: the reset alone must have completed the file, and
    // neither the end of the query nor unregistering the driver may change a byte of it.
    const std::string finished = testsupport::readFile(dir_.file("r.ttr"));
    q = query();
    db.unregisterDriver(ttr);
    EXPECT_EQ(testsupport::readFile(dir_.file("r.ttr")), finished);
  }
  // A finished insert replaces the table instead of adding to it: the (1, 10) from the first block
  // is gone.
  EXPECT_EQ(readBack(), (std::vector<std::pair<int, int>>{{4, 40}}));
}

TEST_F(RelationFileTest, CrossInsertCompletesTheFileAtReset) {
  {
    tie_engine::driverTtr ttr(folder(), true, false);
    tie_engine::driverMem1 mem1;
    tie::base db;
    db.registerDriver(ttr);
    db.registerDriver(mem1);
    db.createRelation("ttr", "R", {attribute("A", tie::_int32), attribute("B", tie::_int32)}, u"");
    db.createRelation("mem1", "S", {attribute("a", tie::_int32), attribute("b", tie::_int32)}, u"");
    insertRows(db, {item("S", "a"), item("S", "b")}, {{int32(1), int32(10)}, {int32(2), int32(20)}});
    scheme copy(tie::kQueryInsert, {item("R", "A"), item("R", "B")}, predItem());
    // R takes the rows and S supplies them. The projections name S's columns in the same order as
    // the values R.A and R.B.
    copy.setRelations({relItem("R"), relItem("S")});
    copy.setProjections({item("S", "a"), item("S", "b")});
    query q(&db, copy);
    ASSERT_TRUE(q.exec());
    // After exec the query already stands on the first source row, so that row is inserted before
    // fetch is called. A while (q.fetch()) loop as in readBack would lose (1, 10).
    do {
      q.seek({q.row()[0], q.row()[1]});
    } while (q.fetch());
    q.reset(true, true);
  }
  EXPECT_EQ(readBack(), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
}

TEST_F(RelationFileTest, DeveloperToolReadsThroughThePlanner) {
  {
    tie_engine::driverTtr ttr(folder(), true, false);
    tie::base db;
    db.registerDriver(ttr);
    db.createRelation("ttr", "R", {attribute("A", tie::_int32), attribute("B", tie::_int32)}, u"");
    // The value 10 comes twice in B, so the B=10 run below has to pass over the second row and
    // still find the third.
    insertRows(db, {item("R", "A"), item("R", "B")},
               {{int32(1), int32(10)}, {int32(2), int32(20)}, {int32(3), int32(10)}});
  }
  const std::string tool = std::string(AMBREL_DEV_TOOL) + " query " + testsupport::shellQuote(dir_.path());
  testsupport::CommandResult all = testsupport::runCommand(tool + " r A B");
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.output, "1\t10\n2\t20\n3\t10\n");
  // The word B=10 works as an output column and as a condition, so the lines still have two
  // fields.
  testsupport::CommandResult some = testsupport::runCommand(tool + " r A B=10");
  EXPECT_EQ(some.output, "1\t10\n3\t10\n");
}

}  // namespace
