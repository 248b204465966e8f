// The read cursor: rows against python's, predicates, position lists of test
// indexes, implicit row numbers and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "fixtures.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/index_uniq.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using namespace storagetest;
using testsupport::errorOf;
using tie_engine::cursorTtr2r;
using tie_engine::kNoRow;
using tie_engine::relationTtr2;
using tie_engine::RowNumber;
using Rows = std::vector<RowNumber>;

// An integer comparison of a column with a constant (`constantFirst` puts
// the constant on the left).
std::unique_ptr<tie::node> compare(int code, const std::string& column, int value, bool constantFirst = false) {
  tie::argNode argument(column);
  tie::constNode constant(tie::atom(value, tie::_int));
  // The order of the operands matters to the code that reads the node: compare(kEqual, "rowno", 7,
  // true) builds 7 == rowno, which has to select the same rows as rowno == 7.
  if (constantFirst) return std::make_unique<tie::cmpNode>(code, constant, argument);
  return std::make_unique<tie::cmpNode>(code, argument, constant);
}
// Operator codes handed to cmpNode. They must agree with the codes the query core evaluates, or a
// test would silently ask a different question.
constexpr int kEqual = 13;
constexpr int kNotEqual = 14;
constexpr int kLess = 15;

// A read over one relation: the descriptor, the output atoms and the cursor.
struct Read {
  Read(relationTtr2& r, const std::vector<std::string>& columns, std::vector<std::unique_ptr<tie::node>> stored = {})
      : table(r), outputs(columns.size()) {
    // Each column is qualified with the relation's own name. A pair naming another relation binds
    // nothing, so its output atom would keep its old value.
    tie_engine::AttrNameList projection;
    for (const std::string& column : columns) projection.emplace_back(r.name(), column);
    tie_engine::PredicateList predicates;
    for (const auto& p : stored) predicates.push_back(p.get());
    tie_engine::AccessFlags read;
    read.read = true;
    r.createCursorInfo(infos, r.name(), read, predicates, projection, {});
    tie_engine::AtomList atoms;
    // The cursor writes through these addresses, so outputs gets its final size in the initializer
    // list and must not be resized while the cursor lives.
    for (tie::atom& a : outputs) atoms.push_back(&a);
    // createCursor answers the general cursor type. The cast is valid because a relationTtr2 hands
    // out cursorTtr2r here, and the tests need the concrete type for their calls. Taking infos[0]
    // relies on createCursorInfo having added a descriptor.
    cursor.reset(static_cast<cursorTtr2r*>(r.createCursor(*infos[0], atoms, {}).release()));
  }
  // The cursor goes back before the descriptor it was made from. Both calls go through the
  // relation, so a Read must end before its relation does.
  ~Read() {
    table.releaseCursor(std::move(cursor));
    table.releaseCursorInfo(infos[0]);
  }
  // The rows from firstRecord on.
  Rows rows(const std::vector<std::unique_ptr<tie::node>>& extra = {}) {
    // The list holds plain pointers to nodes the caller owns. A temporary passed as `extra` lives
    // until the end of the calling expression, which covers the whole scan below.
    tie_engine::PredicateList predicates;
    for (const auto& p : extra) predicates.push_back(p.get());
    Rows seen;
    // Only record numbers are collected. fetchColumns is not called, so the output atoms keep
    // their values through a call to rows.
    for (cursor->firstRecord(predicates); cursor->isValid(); cursor->nextRecord()) {
      seen.push_back(cursor->recordNumber());
    }
    return seen;
  }

  relationTtr2& table;
  std::vector<tie_engine::curInfo*> infos;
  // One atom per requested column, in the order of the constructor's `columns`; fetchColumns fills
  // them for the current row.
  std::vector<tie::atom> outputs;
  std::unique_ptr<cursorTtr2r> cursor;
};

// Builds the list by moving, because a braced initializer list would have to copy its elements and
// unique_ptr cannot be copied. A null second predicate is left out, so the list holds no null
// nodes.
std::vector<std::unique_ptr<tie::node>> predicates(std::unique_ptr<tie::node> a,
                                                   std::unique_ptr<tie::node> b = nullptr) {
  std::vector<std::unique_ptr<tie::node>> list;
  list.push_back(std::move(a));
  if (b) list.push_back(std::move(b));
  return list;
}

