// The single-relation executors over a recording relation: the order of
// cursor calls, the refusals with their exact texts, the count limits, and
// the owner tags of the cursors they create.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "recording_relation.h"
#include "support/error_text.h"

namespace {

using querytest::errorOf;

using querytest::RecordingRelation;
using tie_engine::Row;

// Builds one row of int32 values. The executors check how many values they get, so a test picks
// the length on purpose: ints({1}) given to an executor with two inputs must be refused.
Row ints(std::initializer_list<int> values) {
  Row row;
  for (int v : values) row.emplace_back(v, tie::_int32);
  return row;
}

// Each test gets a new fixture, so the rows, the journal and the tags of the relation start out
// empty. The executors are locals of the test body and are gone before relation_ is, so they can
// still hand their cursors back.
class ExecutorTest : public ::testing::Test {
 protected:
  // A descriptor with `outputs` output and `inputs` input attributes.
  tie_engine::curInfo& descriptor(size_t outputs, size_t inputs) {
    // The vector holds only pointers and dies with this call. The reference stays usable because
    // the descriptor itself lives outside the vector.
    std::vector<tie_engine::curInfo*> list;
    // All attributes carry the same name, because here only their number and position count: with
    // descriptor(2, 0), output()[0] is the first column of a row and output()[1] the second.
    relation_.createCursorInfo(list, "T", {}, {}, tie_engine::AttrNameList(outputs, attrName("T", "c")),
                               tie_engine::AttrNameList(inputs, attrName("T", "c")));
    return *list.back();
  }

  // Reads the rows directly and leaves no entry in the journal, so a test may call it before it
  // compares the calls.
  std::vector<int> column(size_t c) const {
    std::vector<int> values;
    for (const auto& r : relation_.rows) values.push_back(r.at(c));
    return values;
  }

