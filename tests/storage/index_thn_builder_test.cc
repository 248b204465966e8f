// The hash index builder over memory relations, against index files that
// tools/fixtures/mkthn.py writes from the format's tables for the same keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "foundation/filedriver/file_operations.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/driver_mem1.h"
#include "storage/index_thn_ttr.h"
#include "support/error_text.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using storagetest::expectTieError;

using storagetest::runFixture;
using storagetest::wide;
using tie_engine::indexThnTtr;
using Rows = std::vector<std::uint32_t>;

// Each test fills a memory relation "r", has indexThnTtr build an index file from it in a
// temporary directory, and then compares that file's bytes with what mkthn.py writes for the same
// keys, or looks keys up in it. The relation has to exist before build runs, because build fetches
// it from the driver by name.
class IndexBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { database.registerDriver(driver); }

  // Relation "r" with the columns, filled with the rows (one value per column).
  tie_engine::relation* makeRelation(const std::vector<tie::attrInfo>& columns,
                                     const std::vector<std::vector<std::int32_t>>& rows) {
    // The name is fixed, so a test that wants a second relation drops "r" first.
    tie_engine::relation* r = driver.createRelation("r", columns, nullptr);
    tie_engine::AttrNameList pairs;
    for (const tie::attrInfo& c : columns) pairs.emplace_back("r", c.name);
    std::vector<tie_engine::curInfo*> list;
    r->createCursorInfo(list, "r", {}, {}, {}, pairs);
    // Sized once and never grown: inputs holds pointers to these atoms, and a reallocation would
    // leave them dangling.
    std::vector<tie::atom> values(columns.size());
    tie_engine::AtomList inputs;
    for (tie::atom& v : values) inputs.push_back(&v);
    std::unique_ptr<tie_engine::cursor> c = r->createCursor(*list[0], {}, inputs);
    for (const auto& row : rows) {
      // The cursor takes its record from the atoms bound through inputs, so each row is written
      // into them before appendRecord. A row may not have more values than there are columns.
      for (std::size_t i = 0; i < row.size(); ++i) values[i].setTyped(row[i], columns[i].type());
      c->appendRecord();
    }
    // The cursor was created from list[0], so it is released before the cursor info.
    r->releaseCursor(std::move(c));
    r->releaseCursorInfo(list[0]);
    return r;
  }

  // The record count is passed in, not counted here, so a test can claim 32,767 rows over an empty
  // relation. Instance 4242 is also what pythonFile writes; with different numbers the two files
  // could not match. Builds that keep the default file name replace each other's file.
  std::unique_ptr<indexThnTtr> build(const std::vector<std::string>& keys, std::uint32_t rows,
                                     const std::string& options = "", const std::string& file = "r_K.thn") {
    return std::make_unique<indexThnTtr>(keys, "r_idx", wide(dir.file(file)), *driver.getRelation("r"), rows, 4242,
                                         options);
  }

  // mkthn.py's file for the same keys, for comparison.
  std::string pythonFile(std::uint32_t magic, std::uint32_t n, const std::string& items, const std::string& keys,
                         const std::string& extra = "") {
    // The file has its own name, so it never overwrites the index under test. The text in extra
    // goes straight behind the keys and must therefore bring its own leading comma.
    std::string path = dir.file("python.thn");
    runFixture("mkthn.py", {"write", path},
               "{\"magic\": " + std::to_string(magic) + ", \"instance\": 4242, \"items\": " + items +
                   ", \"n\": " + std::to_string(n) + ", \"keys\": " + keys + extra + "}");
    return testsupport::readFile(path);
  }

  // Members are destroyed in reverse order: the database goes first, then the driver registered
  // with it, and the directory with the index files last.
  testsupport::TempDir dir;
  tie_engine::driverMem1 driver;
  tie::base database;
};

// Takes only the first `columns` values of each row, so a test can pass whole rows when its key
// columns come first: {1, 2, 0, 5, 0} and {1, 3, 0, 6, 0} with 2 columns give [[1,2],[1,3]].
std::string keysJson(const std::vector<std::vector<std::int32_t>>& rows, std::size_t columns) {
  std::string out = "[";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += r ? ",[" : "[";
    for (std::size_t c = 0; c < columns; ++c) out += (c ? "," : "") + std::to_string(rows[r][c]);
    out += "]";
  }
  return out + "]";
}