// Gives each test its own folder, driver and base. Members are destroyed in reverse order, so the
// relation goes before the driver it refers to, and the folder is removed last.
class ReadCursorTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Rows 0..11 of (key = 10 * row, rowno = the implicit row number).
  relationTtr2& smallRelation() {
    // Gives "[0, 0], [10, 0], [20, 0]" and so on up to key 110. The stored 0 for rowno is a
    // filler: a read of row 7 yields 7 for that column.
    std::string rows;
    for (int i = 0; i < 12; ++i) rows += (i ? ", [" : "[") + std::to_string(10 * i) + ", 0]";
    writeRelationFile(file("small.ttr"), R"({"columns": [{"name": "key", "type": 1},
        {"name": "rowno", "type": 6, "flags": 4}], "rows": [)" +
                                             rows + "]}");
    // The fixture keeps the relation, so the returned reference holds until the test ends or
    // smallRelation is called again.
    relation_ = std::make_unique<relationTtr2>(driver_, "small", wide(file("small.ttr")));
    return *relation_;
  }

  testsupport::TempDir dir_;
  tie_engine::driverTtr driver_{wide(dir_.path() + "/"), false, false};
  tie::base base_;
  std::unique_ptr<relationTtr2> relation_;
};

// Python's rows of the big relation: key, name, code, v24.
struct PythonRow {
  int key;
  std::u16string name;
  std::string code;
  int v24;
};

// Writes big.ttr in `folder`: 100,000 rows of an int key 0..999 at random, a
// wide name coded through a codebook, a fixed narrow string and a 24-bit
// signed column; answers python's rows.
std::vector<PythonRow> writeBigRelation(const std::string& folder) {
  // The codebook must exist before big.ttr is written, since the column description names its
  // path. The text contains each character the generated names can use: the street names, the
  // space and the ten digits.
  runFixture("mktcb.py", {"build", folder + "/streets.tcb"},
             "Abbey Road\nHigh Street\nLong Lane\nMill Close\nStation Road\nChurch Walk\n0123456789\n");
  // One list of rows feeds both outputs: the JSON that becomes the relation and the tab-separated
  // lines the test compares with. The expected values therefore never pass through the storage
  // code. The fixed seed makes the rows repeatable. The code column is exactly four characters,
  // for example c234 for row 1234, to match its width.
  std::string script = R"PY(
import json, random
random.seed(11)
streets = ['Abbey Road', 'High Street', 'Long Lane', 'Mill Close', 'Station Road', 'Church Walk']
rows = []
for i in range(100000):
    name = random.choice(streets) + ' ' + str(random.randint(1, 300))
    rows.append([random.randint(0, 999), name, 'c%03d' % (i % 1000), random.randint(-8388608, 8388607)])
description = {'columns': [{'name': 'key', 'type': 1},
                    {'name': 'name', 'type': 14, 'flags': 8, 'codec': 'streets', 'codebook': FOLDER + '/streets.tcb'},
                    {'name': 'code', 'type': 4, 'width': 4}, {'name': 'v24', 'type': 15}],
        'rows': rows}
json.dump(description, open(FOLDER + '/big.json', 'w'))
for r in rows: print('%d\t%s\t%s\t%d' % tuple(r))
)PY";
  std::string lines = testsupport::runPython("FOLDER = '" + folder + "'\n" + script);
  // Has to follow the script, which writes big.json.
  writeRelationFile(folder + "/big.ttr", testsupport::readFile(folder + "/big.json"));
  std::vector<PythonRow> rows;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // Names contain spaces ("High Street 12"), so the fields are split at tabs and not with the
    // stream's >> operator.
    std::istringstream fields(line);
    std::string key, name, code, v24;
    std::getline(fields, key, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, v24, '\t');
    rows.push_back({std::stoi(key), wide(name), code, std::stoi(v24)});
  }
  return rows;
}

