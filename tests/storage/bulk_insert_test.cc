// The bulk insert cursor: defaults and assignments, refused values, the
// variable area's size field, and an insert abandoned over an existing file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "fixtures.h"
#include "platform/file_io.h"
#include "query_core/attr_name.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using namespace storagetest;
using tie_engine::relationTtr2;

class BulkInsertTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }

  // An insert cursor over `columns` of r, with one input atom per column.
  struct Insert {
    std::vector<tie_engine::curInfo*> infos;
    std::vector<tie::atom> values;
    // Declared last and therefore destroyed first, while the atoms it was given pointers to still
    // exist.
    std::unique_ptr<tie_engine::cursor> cursor;
  };
  // Turns the column names into assignments on r, asks the relation for a cursor info with the
  // insert flag set, and creates the cursor from the first info. A test then sets `values`, calls
  // appendRecord for each row and lastRecord at the end, and gives back the cursor and the info.
  std::unique_ptr<Insert> startInsert(tie_engine::relation& r, const std::vector<std::string>& columns) {
    auto insert = std::make_unique<Insert>();
    tie_engine::AttrNameList assignments;
    for (const std::string& column : columns) assignments.emplace_back(r.name(), column);
    tie_engine::AccessFlags flags;
    flags.insert = true;
    r.createCursorInfo(insert->infos, r.name(), flags, {}, {}, assignments);
    // The size must be final before the addresses are taken below, because the cursor reads its
    // inputs through these pointers. The tests rely on this when they assign a new list of the
    // same length, which fits the storage already there.
    insert->values.resize(columns.size());
    tie_engine::AtomList inputs;
    for (tie::atom& value : insert->values) inputs.push_back(&value);
    insert->cursor = r.createCursor(*insert->infos[0], {}, inputs);
    return insert;
  }

  testsupport::TempDir dir_;
  // Declared after dir_, whose path it needs, and so destroyed before the directory object.
  tie_engine::driverTtr driver_{wide(dir_.path() + "/"), false, false};
};

TEST_F(BulkInsertTest, DefaultsFillUnassignedColumnsAndAssignmentsWin) {
  auto kind = attribute("kind", tie::_int);
  kind.value.setTyped(7, tie::_int);
  auto label = attribute("label", tie::_string, 8);
  label.value.setString("none");
  tie_engine::relation* r = driver_.createRelation("d", {attribute("id", tie::_int), kind, label}, nullptr);
  // Only id and label are assigned. The column kind falls back to its default 7 in both rows,
  // while the assigned labels replace the default "none".
  bulkInsert(*r, {"id", "label"}, {{intAtom(1), narrowAtom("one")}, {intAtom(2), narrowAtom("two")}});
  EXPECT_EQ(dumpMismatches(file("d.ttr"), R"({"rows": [[1, 7, "one"], [2, 7, "two"]]})"), "");
}

TEST_F(BulkInsertTest, RefusedValueWritesNothingAndReadingCallsDoNothing) {
  tie_engine::relation* r =
      driver_.createRelation("s", {attribute("id", tie::_int), attribute("code", tie::_string, 3)}, nullptr);
  auto insert = startInsert(*r, {"id", "code"});
  tie_engine::cursor& c = *insert->cursor;
  EXPECT_FALSE(c.isValid());
  EXPECT_EQ(c.recordNumber(), 0u);
  insert->values = {intAtom(1), narrowAtom("abc")};
  c.appendRecord();
  // The code column is 3 wide: "abc" fills it exactly and is accepted, while the four characters
  // of "abcd" reach the limit of 4 given in the message.
  insert->values = {intAtom(2), narrowAtom("abcd")};
  try {
    c.appendRecord();
    ADD_FAILURE() << "no error";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "colTTRstring::getValue value exceeding (4 >= 4)");
  }
  // The refused row is not counted, so the number stays at the one record appended before it.
  EXPECT_EQ(c.recordNumber(), 1u);
  try {
    c.firstRecord({});
    ADD_FAILURE() << "no error";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "cursorTtr2c::firstRecord cannot use this call");
  }
  // Unlike firstRecord, these two calls return without an error, and the append after them still
  // becomes record 2.
  c.nextRecord();
  c.fetchColumns();
  insert->values = {intAtom(3), narrowAtom("xy")};
  c.appendRecord();
  EXPECT_EQ(c.recordNumber(), 2u);
  c.lastRecord();
  // The cursor goes back first, then the info it was created from.
  r->releaseCursor(std::move(insert->cursor));
  r->releaseCursorInfo(insert->infos[0]);
  EXPECT_EQ(dumpMismatches(file("s.ttr"), R"({"record_count": 2, "file_size": 1058, "rows": [[1, "abc"], [3, "xy"]]})"),
            "");
}