// Answers the rows of the bucket that the column == value pairs lead to, which may include rows of
// other keys. A null list, when the index cannot be used, and an empty bucket both come back as no
// rows.
Rows lookup(indexThnTtr& index, const tie_engine::AttrInfoList& attributes,
            const std::vector<std::pair<std::string, std::int32_t>>& equalities) {
  // The predicate list holds bare pointers, so the nodes are owned here until the position list
  // has been read to its end.
  std::vector<std::unique_ptr<tie::node>> owned;
  tie_engine::PredicateList conjuncts;
  for (const auto& [column, value] : equalities) {
    owned.push_back(std::make_unique<tie::cmpNode>(13, tie::argNode(attrName(column)),
                                                   tie::constNode(tie::atom(value, tie::_int))));
    conjuncts.push_back(owned.back().get());
  }
  std::unique_ptr<tie_engine::positionTtr> list = index.lookup(conjuncts, attributes);
  Rows rows;
  for (; list && list->current() != tie_engine::kNoRow; list->advance()) rows.push_back(list->current());
  return rows;
}

// 10,000 rows of keys -50..500 and 20 keys that occur once: the file equals
// python's, byte for byte, and every key's list holds its rows in order.
TEST_F(IndexBuilderTest, BuildsPythonsFileAndFindsEveryKey) {
  // The fixed seed gives the same rows on every run.
  std::mt19937 random(4);
  std::vector<std::vector<std::int32_t>> rows;
  for (int i = 0; i < 10000; ++i) rows.push_back({static_cast<std::int32_t>(random() % 551) - 50});
  // Inserting at random places moves later rows up, so row numbers are taken only once all 10,020
  // rows are in.
  for (int i = 0; i < 20; ++i) rows.insert(rows.begin() + random() % rows.size(), {1000 + i});
  tie_engine::relation* r = makeRelation({tie::attrInfo("K", tie::_int)}, rows);
  std::unique_ptr<indexThnTtr> index = build({"K"}, rows.size());
  EXPECT_EQ(index->header().numHashItems, 10037u);  // the first prime not below 10,020
  std::string built = testsupport::readFile(dir.file("r_K.thn"));
  // Compared inside EXPECT_TRUE, so a mismatch prints the short message instead of two binary
  // strings of more than 20,000 bytes.
  EXPECT_TRUE(built == pythonFile(0x42420406, 10037, "[[0, 0]]", keysJson(rows, 1))) << "files differ";
  EXPECT_FALSE(fileExists(wide(dir.file("r_K.thn.tmp")), false));

  std::map<std::int32_t, Rows> byKey;
  // Rows are visited in ascending order, so each list is already sorted, as std::includes requires
  // of both its ranges.
  for (std::uint32_t row = 0; row < rows.size(); ++row) byKey[rows[row][0]].push_back(row);
  // Opened anew from the file, so the lookups depend on what was written and not on state the
  // builder still holds.
  indexThnTtr opened("r_idx", wide(dir.file("r_K.thn")), 4242);
  for (const auto& [key, expected] : byKey) {
    Rows found = lookup(opened, r->attributes(), {{"K", key}});
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    // Inclusion, not equality: keys that share a bucket share its list, so found may hold more
    // rows than this key's own.
    EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end())) << key;
  }
}

TEST_F(IndexBuilderTest, SizesTheHashAreaAndChoosesTheEntryWidth) {
  std::vector<std::vector<std::int32_t>> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back({i % 300});
  makeRelation({tie::attrInfo("K", tie::_int)}, rows);
  // The size is the first prime not below rows * hash_coef: 1000 * 2.5 = 2500 gives 2503. The
  // option is found between other options.
  EXPECT_EQ(build({"K"}, 1000, "x,hash_coef=2.5,y")->header().numHashItems, 2503u);
  // Zero and negative factors end at the smallest size, 2, and a bare hash_coef acts like a factor
  // of 1: the first prime from 1000 on is 1009.
  EXPECT_EQ(build({"K"}, 1000, "hash_coef=0")->header().numHashItems, 2u);
  EXPECT_EQ(build({"K"}, 1000, "hash_coef")->header().numHashItems, 1009u);
  EXPECT_EQ(build({"K"}, 1000, "hash_coef=-3")->header().numHashItems, 2u);
  // 1000 * 1e7 asks for 10,000,000,000 buckets, more than 32-bit offsets can reach even at one
  // byte each.
  expectTieError([&] { build({"K"}, 1000, "hash_coef=1e7"); },
                 "indexThnTtr::fillHeaders hash area of relation 'r' exceeds 32-bit offsets");

  // The entry width follows the record count the relation reports.
  driver.dropRelation("r");
  // The relation stays empty from here on, so the counts passed to build below are claims that no
  // real rows back.
  makeRelation({tie::attrInfo("K", tie::_int)}, {});
  std::unique_ptr<indexThnTtr> empty = build({"K"}, 0);
  EXPECT_EQ(empty->header().numHashItems, 2u);
  EXPECT_EQ(empty->header().maxChainLen, 0u);
  std::string bytes = testsupport::readFile(dir.file("r_K.thn"));
  // 37 bytes of header with one key item, then two entries of 2 bytes. An empty bucket is an entry
  // with all bits set.
  EXPECT_EQ(bytes.size(), 37u + 4u);
  EXPECT_EQ(bytes.substr(37), "\xFF\xFF\xFF\xFF");
  // 32,766 is the largest count that still gets 16-bit entries; one more switches to 32-bit ones.
  EXPECT_EQ(build({"K"}, 32766)->header().magicNumber, 0x42420406u);
  EXPECT_EQ(build({"K"}, 32767)->header().magicNumber, 0x42420405u);
  // A bare "size" forces the wide entries even for 10 rows, while "size=small" asks for the short
  // ones and is an error, not a silent switch, when the count is too large.
  EXPECT_EQ(build({"K"}, 10, "size")->header().magicNumber, 0x42420405u);
  EXPECT_EQ(build({"K"}, 10, "size=small")->header().magicNumber, 0x42420406u);
  expectTieError([&] { build({"K"}, 32767, "size=small"); },
                 "indexThnTtr::indexThnTtr cannot force size=small, num of records (32767) exceeds "
                 "THT_RECNO_MASK_SHORT in relation 'r'");
}