TEST_F(ReadCursorTest, RowsAndPredicatesAgreeWithPython) {
  base_.registerDriver(driver_);
  std::vector<PythonRow> expected = writeBigRelation(dir_.path());
  // Stops the test early if the script's output was incomplete, since the comparisons below index
  // into this list.
  ASSERT_EQ(expected.size(), 100000u);
  relationTtr2 big(driver_, "big", wide(file("big.ttr")));

  Read all(big, {"key", "name", "code", "v24"});
  std::size_t row = 0;
  // Once false, it ends the loop at the first wrong row, so one fault does not produce up to
  // 100,000 failure messages. The final check on `row` also catches a cursor that stops too early.
  bool same = true;
  for (all.cursor->firstRecord({}); all.cursor->isValid(); all.cursor->nextRecord(), ++row) {
    all.cursor->fetchColumns();
    const PythonRow& want = expected.at(row);
    same = same && all.cursor->recordNumber() == row && all.outputs[0].lo == want.key &&
           all.outputs[1].wstr == want.name && all.outputs[2].str == want.code && all.outputs[3].lo == want.v24;
    if (!same) {
      ADD_FAILURE() << "row " << row;
      break;
    }
  }
  EXPECT_EQ(row, expected.size());
  EXPECT_EQ(all.outputs[1].type, tie::_wstring);
  EXPECT_EQ(all.outputs[3].type, tie::_int24);

  // The predicate is stored in the descriptor, so firstRecord gets none. It tests key, which is
  // not projected: filtering must not depend on the columns being fetched.
  Read keyed(big, {"name"}, predicates(compare(kEqual, "key", 17)));
  std::vector<std::pair<RowNumber, std::u16string>> seen, wanted;
  for (keyed.cursor->firstRecord({}); keyed.cursor->isValid(); keyed.cursor->nextRecord()) {
    keyed.cursor->fetchColumns();
    seen.emplace_back(keyed.cursor->recordNumber(), keyed.outputs[0].wstr);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].key == 17) wanted.emplace_back(static_cast<RowNumber>(i), expected[i].name);
  }
  // Without this, a data set lacking key 17 would let two empty lists agree and prove nothing.
  EXPECT_FALSE(wanted.empty());
  EXPECT_EQ(seen, wanted);

  // Two cursors interleaved, each fetching before the other reads.
  Read first(big, {"name"});
  Read second(big, {"name"});
  first.cursor->firstRecord({});
  first.cursor->fetchColumns();
  second.cursor->firstRecord({});
  second.cursor->seekRecord(500);
  second.cursor->fetchColumns();
  // The second cursor has just read row 500. If the two shared a file position or a record buffer,
  // the first would now deliver something other than row 1.
  first.cursor->nextRecord();
  first.cursor->fetchColumns();
  EXPECT_EQ(first.outputs[0].wstr, expected[1].name);
  EXPECT_EQ(second.outputs[0].wstr, expected[500].name);
}

// A test index: answers covers, lookup and keyCount as told and counts calls.
class ListIndex : public tie_engine::indexTtr {
 public:
  ListIndex(std::string name, Rows rows, std::uint32_t keys = 1, bool covering = true)
      : name_(std::move(name)), rows_(std::move(rows)), keys_(keys), covering_(covering) {}

  const std::string& name() const override { return name_; }
  std::unique_ptr<tie_engine::positionTtr> lookup(const tie_engine::PredicateList& conjuncts,
                                                  const tie_engine::AttrInfoList&) override {
    // Counted before the noList test, so a refused lookup shows up in the counters too.
    ++lookups;
    lookupSizes.push_back(conjuncts.size());
    if (noList) return nullptr;
    // Each lookup gets its own copy of the rows and starts at the beginning, which lets the same
    // index serve repeated scans. The conjuncts do not influence the rows.
    return std::make_unique<List>(rows_);
  }
  bool acceptsCursor(tie_engine::OwnerTag) const override {
    ++acceptCalls;
    return false;
  }
  // With `claims`, takes the first conjunct out of the offered list and
  // covers only when there was one.
  bool covers(tie_engine::PredicateList& conjuncts, const tie_engine::AttrInfoList&) override {
    ++coverCalls;
    // Without `claims` the offered list stays untouched. With it, two claiming indexes and a
    // single conjunct give this: the first erases the conjunct and covers, the second finds the
    // list empty and declines.
    if (!claims) return covering_;
    if (conjuncts.empty()) return false;
    conjuncts.erase(conjuncts.begin());
    return true;
  }
  std::uint32_t keyCount() const override { return keys_; }
  void setPersistent(bool) override {}
  std::string infoText() const override { return name_; }

  int lookups = 0;
  int coverCalls = 0;
  // Mutable because acceptsCursor is const and still has to count.
  mutable int acceptCalls = 0;
  bool claims = false;
  bool noList = false;
  std::vector<std::size_t> lookupSizes;

 private:
  class List : public tie_engine::positionTtr {
   public:
    explicit List(Rows rows) : rows_(std::move(rows)) {}
    void advance() override {
      // The position stops at the size, so advancing an exhausted list is harmless and current
      // goes on answering kNoRow.
      if (at_ < rows_.size()) ++at_;
    }
    // kNoRow marks the end, so a list that contains kNoRow as an element looks finished at that
    // point.
    RowNumber current() const override { return at_ < rows_.size() ? rows_[at_] : kNoRow; }

