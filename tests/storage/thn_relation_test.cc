// Hash indexes on relation files: building them through the relation, opening
// them again, serving reads through the read cursor, and the driver opening
// the index files it found beside a relation.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/index_thn_ttr.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using namespace storagetest;
using testsupport::errorOf;
using tie_engine::indexThnTtr;
using tie_engine::relationTtr2;
using Rows = std::vector<tie_engine::RowNumber>;

// Builds hash indexes on small integer relations in a temporary directory and checks which files
// appear, which errors come back and which rows a read yields. Each test first writes a relation
// file from in-memory rows, then opens it and creates, drops or loads indexes on it. Reads go
// through rowsWhere, which turns column and value pairs into equality conjuncts and collects row
// numbers counted from 0. The last test leaves the shared driver aside and lets a second one find
// the index file while it opens the relation.
constexpr int kEqual = 13;

// The rows a read cursor yields for `column == value` (and, when given,
// `second == secondValue`).
Rows rowsWhere(tie_engine::relation& r, const std::string& column, int value, const std::string& second = "",
               int secondValue = 0) {
  // Owns the nodes for the whole call, because the predicate list below holds raw pointers to
  // them.
  std::vector<std::unique_ptr<tie::node>> owned;
  owned.push_back(
      std::make_unique<tie::cmpNode>(kEqual, tie::argNode(column), tie::constNode(tie::atom(value, tie::_int))));
  if (!second.empty()) {
    // The constant first: either order fixes the column.
    tie::constNode constant(tie::atom(secondValue, tie::_int));
    owned.push_back(std::make_unique<tie::cmpNode>(kEqual, constant, tie::argNode(second)));
  }
  tie_engine::PredicateList predicates;
  for (const auto& p : owned) predicates.push_back(p.get());
  tie_engine::AccessFlags read;
  read.read = true;
  std::vector<tie_engine::curInfo*> infos;
  // The cursor info is asked for one output column, so createCursor gets exactly one atom to fill.
  // The test looks at record numbers and leaves that atom unread.
  r.createCursorInfo(infos, r.name(), read, predicates, {{r.name(), column}}, {});
  tie::atom output;
  std::unique_ptr<tie_engine::cursor> cursor = r.createCursor(*infos[0], {&output}, {});
  Rows seen;
  for (cursor->firstRecord({}); cursor->isValid(); cursor->nextRecord()) seen.push_back(cursor->recordNumber());
  // The cursor was made from infos[0], so it is released before the info it came from.
  r.releaseCursor(std::move(cursor));
  r.releaseCursorInfo(infos[0]);
  return seen;
}

class ThnRelationTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Writes <name>.ttr with int columns and the rows, carrying `instance`.
  void writeRelation(const std::string& name, const std::vector<std::string>& columns,
                     const std::vector<std::vector<int>>& rows, unsigned instance = 77) {
    // The relation is described as JSON text. Column "k" with rows {{5}, {-3}} gives
    // {"magic_instance": 77, "columns": [{"name": "k", "type": 1}], "rows": [[5], [-3]]}. Names go
    // in unescaped, so they must not contain quotes or backslashes.
    std::string json = "{\"magic_instance\": " + std::to_string(instance) + ", \"columns\": [";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      json += (i ? ", " : "") + std::string("{\"name\": \"") + columns[i] + "\", \"type\": 1}";
    }
    json += "], \"rows\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      json += i ? ", [" : "[";
      for (std::size_t j = 0; j < rows[i].size(); ++j) json += (j ? ", " : "") + std::to_string(rows[i][j]);
      json += "]";
    }
    writeRelationFile(file(name + ".ttr"), json + "]}");
  }

  // Makes a new relation object on each call, so one test can hold several relations on the same
  // driver.
  std::unique_ptr<relationTtr2> open(const std::string& name) {
    return std::make_unique<relationTtr2>(driver_, name, wide(file(name + ".ttr")));
  }

  // Must stay declared before driver_, whose initializer already calls dir_.path(); members are
  // initialized in declaration order.
  testsupport::TempDir dir_;
  tie_engine::driverTtr driver_{wide(dir_.path() + "/"), false, false};
};