  RecordingRelation relation_{"T", {}};
};

// Each text names the method that refused. close() has no expectation around it: an exception from
// it would fail the test.
TEST_F(ExecutorTest, ExecNullRefusesEverythingButClose) {
  tie_engine::execNull e;
  EXPECT_EQ(errorOf([&] { e.exec(); }), "execNull::exec cannot call exec before query initialisation");
  EXPECT_EQ(errorOf([&] { e.next(); }), "execNull::next cannot call fetch before query initialisation");
  EXPECT_EQ(errorOf([&] { e.input({}); }), "execNull::input cannot call input before query initialisation");
  EXPECT_EQ(errorOf([&] { e.inputArray({}); }),
            "execNull::inputArray cannot call inputArray before query initialisation");
  EXPECT_EQ(errorOf([&] { e.output(); }), "execNull::output cannot call output before query initialisation");
  e.close();
}

// The journal below splits by call: exec gives "first valid", an output on a row "valid fetch", a
// next "next valid", the refused output a lone "valid", and close "last".
TEST_F(ExecutorTest, ReadOpensStepsAndDecodesOnEveryOutput) {
  relation_.rows = {{1, 10}, {2, 20}};
  {
    tie_engine::execReadSingle e(descriptor(2, 0));
    ASSERT_TRUE(e.exec());
    EXPECT_EQ(relation_.journalText(), "first valid");
    EXPECT_EQ(e.output()[1].lo, 10);
    relation_.rows[0][1] = 11;  // a second output decodes again
    EXPECT_EQ(e.output()[1].lo, 11);
    EXPECT_TRUE(e.next());
    EXPECT_EQ(e.output()[0].lo, 2);
    EXPECT_FALSE(e.next());
    EXPECT_EQ(errorOf([&] { e.output(); }),
              "execReadSingle::output cannot be called when no row is current");
    e.close();
    // close() finishes the cursor but keeps it. It goes back to the relation when the executor is
    // destroyed, which is why the count drops to 0 only after the block.
    EXPECT_EQ(relation_.cursorsAlive, 1);
  }
  EXPECT_EQ(relation_.cursorsAlive, 0);
  EXPECT_EQ(relation_.journalText(),
            "first valid valid fetch valid fetch next valid valid fetch next valid valid last");
  EXPECT_TRUE(relation_.released.empty());  // descriptors stay with their owner
}

// Before exec there is no cursor, and output() refuses with the same text as after the last row.
// The early close() leaves no "last" in the journal and does not bar the exec that follows.
TEST_F(ExecutorTest, ReadWithoutRowsAndBeforeExec) {
  tie_engine::execReadSingle e(descriptor(1, 0));
  EXPECT_EQ(errorOf([&] { e.output(); }), "execReadSingle::output cannot be called when no row is current");
  e.close();  // no cursor: nothing to finish
  EXPECT_FALSE(e.exec());
  EXPECT_EQ(relation_.journalText(), "first valid");
}

// The row just delivered stays until the caller moves on. With fetches = 2, exec delivers row 1
// and one next() deletes it, leaving {2, 3}. With fetches = 4, the third next() deletes row 3 and
// returns false, so three rows were seen and none is left.
TEST_F(ExecutorTest, DeleteRemovesARowAtTheNextAfterItWasDelivered) {
  struct Case {
    int fetches;  // rows the caller took before stopping
    std::vector<int> left;
  } cases[] = {{1, {1, 2, 3}}, {2, {2, 3}}, {3, {3}}, {4, {}}};
  for (const Case& c : cases) {
    relation_.rows = {{1}, {2}, {3}};
    tie_engine::execDeleteSingle e(descriptor(1, 0));
    bool more = e.exec();
    std::vector<int> seen;
    for (int i = 0; i < c.fetches && more; ++i) {
      // The first row comes from exec(), so the first round must not step; a next() there would
      // already delete row 1.
      if (i > 0) more = e.next();
      if (more) seen.push_back(e.output()[0].lo);
    }
    // Checked while the executor is still alive, so the rows that are gone were deleted by next()
    // and not by its destruction.
    EXPECT_EQ(column(0), c.left) << c.fetches;
    EXPECT_EQ(seen.size(), std::min<size_t>(c.fetches, 3));
  }
}

// Without outputs there is no row to hand out, so exec() runs the whole loop and returns false.
// The journal has no "next": after a delete the cursor already stands on the following row, and
// "valid" asks about that one. Stepping as well would skip every second row.
TEST_F(ExecutorTest, DeleteWithoutOutputsDeletesEverythingAtExec) {
  relation_.rows = {{1}, {2}};
  tie_engine::execDeleteNFSingle e(descriptor(0, 0));
  EXPECT_FALSE(e.exec());
  EXPECT_TRUE(relation_.rows.empty());
  EXPECT_EQ(relation_.journalText(), "first valid fetch delete valid fetch delete valid");
}

// input() writes the row the cursor stands on and does not step. After exec and one next that is
// the second row, so {1, 0} stays as it was.
TEST_F(ExecutorTest, UpdateOfTheCurrentRow) {
  relation_.rows = {{1, 0}, {2, 0}};
  tie_engine::execModifSingle e(descriptor(2, 2));
  ASSERT_TRUE(e.exec());
  EXPECT_TRUE(e.next());
  EXPECT_TRUE(e.input(ints({7, 8})));
  EXPECT_EQ(relation_.rows, (std::vector<std::vector<int>>{{1, 0}, {7, 8}}));
  EXPECT_EQ(errorOf([&] { e.input(ints({1})); }), "execModifSingle::input expects 2 values, got 1");
  EXPECT_FALSE(e.next());
  // Two values are the right number here, so the missing row alone causes this refusal.
  EXPECT_EQ(errorOf([&] { e.input(ints({1, 2})); }),
            "execModifSingle::input cannot be called when no row is current");
  EXPECT_EQ(relation_.rows, (std::vector<std::vector<int>>{{1, 0}, {7, 8}}));
}

// One value set goes into all rows from the current one to the end, and the false result says that
// no row is left. A further input() is no error: it asks "valid" once, finds no row and writes
// nothing.
TEST_F(ExecutorTest, UpdateWithoutOutputsWritesEveryRemainingRow) {
  relation_.rows = {{1}, {2}, {3}};
  tie_engine::execModifNFSingle e(descriptor(0, 1));
  ASSERT_TRUE(e.exec());
  EXPECT_FALSE(e.input(ints({9})));
  EXPECT_EQ(column(0), (std::vector<int>{9, 9, 9}));
  relation_.journal.clear();
  EXPECT_FALSE(e.input(ints({5})));
  EXPECT_EQ(relation_.journalText(), "valid");
  EXPECT_EQ(column(0), (std::vector<int>{9, 9, 9}));
}

// inputArray() cuts its values into sets of one row each and steps after each set, so {5} changes
// row 1 only and the next call goes on at row 2.
TEST_F(ExecutorTest, UpdateRowByRowStopsAtTheFirstSetWithoutRow) {
  relation_.rows = {{1}, {2}};
  {
    tie_engine::execModifNFSingle e(descriptor(0, 1));
    ASSERT_TRUE(e.exec());
    e.inputArray(ints({5}));
    EXPECT_EQ(column(0), (std::vector<int>{5, 2}));
    // Set 0 writes 6 into the second row, then set 1 finds no row. The number in the text counts
    // from 0 within this call, and what was written before the error stays.
    EXPECT_EQ(errorOf([&] { e.inputArray(ints({6, 7})); }),
              "execModifNFSingle::inputArray has no row left for value set 1");
    EXPECT_EQ(column(0), (std::vector<int>{5, 6}));
  }
  tie_engine::execModifNFSingle e(descriptor(0, 2));
  relation_.rows = {{1, 1}, {2, 2}};
  ASSERT_TRUE(e.exec());
  EXPECT_EQ(errorOf([&] { e.inputArray(ints({1, 2, 3})); }),
            "execModifNFSingle::inputArray expects a multiple of 2 values, got 3");
  EXPECT_EQ(errorOf([&] { e.input(ints({1, 2, 3})); }), "execModifNFSingle::input expects 2 values, got 3");
  EXPECT_EQ(column(0), (std::vector<int>{1, 2}));
}

// An insert needs exec() first, though it opens no position: exec() returns true on an empty
// relation and leaves the journal empty. With two inputs, four values make two rows, and an empty
// array makes none.
TEST_F(ExecutorTest, InsertAppendsInOrder) {
  tie_engine::execInsertSingle e(descriptor(0, 2));
  EXPECT_EQ(errorOf([&] { e.input(ints({1, 2})); }), "execInsertSingle::input cannot be called before exec");
  EXPECT_TRUE(e.exec());
  EXPECT_EQ(relation_.journalText(), "");  // no positioning
  e.inputArray(ints({1, 10, 2, 20}));
  e.inputArray({});
  EXPECT_TRUE(e.input(ints({3, 30})));
  EXPECT_EQ(relation_.rows, (std::vector<std::vector<int>>{{1, 10}, {2, 20}, {3, 30}}));
  for (const Row& wrong : {ints({1}), ints({1, 2, 3})}) {
    EXPECT_EQ(errorOf([&] { e.input(wrong); }),
              "execInsertSingle::input expects 2 values, got " + std::to_string(wrong.size()));
  }
  // Three values would hold one full pair, but the length is checked before anything is appended,
  // so the relation keeps its three rows.
  EXPECT_EQ(errorOf([&] { e.inputArray(ints({1, 2, 3})); }),
            "execInsertSingle::inputArray expects a multiple of 2 values, got 3");
  EXPECT_EQ(relation_.rows.size(), 3u);
  e.close();
  EXPECT_EQ(relation_.journalText(), "append append append last");
}

// All six executors share one relation with a single row and have run exec() once, so a refusal
// comes from the kind of call and not from a missing exec.
TEST_F(ExecutorTest, RefusalTexts) {
  relation_.rows = {{1}};
  tie_engine::execReadSingle read(descriptor(1, 0));
  tie_engine::execModifSingle modif(descriptor(1, 1));
  tie_engine::execModifNFSingle modifNF(descriptor(0, 1));
  tie_engine::execDeleteSingle remove(descriptor(1, 0));
  tie_engine::execDeleteNFSingle removeNF(descriptor(0, 0));
  tie_engine::execInsertSingle insert(descriptor(0, 1));
  // The results are ignored on purpose: removeNF returns false and also deletes the only row,
  // which the refusals below do not depend on.
  for (tie_engine::executor* e : std::initializer_list<tie_engine::executor*>{
           &read, &modif, &modifNF, &remove, &removeNF, &insert}) {
    e->exec();
  }
  // The texts are compared exactly, double blanks included. Several calls on modif, modifNF and
  // remove answer in the name of execReadSingle, so a change to its texts shows up in those cases
  // too.
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { read.exec(); }, "execReadSingle::exec cannot call exec twice"},
      {[&] { modif.exec(); }, "execReadSingle::exec cannot call exec twice"},
      {[&] { modifNF.exec(); }, "execReadSingle::exec cannot call exec twice"},
      {[&] { remove.exec(); }, "execReadSingle::exec cannot call exec twice"},
      {[&] { removeNF.exec(); }, "execDeleteNFSingle::exec cannot call exec twice"},
      {[&] { insert.exec(); }, "execInsertSingle::exec cannot call exec twice"},
      {[&] { read.input({}); }, "execReadSingle::input cannot call input in non-modifying query"},
      {[&] { remove.input({}); }, "execReadSingle::input cannot call input in non-modifying query"},
      {[&] { read.inputArray({}); }, "execReadSingle::inputArray cannot call input in non-modifying query"},
      {[&] { remove.inputArray({}); }, "execReadSingle::inputArray cannot call input in non-modifying query"},
      {[&] { modif.inputArray({}); },
       "execModifSingle::inputArray cannot call inputArray when the schema defines outputs"},
      {[&] { modifNF.next(); }, "execModifNFSingle::next  cannot call next when no output is defined by the schema"},
      {[&] { modifNF.output(); },
       "execModifNFSingle::output  cannot call output() when no output is defined by the schema"},
      {[&] { removeNF.next(); }, "execDeleteNFSingle::next cannot call next() when no outputs are defined in schema"},
      {[&] { removeNF.input({}); }, "execDeleteNFSingle::input cannot call input when deleting"},
      {[&] { removeNF.inputArray({}); }, "execDeleteNFSingle::inputArray cannot call input when deleting"},
      {[&] { removeNF.output(); },
       "execDeleteNFSingle::output cannot call output() when no outputs are defined in schema"},
      {[&] { insert.next(); }, "execInsertSingle::next  cannot call next when no output is defined by the schema"},
      {[&] { insert.output(); },
       "execInsertSingle::output  cannot call output() when no output is defined by the schema"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.text);
}