   private:
    Rows rows_;
    std::size_t at_ = 0;
  };

  std::string name_;
  Rows rows_;
  std::uint32_t keys_;
  bool covering_;
};

// The reference stays good after the move, because only the pointer changes hands and not the
// index. It dangles once the index is dropped from the relation. The name is copied first, as
// name() refers to a string inside the index being moved.
ListIndex& attach(relationTtr2& r, std::unique_ptr<ListIndex> index) {
  ListIndex& kept = *index;
  std::string name = index->name();
  r.takeIndex(name, std::move(index));
  return kept;
}

TEST_F(ReadCursorTest, PositionListsAreIntersected) {
  relationTtr2& r = smallRelation();
  // The relation brings this index along for its rowno column; dropping it leaves only the test's
  // own lists to take part.
  r.dropIndex("_implicit_rowno");
  attach(r, std::make_unique<ListIndex>("a", Rows{2, 5, 9}));
  ListIndex& b = attach(r, std::make_unique<ListIndex>("b", Rows{5, 7, 9}));
  Read read(r, {"key"});
  // Row 2 is missing from b and row 7 from a, which leaves 5 and 9.
  EXPECT_EQ(read.rows(), (Rows{5, 9}));
  EXPECT_EQ(b.lookupSizes, (std::vector<std::size_t>{1}));  // the true node
  // The same Read stays open while the indexes are exchanged, so firstRecord has to consult the
  // relation's current indexes on every scan.
  r.dropIndex("a");
  r.dropIndex("b");
  attach(r, std::make_unique<ListIndex>("a", Rows{2}));
  attach(r, std::make_unique<ListIndex>("b", Rows{3}));
  EXPECT_EQ(read.rows(), Rows{});
  r.dropIndex("a");
  r.dropIndex("b");
  // A list that is at its end from the start must yield no row, not a read at position kNoRow.
  attach(r, std::make_unique<ListIndex>("a", Rows{kNoRow}));
  read.cursor->firstRecord({});
  EXPECT_FALSE(read.cursor->isValid());
}

TEST_F(ReadCursorTest, WhichIndexesAreAsked) {
  relationTtr2& r = smallRelation();
  r.dropIndex("_implicit_rowno");
  // Three keys against the single conjunct offered here: this index is not asked anything at all,
  // as the zero sum of its counters shows.
  ListIndex& tooWide = attach(r, std::make_unique<ListIndex>("wide", Rows{1}, 3));
  ListIndex& notCovering = attach(r, std::make_unique<ListIndex>("no", Rows{1}, 1, false));
  Read read(r, {"key"});
  EXPECT_EQ(read.rows().size(), 12u);
  EXPECT_EQ(tooWide.coverCalls + tooWide.acceptCalls + tooWide.lookups, 0);
  EXPECT_EQ(notCovering.coverCalls, 1);
  EXPECT_EQ(notCovering.acceptCalls, 1);
  EXPECT_EQ(notCovering.lookups, 0);

  // Two indexes that claim the same conjunct: the first in name order has it.
  r.dropIndex("no");
  ListIndex& first = attach(r, std::make_unique<ListIndex>("first", Rows{3, 4}));
  ListIndex& second = attach(r, std::make_unique<ListIndex>("second", Rows{4}));
  first.claims = second.claims = true;
  EXPECT_EQ(read.rows(predicates(compare(kLess, "key", 100))), (Rows{3, 4}));
  EXPECT_EQ(first.lookups, 1);
  EXPECT_EQ(second.coverCalls, 1);
  EXPECT_EQ(second.lookups, 0);

  // Covering without a list: passed over, the rows still right.
  first.noList = true;
  // The index takes the conjunct out of the offered list and then delivers no positions. The
  // predicate must still be applied to the scanned rows, otherwise all 12 would come back.
  EXPECT_EQ(read.rows(predicates(compare(kLess, "key", 30))), (Rows{0, 1, 2}));
}