// Keys with repeats, negatives and single occurrences.
const std::vector<std::vector<int>> kKeyRows = {{5}, {-3}, {5}, {1000}, {-3}, {7}, {5}, {-40000}, {7}};

// The index file is named after the relation and the column, r_k.thn, while the index itself is
// registered under the name given to createIndex, r_k_idx.
TEST_F(ThnRelationTest, CreateIndexBuildsBesideTheRelationAndServesReads) {
  writeRelation("r", {"k"}, kKeyRows);
  std::unique_ptr<relationTtr2> r = open("r");
  r->createIndex("r_k_idx", {"k"}, "");
  ASSERT_TRUE(r->hasIndex("r_k_idx"));
  EXPECT_TRUE(std::filesystem::exists(file("r_k.thn")));
  EXPECT_FALSE(std::filesystem::exists(file("r_k.thn.tmp")));
  // The concrete type is needed to reach the header, which must carry 77, the default instance of
  // writeRelation. A null result ends the test here, before the pointer is used.
  auto* index = dynamic_cast<indexThnTtr*>(r->indexes().at("r_k_idx").get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->header().magicInstance, 77u);

  // Row numbers are positions in kKeyRows: key 5 stands at 0, 2 and 6. Key 6 occurs nowhere and
  // must give an empty list, not an error.
  const std::vector<std::pair<int, Rows>> cases = {
      {5, {0, 2, 6}}, {-3, {1, 4}}, {1000, {3}}, {-40000, {7}}, {7, {5, 8}}, {6, {}}};
  for (const auto& [key, rows] : cases) EXPECT_EQ(rowsWhere(*r, "k", key), rows) << "key " << key;

  // Dropping leaves the file; loading it again under the name serves the same.
  r->dropIndex("r_k_idx");
  EXPECT_TRUE(std::filesystem::exists(file("r_k.thn")));
  r->loadIndex("r_k_idx", wide(file("r_k.thn")));
  EXPECT_EQ(rowsWhere(*r, "k", -3), (Rows{1, 4}));
  EXPECT_EQ(errorOf<tie::tieError>([&] { r->loadIndex("r_k_idx", wide(file("r_k.thn"))); }),
            "relationTtr2::loadIndex index r_k_idx already exists");

  // Another relation's instance refuses the file.
  writeRelation("other", {"k"}, kKeyRows, 78);
  std::unique_ptr<relationTtr2> other = open("other");
  // rfind with position 0 can match only at the start of the message, so the result 0 means the
  // message begins with this text, whatever follows it.
  EXPECT_EQ(errorOf<tie::tieError>([&] { other->loadIndex("i", wide(file("r_k.thn"))); })
                .rfind("indexThnTtr::indexThnTtr wrong magic instance (file '" + file("r_k.thn") + "')", 0),
            0u);
  EXPECT_FALSE(other->hasIndex("i"));
}