// Records whose codes end inside a byte: each record's byte count is measured
// by python in the finished variable area.
TEST_F(BulkInsertTest, MaxVarItemSizeIsTheLargestRecordsCodedBytes) {
  // Builds the code book that the street column refers to by the name "words"; the town column has
  // no book.
  runFixture("mktcb.py", {"build", file("words.tcb")}, "Abbey Road\nHigh Street\nLong Lane\nStation Road\n");
  tie_engine::relation* r = driver_.createRelation(
      "w",
      {attribute("street", tie::_wstring, 0, "words"), attribute("town", tie::_wstring), attribute("n", tie::_int)},
      nullptr);
  std::vector<std::vector<tie::atom>> rows;
  // The streets mix whole entries of the book, a single word, two entries joined and an empty
  // text, so the coded lengths differ from record to record.
  const char* streets[] = {"Abbey Road", "High Street", "Lane", "Long Lane Station Road", "", "Road"};
  // The town grows by one letter per row, from none to five, which varies the record sizes
  // further.
  for (int i = 0; i < 6; ++i) rows.push_back({wideAtom(streets[i]), wideAtom(std::string(i, 'x')), intAtom(i)});
  bulkInsert(*r, {"street", "town", "n"}, rows);
  // The dump needs the path of the book to decode the street column.
  std::vector<std::string> books{"words=" + file("words.tcb")};
  EXPECT_EQ(dumpMismatches(file("w.ttr"), R"({"rows": [["Abbey Road", "", 0], ["High Street", "x", 1],
      ["Lane", "xx", 2], ["Long Lane Station Road", "xxx", 3], ["", "xxxx", 4], ["Road", "xxxxx", 5]]})",
                           books),
            "");
  // Python chains the comparison: the size field must equal the largest per-record byte count, and
  // that count must be above zero.
  EXPECT_EQ(dumpEval(file("w.ttr"), "d['max_varitem_size'] == max(d['var_bytes']) > 0", books), "True");
  // The relation object still in memory must report the same size as the header on disk.
  EXPECT_EQ(static_cast<relationTtr2*>(r)->maxVarItemSize(),
            std::stoul(dumpEval(file("w.ttr"), "d['max_varitem_size']", books)));
}

TEST_F(BulkInsertTest, AbandonedInsertLeavesTheExistingFileAlone) {
  tie_engine::AttrInfoList attributes{attribute("id", tie::_int), attribute("name", tie::_wstring)};
  bulkInsert(*driver_.createRelation("fav", attributes, nullptr), {"id", "name"}, {{intAtom(1), wideAtom("kept")}});
  driver_.dropRelation("fav");
  // Read after the drop, which shows that dropping a relation leaves its file on disk and gives
  // the bytes to compare with later.
  std::string before = testsupport::readFile(file("fav.ttr"));

  // The final false leaves the insert unfinished, so its two rows must not reach the existing
  // file.
  bulkInsert(*driver_.createRelation("fav", attributes, nullptr), {"id", "name"},
             {{intAtom(2), wideAtom("a")}, {intAtom(3), wideAtom("b")}}, false);
  EXPECT_EQ(testsupport::readFile(file("fav.ttr")), before);
  driver_.dropRelation("fav");
  EXPECT_EQ(testsupport::readFile(file("fav.ttr")), before);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
  // The listing also catches any working file that an abandoned insert might leave beside the
  // relation.
  EXPECT_EQ(names, std::vector<std::string>{"fav.ttr"});

  // A finished insert replaces it.
  bulkInsert(*driver_.createRelation("fav", attributes, nullptr), {"id", "name"}, {{intAtom(4), wideAtom("new")}});
  EXPECT_EQ(dumpMismatches(file("fav.ttr"), R"({"rows": [[4, "new"]]})"), "");
}

