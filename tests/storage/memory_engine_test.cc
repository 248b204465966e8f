// The in-memory driver, relations and cursors, through the engine interfaces
// as the query engine uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/storage_engine.h"
#include "query_core/tie_error.h"
#include "storage/driver_mem1.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using storagetest::expectTieError;

using tie_engine::AccessFlags;
using tie_engine::AtomList;
using tie_engine::AttrNameList;
using tie_engine::curInfo;
using tie_engine::cursor;
using tie_engine::PredicateList;
using tie_engine::relation;

constexpr int kEqualInt = 13;

// column == constant, the column named without a relation.
std::unique_ptr<tie::node> equals(const std::string& column, std::int32_t value) {
  return std::make_unique<tie::cmpNode>(kEqualInt, tie::argNode(attrName(column)),
                                        tie::constNode(tie::atom(value, tie::_uchar)));
}

struct Row {
  std::int32_t unid;
  std::u16string name;
};

class MemoryEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database.registerDriver(driver);
    towns = driver.createRelation("towns", {tie::attrInfo("UNID", tie::_uchar), tie::attrInfo("NAME", tie::_wstring)},
                                  nullptr);
  }

  // A descriptor of `rel` under `name` with the given lists.
  curInfo* describe(relation* rel, const PredicateList& predicates, const AttrNameList& projection,
                    const AttrNameList& assignments = {}, const std::string& name = "towns") {
    std::vector<curInfo*> list;
    rel->createCursorInfo(list, name, AccessFlags{true, false, false, false}, predicates, projection, assignments);
    EXPECT_EQ(list.size(), 1u);
    return list.at(0);
  }

  // A cursor projecting UNID and NAME into unid and name, assigning from
  // unidIn and nameIn.
  std::unique_ptr<cursor> open(const PredicateList& predicates = {}) {
    AttrNameList both = {attrName("towns", "UNID"), attrName("towns", "NAME")};
    curInfo* info = describe(towns, predicates, both, both);
    return towns->createCursor(*info, AtomList{&unid, &name}, AtomList{&unidIn, &nameIn});
  }

  void append(cursor& c, std::int32_t id, const std::u16string& text) {
    unidIn.setTyped(id, tie::_uchar);
    nameIn.setWstring(text);
    c.appendRecord();
  }

  // Every row the cursor visits from firstRecord on.
  std::vector<Row> read(cursor& c, const PredicateList& predicates = {}) {
    std::vector<Row> rows;
    for (c.firstRecord(predicates); c.isValid(); c.nextRecord()) {
      c.fetchColumns();
      rows.push_back({unid.lo, name.wstr});
      EXPECT_EQ(c.recordNumber(), 0u);
    }
    return rows;
  }

  std::vector<Row> fill(int count) {
    std::unique_ptr<cursor> insert = open();
    std::mt19937 random(5);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
      Row row{static_cast<std::int32_t>(random() % 10), u"Town " + platform::utf8ToUtf16(std::to_string(i)) + u" ß"};
      append(*insert, row.unid, row.name);
      rows.push_back(row);
    }
    towns->releaseCursor(std::move(insert));
    return rows;
  }

  // The base goes first: it closes the driver's relations on its way out.
  tie_engine::driverMem1 driver;
  tie::base database;
  relation* towns = nullptr;
  tie::atom unid, name, unidIn, nameIn;
};

bool operator==(const Row& a, const Row& b) { return a.unid == b.unid && a.name == b.name; }