// 16,000 rows with every key twice need chain offsets past 0x7FFF: the file
// is written with 32-bit entries.
TEST_F(IndexBuilderTest, FallsBackToWideEntries) {
  std::vector<std::vector<std::int32_t>> rows;
  // Rows 2k and 2k + 1 both hold key k, so each of the 8,000 keys needs a chain of two.
  for (int i = 0; i < 16000; ++i) rows.push_back({i / 2});
  tie_engine::relation* r = makeRelation({tie::attrInfo("K", tie::_int)}, rows);
  std::unique_ptr<indexThnTtr> index = build({"K"}, rows.size());
  // 16,000 rows are below the 32,767 limit, so the count alone would have chosen 16-bit entries;
  // it is the chains that force the wide ones.
  EXPECT_EQ(index->header().magicNumber, 0x42420405u);
  // There are at least as many buckets as rows, so keys 0 to 7999 do not collide and no chain
  // grows past its own two rows.
  EXPECT_EQ(index->header().maxChainLen, 2u);
  indexThnTtr opened("r_idx", wide(dir.file("r_K.thn")), 0);
  for (std::int32_t key : {0, 4001, 7999}) {
    Rows found = lookup(opened, r->attributes(), {{"K", key}});
    // Key 4001, for example, must give rows 8002 and 8003.
    Rows expected = {2u * key, 2u * key + 1};
    EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end())) << key;
  }
}

TEST_F(IndexBuilderTest, LaysOutKeysAndRefusesOthers) {
  std::vector<std::vector<std::int32_t>> rows = {{1, 2, 0, 5, 0}, {1, 3, 0, 6, 0}, {-2, 2, 0, 7, 0}, {1, 2, 0, 8, 0}};
  tie_engine::relation* r = makeRelation({tie::attrInfo("A", tie::_short), tie::attrInfo("B", tie::_ushort),
                                          tie::attrInfo("D", tie::_double), tie::attrInfo("C", tie::_int24),
                                          tie::attrInfo("L", tie::_longlong)},
                                         rows);
  std::unique_ptr<indexThnTtr> two = build({"A", "B"}, 4);
  ASSERT_EQ(two->keyItems().size(), 2u);
  // Each key column starts at the bit where the previous one ends: A is a 16-bit short, so B is
  // shifted by 16. Below, the 24-bit C in front of A moves A to 24.
  EXPECT_EQ(two->keyItems()[1].shift, 16);
  EXPECT_EQ(testsupport::readFile(dir.file("r_K.thn")),
            pythonFile(0x42420406, 5, "[[0, 0], [1, 16]]", keysJson(rows, 2)));
  indexThnTtr opened("r_idx", wide(dir.file("r_K.thn")), 0);
  // Exact here: 1 | 2 << 16 = 131073 falls in bucket 3 of 5, while row 1's key 196609 falls in
  // bucket 4.
  EXPECT_EQ(lookup(opened, r->attributes(), {{"A", 1}, {"B", 2}}), (Rows{0, 3}));
  // The conjuncts come in the opposite order of the key columns, so they have to be matched by
  // column and not by position.
  Rows negative = lookup(opened, r->attributes(), {{"B", 2}, {"A", -2}});  // row 1 shares the bucket
  EXPECT_NE(std::find(negative.begin(), negative.end(), 2u), negative.end());
  EXPECT_EQ(build({"C", "A"}, 4)->keyItems()[1].shift, 24);

  struct Case {
    std::vector<std::string> keys;
    std::string options;
    std::string error;
  };
  // L fills all 64 bits by itself, which leaves no room for A. The relation has no ENTITY or MODEL
  // column, so the last two errors also show that the key columns are judged before the packed
  // ones. With compact=, a third key column is refused although 16 + 16 + 24 is only 56 bits.
  const Case cases[] = {
      {{"L", "A"}, "", "indexThnTtr::fillHeaders no more 64-bit space in a numeric index of relation 'r'"},
      {{"D"}, "", "indexThnTtr::fillHeaders attribute 'D' in relation 'r' has no integral type"},
      {{"A", "x"}, "", "indexThnTtr::fillHeaders cannot find attribute 'x' in relation 'r'"},
      {{"A", "B"}, "compact", "indexThnTtr::fillHeaders compact index needs two key columns and a compact= pair in relation 'r'"},
      {{"A"}, "compact=ENTITY+MODEL", "indexThnTtr::fillHeaders compact index needs two key columns and a compact= pair in relation 'r'"},
      {{"A", "B", "C"}, "compact=ENTITY+MODEL", "indexThnTtr::fillHeaders no more 64-bit space in a numeric index of relation 'r'"},
  };
  for (const Case& c : cases) {
    expectTieError([&] { build(c.keys, 4, c.options, "bad.thn"); }, c.error);
    // No other test step writes bad.thn, so finding neither name proves that the refused build
    // left nothing behind.
    EXPECT_FALSE(fileExists(wide(dir.file("bad.thn")), false));
    EXPECT_FALSE(fileExists(wide(dir.file("bad.thn.tmp")), false));
  }
}