TEST_F(ThnRelationTest, RefusedKeysLeaveNoIndex) {
  writeRelation("r", {"a", "b"}, {{1, 2}});
  std::unique_ptr<relationTtr2> r = open("r");
  struct Case {
    std::vector<std::string> keys;
    std::string file;
    std::string error;
  };
  // The two cases are refused in different functions: a single unknown key in attrIdx, and an
  // unknown second key after a known one in fillHeaders. Neither may leave an index, a finished
  // file or a temporary file.
  const std::vector<Case> cases = {
      {{"x"}, "r_x.thn", "relationTtr2::attrIdx cannot find attribute name 'x' (relation 'r')"},
      {{"a", "x"}, "r_a_x.thn", "indexThnTtr::fillHeaders cannot find attribute 'x' in relation 'r'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf<tie::tieError>([&] { r->createIndex("i", c.keys, ""); }), c.error);
    EXPECT_FALSE(r->hasIndex("i"));
    EXPECT_FALSE(std::filesystem::exists(file(c.file)));
    EXPECT_FALSE(std::filesystem::exists(file(c.file + ".tmp")));
  }
}

TEST_F(ThnRelationTest, CompactIndexIsBuiltButNeitherLoadedNorUsedForLists) {
  // A, B, ENTITY, MODEL
  const std::vector<std::vector<int>> rows = {{1, 2, 10, 20}, {1, 3, 11, 21}, {1, 2, 12, 22}, {4, 2, 13, 23}};
  writeRelation("r", {"A", "B", "ENTITY", "MODEL"}, rows);
  std::unique_ptr<relationTtr2> r = open("r");
  // With the compact option the file gets the extension .thd instead of .thn, and loadIndex below
  // refuses it for that extension.
  r->createIndex("r_ab", {"A", "B"}, "compact=ENTITY+MODEL");
  ASSERT_TRUE(r->hasIndex("r_ab"));
  EXPECT_TRUE(std::filesystem::exists(file("r_A_B.thd")));
  EXPECT_FALSE(std::filesystem::exists(file("r_A_B.thn")));
  EXPECT_EQ(dynamic_cast<indexThnTtr&>(*r->indexes().at("r_ab")).header().magicNumber, 0x42420407u);

  // Rows 0 and 2 hold A=1 and B=2; row 1 shares only A. The last query asks for A=4 and B=3, which
  // both occur, but in different rows, so nothing may match.
  EXPECT_EQ(rowsWhere(*r, "A", 1, "B", 2), (Rows{0, 2}));
  EXPECT_EQ(rowsWhere(*r, "A", 4, "B", 2), (Rows{3}));
  EXPECT_EQ(rowsWhere(*r, "A", 4, "B", 3), Rows{});

  EXPECT_EQ(errorOf<tie::tieError>([&] { r->loadIndex("again", wide(file("r_A_B.thd"))); }),
            "relationTtr2::loadIndex unsupported file extension file=" + file("r_A_B.thd"));
  EXPECT_FALSE(r->hasIndex("again"));
}

TEST_F(ThnRelationTest, FailedBuildLeavesEarlierFileAndRegistersNothing) {
  writeRelation("r", {"k"}, kKeyRows);
  std::unique_ptr<relationTtr2> r = open("r");
  // Creates the file that the failing build must not damage. Dropping the index unregisters it and
  // leaves the file on disk.
  r->createIndex("first", {"k"}, "");
  r->dropIndex("first");
  const std::string before = testsupport::readFile(file("r_k.thn"));
  {
    // The inner block limits the failing writes to this one build; the checks after it run once
    // the object is gone.
    testsupport::FailingWrites failing;
    EXPECT_NE(errorOf<tie::tieError>([&] { r->createIndex("second", {"k"}, ""); }), "no error");
  }
  EXPECT_FALSE(r->hasIndex("second"));
  EXPECT_EQ(testsupport::readFile(file("r_k.thn")), before);
  EXPECT_FALSE(std::filesystem::exists(file("r_k.thn.tmp")));
}

TEST_F(ThnRelationTest, DriverOpensIndexFilesWithTheRelation) {
  writeRelation("streets", {"name"}, kKeyRows);
  // The relation is a temporary that is destroyed at the end of this statement, before its index
  // file is renamed.
  open("streets")->createIndex("built", {"name"}, "");
  // The index was built under the name "built", but the driver is expected to register it under
  // the file name without its extension, streets_name_idx.
  std::filesystem::rename(file("streets_name.thn"), file("streets_name_idx.thn"));

  tie_engine::driverTtr driver(wide(dir_.path() + "/"), true, false);
  tie::base base;
  // The base is registered before the relation is fetched, so the index that the driver finds can
  // also be entered in base.indexes, which maps the index name to its relation.
  base.registerDriver(driver);
  tie_engine::relation* streets = driver.getRelation("streets");
  ASSERT_NE(streets, nullptr);
  EXPECT_TRUE(streets->hasIndex("streets_name_idx"));
  ASSERT_EQ(base.indexes.count("streets_name_idx"), 1u);
  EXPECT_EQ(base.indexes.at("streets_name_idx"), streets);
  EXPECT_EQ(rowsWhere(*streets, "name", 7), (Rows{5, 8}));
}

}  // namespace