TEST_F(ExecutorTest, CursorsCarryTheQueryAsOwnerTag) {
  relation_.rows = {{1}};
  auto* query = reinterpret_cast<tie::query*>(&relation_);  // any address serves as tag
  std::vector<std::unique_ptr<tie_engine::executor>> executors;
  executors.push_back(std::make_unique<tie_engine::execReadSingle>(descriptor(1, 0)));
  executors.push_back(std::make_unique<tie_engine::execModifSingle>(descriptor(1, 1)));
  executors.push_back(std::make_unique<tie_engine::execModifNFSingle>(descriptor(0, 1)));
  executors.push_back(std::make_unique<tie_engine::execDeleteSingle>(descriptor(1, 0)));
  executors.push_back(std::make_unique<tie_engine::execDeleteNFSingle>(descriptor(0, 0)));
  executors.push_back(std::make_unique<tie_engine::execInsertSingle>(descriptor(0, 1)));
  for (auto& e : executors) {
    // The tag has to be set before exec(), which creates the cursor.
    e->query = query;
    e->exec();
  }
  // It runs exec() while the others are alive, yet its null tag is missing from the first
  // comparison: the relation notes a tag when a cursor is released, not when it is created.
  auto untagged = std::make_unique<tie_engine::execReadSingle>(descriptor(1, 0));
  untagged->exec();
  executors.clear();
  EXPECT_EQ(relation_.tags, std::vector<tie_engine::OwnerTag>(6, query));
  // Emptied so that the next comparison sees only the cursor without a query, whose tag is null.
  relation_.tags.clear();
  untagged.reset();
  EXPECT_EQ(relation_.tags, std::vector<tie_engine::OwnerTag>{nullptr});
}

}  // namespace