TEST_F(ReadCursorTest, SeekRecordMovesThroughListsOrRows) {
  relationTtr2& r = smallRelation();
  r.dropIndex("_implicit_rowno");
  {
    // The predicate rejects row 5, whose key is 50. Seeking to 5 therefore lands on 6, the next
    // row that satisfies it, and seeking to 12, one past the last row, ends the scan.
    Read read(r, {"key"}, predicates(compare(kNotEqual, "key", 50)));
    read.cursor->firstRecord({});
    read.cursor->seekRecord(5);
    EXPECT_EQ(read.cursor->recordNumber(), 6u);
    read.cursor->seekRecord(12);
    EXPECT_FALSE(read.cursor->isValid());
  }
  attach(r, std::make_unique<ListIndex>("a", Rows{2, 5, 9}));
  Read read(r, {"key"}, predicates(compare(kNotEqual, "key", 50)));
  read.cursor->firstRecord({});
  EXPECT_EQ(read.cursor->recordNumber(), 2u);
  // The list offers 5, the predicate rejects it, and the cursor moves on to the list's next entry,
  // 9.
  read.cursor->seekRecord(5);
  EXPECT_EQ(read.cursor->recordNumber(), 9u);
}

TEST_F(ReadCursorTest, ImplicitRowNumbersAreServedByIndexUniq) {
  relationTtr2& r = smallRelation();
  EXPECT_TRUE(r.hasIndex("_implicit_rowno"));
  Read read(r, {"key", "rowno"});
  EXPECT_EQ(read.rows(predicates(compare(kEqual, "rowno", 7))), Rows{7});
  read.cursor->firstRecord({});
  read.cursor->seekRecord(7);
  read.cursor->fetchColumns();
  EXPECT_EQ(read.outputs[0].lo, 70);
  EXPECT_EQ(read.outputs[1].lo, 7);
  EXPECT_EQ(read.outputs[1].type, tie::_int32);
  EXPECT_EQ(read.rows(predicates(compare(kEqual, "rowno", 7, true))), Rows{7});
  // Neither -1 nor 100 names one of the 12 rows, so both must give an empty result and not an
  // error.
  EXPECT_EQ(read.rows(predicates(compare(kEqual, "rowno", -1))), Rows{});
  EXPECT_EQ(read.rows(predicates(compare(kEqual, "rowno", 100))), Rows{});
  EXPECT_EQ(read.rows(predicates(compare(kLess, "rowno", 3))), (Rows{0, 1, 2}));

  tie_engine::IndexUniq& index = static_cast<tie_engine::IndexUniq&>(*r.indexes().at("_implicit_rowno"));
  auto beyond = compare(kEqual, "rowno", 100);
  tie_engine::PredicateList conjuncts{beyond.get()};
  auto list = index.lookup(conjuncts, r.attributes());
  ASSERT_NE(list, nullptr);
  // The index turns the constant into a position without comparing it with the row count. Keeping
  // 100 out of the results above is thus up to the cursor.
  EXPECT_EQ(list->current(), 100u);
  list->advance();
  EXPECT_EQ(list->current(), kNoRow);
  auto less = compare(kLess, "rowno", 3);
  tie_engine::PredicateList offered{less.get(), beyond.get()};
  EXPECT_TRUE(index.covers(offered, r.attributes()));
  // Unlike a claiming ListIndex, this index covers without removing any conjunct from the list.
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_EQ(index.infoText(),
            "internal IndexUniq specific info for index name=_implicit_rowno\n column_name = 'rowno'\n");
}

TEST_F(ReadCursorTest, RefusalsAndEdges) {
  relationTtr2& r = smallRelation();
  Read read(r, {"key"});
  EXPECT_EQ(errorOf([&] { read.cursor->setRecord(); }), "cursorTtr2r::setRecord  cannot call modifying methods");
  EXPECT_EQ(errorOf([&] { read.cursor->deleteRecord(); }), "cursorTtr2r::deleteRecord  cannot call modifying methods");
  EXPECT_EQ(errorOf([&] { read.cursor->appendRecord(); }), "cursorTtr2r::appendRecord  cannot call modifying methods");
  // Called before any firstRecord; the scan that follows must still start at row 0 and see all
  // rows.
  read.cursor->lastRecord();
  EXPECT_EQ(read.rows().size(), 12u);

  // Restarting with other predicates.
  EXPECT_EQ(read.rows(predicates(compare(kLess, "key", 20))), (Rows{0, 1}));
  // Predicates are replaced, not added up: key < 20 from the previous scan together with key ==
  // 110 would match nothing.
  EXPECT_EQ(read.rows(predicates(compare(kEqual, "key", 110))), Rows{11});

  // A projection pair of another relation leaves its atom alone.
  tie_engine::AttrNameList projection{{"other", "key"}, {"small", "key"}};
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags flags;
  flags.read = true;
  r.createCursorInfo(infos, "small", flags, {}, projection, {});
  tie::atom untouched(-5, tie::_int), key;
  auto c = r.createCursor(*infos[0], {&untouched, &key}, {});
  c->firstRecord({});
  c->nextRecord();
  c->fetchColumns();
  EXPECT_EQ(untouched.lo, -5);
  EXPECT_EQ(key.lo, 10);
  r.releaseCursor(std::move(c));
  r.releaseCursorInfo(infos[0]);

  // The file cut short after opening.
  std::filesystem::resize_file(file("small.ttr"), 288 + 2 * 378 + 4 * 5 + 2);
  // Row 0 is still within the shortened file, so the scan starts normally and only the seek to row
  // 6 fails.
  read.cursor->firstRecord({});
  EXPECT_EQ(errorOf([&] { read.cursor->seekRecord(6); }),
            "cursorTtr2r::eval  cannot read a record from file '" + file("small.ttr") + "'");
}