TEST_F(MemoryEngineTest, ReadsWithPredicatesInInsertionOrder) {
  std::vector<Row> rows = fill(1000);
  EXPECT_EQ(driver.getRelation("uk/towns"), towns);
  EXPECT_EQ(driver.getRelation("a/b/towns"), towns);

  // Python picks the rows of UNID 5 from the same rows, in order.
  std::string input;
  for (const Row& r : rows) input += std::to_string(r.unid) + "\t" + platform::utf16ToUtf8(r.name) + "\n";
  std::string oracle = testsupport::runPython(
      "import sys\n"
      "for line in sys.stdin.buffer.read().decode('utf-8').splitlines():\n"
      "    unid, name = line.split('\\t')\n"
      "    if int(unid) == 5: sys.stdout.buffer.write((name + '\\n').encode('utf-8'))\n",
      input);
  std::vector<std::u16string> expected;
  std::istringstream lines(oracle);
  for (std::string line; std::getline(lines, line);) expected.push_back(platform::utf8ToUtf16(line));

  std::unique_ptr<cursor> c = open();
  EXPECT_FALSE(c->isValid());
  std::unique_ptr<tie::node> five = equals("UNID", 5);
  std::vector<std::u16string> names;
  for (const Row& r : read(*c, {five.get()})) {
    EXPECT_EQ(r.unid, 5);
    names.push_back(r.name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(read(*c), rows);  // a new firstRecord without predicates reads every row
  towns->releaseCursor(std::move(c));
}

TEST_F(MemoryEngineTest, DescriptorsGrantEverythingAndTakeParameters) {
  std::vector<Row> rows = fill(1000);
  curInfo* info = describe(towns, {}, {});
  EXPECT_EQ(info->kind(), 234234);
  EXPECT_TRUE(info->access.read && info->access.update && info->access.insert && info->access.remove);
  EXPECT_EQ(info->plannerWords, (std::array<std::int32_t, 8>{1000, 0, 0, 0, 0, 0, 0, 112}));
  EXPECT_EQ(info->relationName(), "towns");
  towns->releaseCursorInfo(info);

  // UNID == a parameter p, given 5 through the descriptor.
  tie::cmpNode byParameter(kEqualInt, tie::argNode(attrName("UNID")), tie::argNode(attrName("p")));
  AttrNameList projection = {attrName("towns", "UNID"), attrName("towns", "NAME")};
  info = describe(towns, {&byParameter}, projection);
  EXPECT_EQ(info->projectionCount(), 2u);
  EXPECT_EQ(info->assignedCount(), 0u);
  EXPECT_TRUE(info->assignArgument(attrName("p"), tie::atom(5, tie::_uchar)));
  EXPECT_FALSE(info->assignArgument(attrName("q"), tie::atom(5, tie::_uchar)));
  std::unique_ptr<cursor> c = towns->createCursor(*info, {&unid, &name}, {});
  std::size_t fives = 0;
  for (const Row& r : read(*c)) {
    EXPECT_EQ(r.unid, 5);
    ++fives;
  }
  EXPECT_EQ(fives, static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.unid == 5; })));
  towns->releaseCursor(std::move(c));
}

TEST_F(MemoryEngineTest, RefusalsAndProjectionPairs) {
  expectTieError([&] { driver.createRelation("towns", {}, nullptr); },
                 "driverMem1::createRelation relation towns already exists.");
  curInfo* missing = describe(towns, {}, {attrName("towns", "X")});
  expectTieError([&] { towns->createCursor(*missing, {&unid}, {}); },
                 "relationMem1::attrIdx cannot find attribute name 'X' (relation 'towns')");
  expectTieError([&] { towns->createCursor(*missing, {}, {}); },
                 "relationMem1::createCursor 0 values for 1 attributes (relation 'towns')");

  fill(3);
  // The pair of another relation (a join partner) binds nothing.
  curInfo* join = describe(towns, {}, {attrName("streets", "UNID"), attrName("towns", "NAME")});
  tie::atom untouched(77, tie::_int);
  std::unique_ptr<cursor> c = towns->createCursor(*join, {&untouched, &name}, {});
  c->firstRecord({});
  c->fetchColumns();
  EXPECT_EQ(untouched.lo, 77);
  EXPECT_EQ(name.wstr, u"Town 0 ß");
  towns->releaseCursor(std::move(c));

  // Without a base to bind to, a scan cannot start.
  tie_engine::driverMem1 loose;
  relation* r = loose.createRelation("r", {tie::attrInfo("A", tie::_int)}, nullptr);
  curInfo* info = describe(r, {}, {}, {}, "r");
  std::unique_ptr<cursor> unbound = r->createCursor(*info, {}, {});
  expectTieError([&] { unbound->firstRecord({}); }, "cursorMem1::firstRecord relation 'r' has no base to bind to");
}

TEST_F(MemoryEngineTest, ChangesRowsInPlace) {
  fill(6);  // UNIDs from the fixed seed
  std::unique_ptr<cursor> all = open();

  // setRecord changes the current row and stays on it.
  all->firstRecord({});
  all->nextRecord();
  append(*all, 0, u"unused");  // appendRecord does not move the cursor
  unidIn.setTyped(99, tie::_uchar);
  nameIn.setWstring(u"Renamed");
  all->setRecord();
  all->fetchColumns();
  EXPECT_EQ(name.wstr, u"Renamed");
  std::vector<Row> after = read(*all);
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[1], (Row{99, u"Renamed"}));
  EXPECT_EQ(after[6], (Row{0, u"unused"}));

  // deleteRecord leaves the cursor on the next satisfying row, then the end.
  std::unique_ptr<tie::node> zero = equals("UNID", 0);
  std::unique_ptr<cursor> zeros = open();
  zeros->firstRecord({zero.get()});
  std::size_t count = 0;
  while (zeros->isValid()) {
    zeros->fetchColumns();
    EXPECT_EQ(unid.lo, 0);
    zeros->deleteRecord();
    ++count;
  }
  EXPECT_GE(count, 1u);
  for (const Row& r : read(*all)) EXPECT_NE(r.unid, 0);
  EXPECT_EQ(read(*all).size(), 7u - count);
}