TEST_F(BulkInsertTest, SameTickGivesTheSameMagicInstance) {
  testsupport::ScopedManualClock clock;
  clock.clock().setTick(123456);
  auto a = relationTtr2::createNew(driver_, {attribute("a", tie::_int)}, "a", wide(file("a.ttr")), nullptr);
  auto b = relationTtr2::createNew(driver_, {attribute("a", tie::_int)}, "b", wide(file("b.ttr")), nullptr);
  // Relation name and path differ here, so the equal values come from the tick alone.
  EXPECT_EQ(a->header().magicInstance, b->header().magicInstance);
  EXPECT_LE(a->header().magicInstance, 32767u);
  // The largest signed 32-bit tick must still give a value within 32767.
  clock.clock().setTick(0x7FFFFFFF);
  auto c = relationTtr2::createNew(driver_, {attribute("a", tie::_int)}, "c", wide(file("c.ttr")), nullptr);
  EXPECT_LE(c->header().magicInstance, 32767u);
}

TEST_F(BulkInsertTest, FullDiskWhileJoiningTheVariableAreaIsReported) {
  tie_engine::relation* r = driver_.createRelation("full", {attribute("name", tie::_wstring)}, nullptr);
  auto insert = startInsert(*r, {"name"});
  insert->values = {wideAtom("some text for the variable area")};
  insert->cursor->appendRecord();
  {
    // Writes fail only inside this block. The append before it succeeded, so the error belongs to
    // lastRecord, which joins the variable texts to the relation's file.
    testsupport::FailingWrites full;
    EXPECT_EQ(testsupport::errorOf([&] { insert->cursor->lastRecord(); }),
              "cursorTtr2r::lastRecord cannot append the variable area to a file '" + file("full.ttr") + "'");
  }
  r->releaseCursor(std::move(insert->cursor));
  r->releaseCursorInfo(insert->infos[0]);
  // After the failure and the release, no partial file may remain under the relation's name.
  EXPECT_FALSE(std::filesystem::exists(file("full.ttr")));
}

// Records and their codes are held in memory a block at a time: a full disk
// met when a block goes out is reported by the append that needed it, and one
// met by the last write-out at closing by lastRecord; the relation's file is
// never replaced by an incomplete one.
TEST_F(BulkInsertTest, HeldRecordsThatCannotGoOutAreReported) {
  tie_engine::relation* r = driver_.createRelation("many", {attribute("id", tie::_int)}, nullptr);
  auto insert = startInsert(*r, {"id"});
  std::string error = "no error";
  {
    testsupport::FailingWrites full;
    // Appends until the first error. The limit of 100000 rows ends the loop if none is reported,
    // and the comparison below then fails on "no error".
    for (int i = 0; i < 100000 && error == "no error"; ++i) {
      insert->values = {intAtom(i)};
      error = testsupport::errorOf([&] { insert->cursor->appendRecord(); });
    }
  }
  EXPECT_EQ(error, "cursorTtr2c::appendRecord cannot write to file " + file("many.ttr"));
  r->releaseCursor(std::move(insert->cursor));
  r->releaseCursorInfo(insert->infos[0]);
  EXPECT_FALSE(std::filesystem::exists(file("many.ttr")));

  // The header block goes to the start of the file, last.
  class FailingHeader : public platform::FileCalls {
   public:
    // Installs itself as the file calls for as long as the object lives; the destructor puts the
    // default back by passing null.
    FailingHeader() { platform::setFileCalls(this); }
    ~FailingHeader() override { platform::setFileCalls(nullptr); }
    int64_t seek(int descriptor, int64_t offset, int whence) override {
      // Remembers whether the latest seek went to the very start of the file. A later seek
      // elsewhere clears the mark, and writes made before the first seek pass through.
      atStart_ = offset == 0 && whence == SEEK_SET;
      return FileCalls::seek(descriptor, offset, whence);
    }
    int64_t write(int descriptor, const void* buffer, size_t count) override {
      if (!atStart_) return FileCalls::write(descriptor, buffer, count);
      // Behaves like a write on a full disk: the result is -1 and errno says why.
      errno = ENOSPC;
      return -1;
    }

   private:
    bool atStart_ = false;
  };
  r = driver_.createRelation("last", {attribute("name", tie::_wstring)}, nullptr);
  insert = startInsert(*r, {"name"});
  insert->values = {wideAtom("held until the end")};
  insert->cursor->appendRecord();
  {
    FailingHeader failing;
    // Whatever the failing call prints to stderr is captured and thrown away, which keeps it out
    // of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(testsupport::errorOf([&] { insert->cursor->lastRecord(); }),
              "cursorTtr2c::lastRecord cannot write out a file '" + file("last.ttr") + "'");
    testing::internal::GetCapturedStderr();
  }
  r->releaseCursor(std::move(insert->cursor));
  r->releaseCursorInfo(insert->infos[0]);
  EXPECT_FALSE(std::filesystem::exists(file("last.ttr")));
}

}  // namespace