// "compact=ENTITY+MODEL" packs ENTITY, the low 16 bits of MODEL and
// ((B & 0xFF) << 8 | A) & 0x7FFF into each row's 64-bit value.
TEST_F(IndexBuilderTest, CompactEntriesPackFourColumns) {
  // Row 0 packs to 0x7203 from (0xF2 << 8 | 3) & 0x7FFF, then 0x2345 from MODEL, then 0x000186A0
  // from ENTITY. The other rows cover a negative ENTITY, a repeated key that needs a chain, and
  // fields with all bits set.
  std::vector<std::vector<std::int32_t>> rows = {
      {3, 0x1F2, 100000, 0x12345}, {4, 7, -5, 9}, {3, 0x1F2, 7, 8}, {0x7FFF, 0x7F, 1, 0xFFFF}};
  makeRelation({tie::attrInfo("A", tie::_int), tie::attrInfo("B", tie::_int), tie::attrInfo("ENTITY", tie::_int),
                tie::attrInfo("MODEL", tie::_int)},
               rows);
  // The first compact= pair names columns the relation lacks; the build goes on to the second.
  std::unique_ptr<indexThnTtr> index = build({"A", "B"}, 4, "compact=UNILABEL+TYPE compact=ENTITY+MODEL", "r.thd");
  EXPECT_EQ(index->header().magicNumber, 0x42420407u);
  // The input lines repeat the rows in decimal (498 is 0x1F2, 74565 is 0x12345) and must change
  // together with them. Python prints the list in a form that is also valid JSON, so it goes into
  // the request unchanged.
  std::string packed = testsupport::runPython(
      "import sys\n"
      "out = []\n"
      "for line in sys.stdin.read().split('\\n'):\n"
      "    if not line: continue\n"
      "    a, b, e, m = (int(v) for v in line.split())\n"
      "    out.append((e & 0xFFFFFFFF) | (m & 0xFFFF) << 32 | ((((b & 0xFF) << 8) | a) & 0x7FFF) << 48)\n"
      "print(out)\n",
      "3 498 100000 74565\n4 7 -5 9\n3 498 7 8\n32767 127 1 65535\n");
  EXPECT_EQ(testsupport::readFile(dir.file("r.thd")),
            pythonFile(0x42420407, 5, "[[0, 0], [1, 32]]", keysJson(rows, 2), ", \"values\": " + packed));
}

// A build that fails half way leaves no file; an index built before stays.
TEST_F(IndexBuilderTest, FailedBuildLeavesNoFile) {
  makeRelation({tie::attrInfo("K", tie::_int)}, {{1}, {2}, {1}});
  // This first build supplies the file that the failing one must not damage.
  build({"K"}, 3);
  std::string before = testsupport::readFile(dir.file("r_K.thn"));
  {
    // Confined to this block so that it is gone before the file is read back below.
    testsupport::FailingWrites failing;
    EXPECT_THROW(build({"K"}, 3), tie::tieError);
  }
  EXPECT_EQ(testsupport::readFile(dir.file("r_K.thn")), before);
  EXPECT_FALSE(fileExists(wide(dir.file("r_K.thn.tmp")), false));
}

}  // namespace