TEST_F(MemoryEngineTest, CursorsShareTheRows) {
  std::unique_ptr<cursor> first = open();
  std::unique_ptr<cursor> second = open();
  append(*first, 1, u"one");
  append(*first, 2, u"two");
  append(*first, 3, u"three");

  // A cursor at the end stays there when it appends; a new scan finds the row.
  first->firstRecord({});
  while (first->isValid()) first->nextRecord();
  append(*first, 4, u"four");
  EXPECT_FALSE(first->isValid());
  std::unique_ptr<tie::node> four = equals("UNID", 4);
  first->firstRecord({four.get()});
  ASSERT_TRUE(first->isValid());
  first->fetchColumns();
  EXPECT_EQ(name.wstr, u"four");

  // second stands on "two" while first deletes the others and appends.
  second->firstRecord({});
  second->nextRecord();
  first->firstRecord({});
  first->deleteRecord();  // one
  first->nextRecord();    // over two
  first->deleteRecord();  // three
  append(*first, 5, u"five");
  ASSERT_TRUE(second->isValid());
  second->fetchColumns();
  EXPECT_EQ(name.wstr, u"two");
  std::vector<std::u16string> seen;
  for (; second->isValid(); second->nextRecord()) {
    second->fetchColumns();
    seen.push_back(name.wstr);
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"two", u"four", u"five"}));

  // At the end, the row operations do nothing.
  nameIn.setWstring(u"ignored");
  name.setWstring(u"kept");
  second->fetchColumns();
  second->setRecord();
  second->deleteRecord();
  second->nextRecord();
  EXPECT_EQ(name.wstr, u"kept");
  EXPECT_EQ(read(*second).size(), 3u);
  // Before any firstRecord too.
  std::unique_ptr<cursor> fresh = open();
  fresh->nextRecord();
  fresh->deleteRecord();
  EXPECT_FALSE(fresh->isValid());
  EXPECT_EQ(read(*second).size(), 3u);
}

TEST_F(MemoryEngineTest, DriverFindsDropsAndCloses) {
  driver.createRelation("a/b", {tie::attrInfo("A", tie::_int)}, nullptr);
  EXPECT_EQ(driver.getRelation("a/b"), nullptr);
  EXPECT_EQ(driver.getRelation("b"), nullptr);
  EXPECT_EQ(driver.getRelation(""), nullptr);
  EXPECT_EQ(driver.getRelation("///"), nullptr);
  EXPECT_EQ(driver.getRelation("nothing"), nullptr);
  driver.dropRelation("nothing");

  fill(10);
  driver.dropRelation("towns");
  EXPECT_EQ(driver.getRelation("towns"), nullptr);
  towns = driver.createRelation("towns", {tie::attrInfo("UNID", tie::_uchar), tie::attrInfo("NAME", tie::_wstring)},
                                nullptr);
  std::unique_ptr<cursor> c = open();
  EXPECT_TRUE(read(*c).empty());
  towns->releaseCursor(std::move(c));

  EXPECT_EQ(driver.kindName(), "mem1");
  EXPECT_FALSE(towns->hasIndex("x"));
  EXPECT_EQ(towns->infoText(), "");
  driver.closeAll();
  EXPECT_EQ(driver.getRelation("towns"), nullptr);
  EXPECT_EQ(driver.getRelation("a/b"), nullptr);
}

// A descriptor handed to the wrong relation is deleted once, by its own: both
// relations go on serving cursors, and the other one drops cleanly (the
// sanitizer build reports a second deletion).
TEST_F(MemoryEngineTest, ReleasesAnotherRelationsDescriptor) {
  const std::vector<Row> rows = fill(3);
  relation* other = driver.createRelation("other", {tie::attrInfo("A", tie::_int)}, nullptr);
  curInfo* info = describe(other, {}, {}, {}, "other");
  towns->releaseCursorInfo(info);

  tie::atom a;
  curInfo* again = describe(other, {}, {attrName("other", "A")}, {}, "other");
  std::unique_ptr<cursor> otherCursor = other->createCursor(*again, AtomList{&a}, AtomList{});
  otherCursor->firstRecord({});
  EXPECT_FALSE(otherCursor->isValid());
  other->releaseCursor(std::move(otherCursor));
  other->releaseCursorInfo(again);
  std::unique_ptr<cursor> c = open();
  EXPECT_EQ(read(*c), rows);
  towns->releaseCursor(std::move(c));

  driver.dropRelation("other");
  EXPECT_EQ(driver.getRelation("other"), nullptr);
  EXPECT_EQ(driver.getRelation("towns"), towns);
}

}  // namespace