TEST_F(ReadCursorTest, ClosedPersistentFileFailsReads) {
  relationTtr2& r = smallRelation();
  r.setPersistent(true);
  Read read(r, {"key"});
  EXPECT_EQ(read.rows().size(), 12u);
  // The cursor was made while the relation was persistent. It does not reopen the file by itself,
  // so its next read fails.
  r.setPersistent(false);
  EXPECT_EQ(errorOf([&] { read.cursor->firstRecord({}); }),
            "cursorTtr2r::eval  cannot seek a record from file '" + file("small.ttr") + "'");
}

TEST_F(ReadCursorTest, RelationFinishedWithoutRowsYieldsNone) {
  tie_engine::relation* empty = driver_.createRelation("empty", {attribute("a", tie::_wstring)}, nullptr);
  // Inserting an empty list still finishes the relation, which makes it readable with zero rows.
  bulkInsert(*empty, {"a"}, {});
  Read read(static_cast<relationTtr2&>(*empty), {"a"});
  EXPECT_EQ(read.rows(), Rows{});
}

TEST_F(ReadCursorTest, CreatedRelationReadsItsNewRows) {
  tie_engine::relation* fav = driver_.createRelation(
      "fav", {attribute("name", tie::_wstring), attribute("n", tie::_int), attribute("tag", tie::_string, 6)}, nullptr);
  bulkInsert(*fav, {"name", "n", "tag"},
             {{wideAtom("Ünter"), intAtom(1), narrowAtom("abc")}, {wideAtom("Zwei"), intAtom(2), narrowAtom("")}});
  // Opened only after bulkInsert has finished the relation, so the cursor reads what was written.
  Read read(static_cast<relationTtr2&>(*fav), {"name", "n", "tag"});
  read.cursor->firstRecord({});
  read.cursor->fetchColumns();
  EXPECT_EQ(read.outputs[0].wstr, wide("Ünter"));
  EXPECT_EQ(read.outputs[2].str, "abc");
  read.cursor->nextRecord();
  read.cursor->fetchColumns();
  EXPECT_EQ(read.outputs[0].wstr, u"Zwei");
  EXPECT_EQ(read.outputs[1].lo, 2);
  read.cursor->nextRecord();
  EXPECT_FALSE(read.cursor->isValid());
}

}  // namespace

namespace {

TEST(RelationDevCommands, RowsAndTableValuesArePrinted) {
  testsupport::TempDir dir;
  storagetest::writeRelationFile(dir.file("r.ttr"), R"({"columns": [{"name": "n", "type": 14, "flags": 8},
      {"name": "k", "type": 1}], "rows": [["ab", 1], ["", 2]]})");
  runFixture("mktth.py", {"table", dir.file("t.tth")}, R"({"width": 12, "values": [[1, 2], 3]})");
  std::string tool = testsupport::shellQuote(AMBREL_DEV_TOOL);
  EXPECT_EQ(testsupport::runCommand(tool + " ttr-rows " + testsupport::shellQuote(dir.file("r.ttr"))).output,
            "0:\t'ab'\t1\n1:\t''\t2\n");
  // Key 1 has a single value, which is also printed before the brackets. Key 0 with two values and
  // key 2 with none print 0 there.
  EXPECT_EQ(
      testsupport::runCommand(tool + " tth-values " + testsupport::shellQuote(dir.file("t.tth")) + " 0 1 2").output,
      "0: 0 [ 1 2 ]\n1: 3 [ 3 ]\n2: 0 [ ]\n");
}

}  // namespace
