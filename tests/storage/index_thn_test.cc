// Hash index lookups against files written by tools/fixtures/mkthn.py from
// the format's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/index_thn_ttr.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using storagetest::expectTieError;

using storagetest::runFixture;
using storagetest::wide;
using tie_engine::indexThnTtr;
using tie_engine::PredicateList;
using tie_engine::positionTtr;
using Rows = std::vector<std::uint32_t>;

// Positions matter: a key item in a fixture names its column by its index here, so [0, 0] is ID at
// shift 0, and [1, 0], [2, 16] are A and B. A is a 16-bit short, hence B's shift of 16.
const tie_engine::AttrInfoList kAttributes = {tie::attrInfo("ID", tie::_int), tie::attrInfo("A", tie::_short),
                                              tie::attrInfo("B", tie::_short)};

// Builds column == value, or value == column with constantFirst; the index has to recognise both
// forms.
std::unique_ptr<tie::node> columnEquals(const std::string& column, std::int32_t value, bool constantFirst = false) {
  tie::argNode argument{attrName(column)};
  tie::constNode constant{tie::atom(value, tie::_int)};
  if (constantFirst) return std::make_unique<tie::cmpNode>(13, constant, argument);
  return std::make_unique<tie::cmpNode>(13, argument, constant);
}

// Reads a list to its end and checks that kNoRow stays put after one more advance. A null list
// gives no rows too, so tests that care about the difference compare the lookup with nullptr
// themselves.
Rows drain(std::unique_ptr<positionTtr> list) {
  Rows rows;
  if (!list) return rows;
  for (; list->current() != tie_engine::kNoRow; list->advance()) rows.push_back(list->current());
  list->advance();  // past the end: nothing happens
  EXPECT_EQ(list->current(), tie_engine::kNoRow);
  return rows;
}

// The opening bracket comes with the first value, so the vector must not be empty.
std::string join(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::int32_t v : values) out += (out.empty() ? "[" : ",") + std::to_string(v);
  return out + "]";
}

// A file over column ID of `keys` (one row each); answers python's bucket of
// every row.
std::vector<std::uint32_t> writeIndex(const std::string& path, std::uint32_t magic, std::uint32_t n,
                                      const std::vector<std::int32_t>& keys, const std::string& extra = "") {
  // Instance 77 is what the tests pass when they open the file, unless they pass 0 or want a
  // refusal. The text in extra goes behind the keys and brings its own leading comma.
  std::string json = "{\"magic\": " + std::to_string(magic) + ", \"instance\": 77, \"items\": [[0, 0]], \"n\": " +
                     std::to_string(n) + ", \"keys\": [";
  for (std::size_t i = 0; i < keys.size(); ++i) json += (i ? "," : "") + join({keys[i]});
  json += "]" + extra + "}";
  std::vector<std::uint32_t> buckets;
  // The script prints one bucket number per key, in row order, so buckets[i] belongs to row i.
  std::istringstream out(runFixture("mkthn.py", {"write", path}, json));
  for (std::uint32_t b; out >> b;) buckets.push_back(b);
  return buckets;
}

// The parameter is the magic number, which selects the entry width: 0x42420405 for 32-bit entries,
// 0x42420406 for 16-bit ones.
class IndexThnLookupTest : public ::testing::TestWithParam<std::uint32_t> {};

// Keys -50..500 at random plus 20 keys that occur once: every key's list is
// python's bucket, ascending; a read of the rows equal to the key finds them.
TEST_P(IndexThnLookupTest, ListsAreThePythonBuckets) {
  testsupport::TempDir dir;
  std::mt19937 random(9);
  std::vector<std::int32_t> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back(static_cast<std::int32_t>(random() % 551) - 50);
  // Inserting moves later rows up, so the buckets and row numbers are taken from the finished
  // list.
  for (int i = 0; i < 20; ++i) keys.insert(keys.begin() + random() % keys.size(), 1000 + i);
  std::string path = dir.file("r_ID.thn");
  std::vector<std::uint32_t> buckets = writeIndex(path, GetParam(), 3001, keys);
  ASSERT_EQ(buckets.size(), keys.size());
  std::map<std::uint32_t, Rows> byBucket;
  std::map<std::int32_t, std::uint32_t> bucketOfKey;
  for (std::uint32_t row = 0; row < keys.size(); ++row) {
    // Rows arrive in ascending order, so each list is in the order the index must give. Grouping
    // by bucket and not by key allows an exact comparison even where keys collide.
    byBucket[buckets[row]].push_back(row);
    bucketOfKey[keys[row]] = buckets[row];
  }

  indexThnTtr index("r_ID", wide(path), 77);
  for (auto [key, bucket] : bucketOfKey) {
    // Even keys put the constant on the left, so both forms of the comparison are used.
    std::unique_ptr<tie::node> equality = columnEquals("ID", key, key % 2 == 0);
    EXPECT_EQ(drain(index.lookup({equality.get()}, kAttributes)), byBucket[bucket]) << key;
  }
  // An empty bucket answers -1 at once.
  for (std::int32_t key = 2000;; ++key) {
    std::uint64_t bucket = static_cast<std::uint64_t>(key) % 3001;
    if (byBucket.count(bucket) != 0) continue;
    std::unique_ptr<tie::node> equality = columnEquals("ID", key);
    EXPECT_TRUE(drain(index.lookup({equality.get()}, kAttributes)).empty());
    break;
  }
}

// An index kept open reads its entries in place from the mapping; cut short
// since, it reads the entries still in the file as before and fails on one
// past the cut as a read of the file fails.
TEST_P(IndexThnLookupTest, AnOpenIndexCutShortFailsAsItsFileReads) {
  testsupport::TempDir dir;
  std::string path = dir.file("r_ID.thn");
  writeIndex(path, GetParam(), 5, {3, 1, 8, 3});  // key 1 alone in bucket 1, keys 3 and 8 in bucket 3
  const bool wide32 = GetParam() == 0x42420405u;
  indexThnTtr index("r_ID", wide(path), 77);
  // Keeps the file open across lookups, so that the cut below happens underneath an index already
  // in use.
  index.setPersistent(true);
  std::unique_ptr<tie::node> one = columnEquals("ID", 1), three = columnEquals("ID", 3);
  EXPECT_EQ(drain(index.lookup({one.get()}, kAttributes)), Rows{1});
  // Leaves the header and the entries of buckets 0 and 1. Key 1 still works, as a bucket with a
  // single row keeps it in the entry itself; bucket 3's entry now lies past the end. With 32-bit
  // entries the file ends at 37 + 8 = 45 bytes.
  std::filesystem::resize_file(path, index.header().hashOffset + 2 * (wide32 ? 4 : 2));
  EXPECT_EQ(drain(index.lookup({one.get()}, kAttributes)), Rows{1});
  // The lookup itself throws, before there is a list to advance. The reader named in the message
  // depends on the entry width.
  expectTieError([&] { index.lookup({three.get()}, kAttributes); },
                 std::string(wide32 ? "posThnTtr::posThnTtr" : "PositionNumShort::PositionNumShort") +
                     " cannot read a value from index file '" + path + "'");
  // Pairs with the setPersistent(true) above.
  index.setPersistent(false);
}

// Runs each test above once for 32-bit and once for 16-bit entries.
INSTANTIATE_TEST_SUITE_P(EntryWidths, IndexThnLookupTest, ::testing::Values(0x42420405u, 0x42420406u));

TEST(IndexThnTest, SingleRowEntriesAndChains) {
  testsupport::TempDir dir;
  std::string path = dir.file("r.thn");
  // N = 5: keys 3 and 8 share bucket 3; key 1 is alone in bucket 1.
  writeIndex(path, 0x42420406, 5, {3, 1, 8, 3});
  // The dump shows how the file stores the two cases: row 1 directly in its entry, rows 0, 2 and 3
  // as a chain.
  std::string dump = runFixture("mkthn.py", {"dump", path});
  EXPECT_NE(dump.find("single 1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("chain 0 0 2 3"), std::string::npos) << dump;
  indexThnTtr index("r", wide(path), 0);
  std::unique_ptr<tie::node> one = columnEquals("ID", 1), eight = columnEquals("ID", 8);
  EXPECT_EQ(drain(index.lookup({one.get()}, kAttributes)), Rows{1});
  // 8 % 5 and 3 % 5 are both 3. The index answers candidates only, so whoever uses the list still
  // has to compare the key.
  EXPECT_EQ(drain(index.lookup({eight.get()}, kAttributes)), (Rows{0, 2, 3}));  // key 3's rows come too
}

TEST(IndexThnTest, CoversOnlyWhatFixesEveryKeyColumn) {
  testsupport::TempDir dir;
  std::string path = dir.file("r_A_B.thn");
  // Key columns A (shift 0) and B (shift 16).
  runFixture("mkthn.py", {"write", path},
             R"({"magic": 1111622661, "items": [[1, 0], [2, 16]], "n": 7, "keys": [[1, 2], [1, 3], [2, 2], [1, 2]]})");
  // The request names no instance, and opening with 0 accepts whatever the file holds.
  indexThnTtr index("r_A_B", wide(path), 0);
  EXPECT_EQ(index.keyCount(), 2u);
  std::unique_ptr<tie::node> a1 = columnEquals("A", 1), a2 = columnEquals("A", 2, true), b2 = columnEquals("B", 2),
                             id = columnEquals("ID", 2);
  // Neither of these fixes column A of the index: the first compares it with another column
  // instead of a constant, the second belongs to relation s.
  tie::cmpNode twoColumns(13, tie::argNode(attrName("A")), tie::argNode(attrName("B")));
  tie::cmpNode otherRelation(13, tie::argNode(attrName("s", "A")), tie::constNode(tie::atom(1, tie::_int)));

  // Nothing fixes B, so there is no complete key to hash. covers must then leave the list as it
  // was, and lookup answers null instead of an empty list.
  PredicateList partial = {a1.get(), id.get()};
  EXPECT_FALSE(index.covers(partial, kAttributes));
  EXPECT_EQ(partial, (PredicateList{a1.get(), id.get()}));
  EXPECT_EQ(index.lookup(partial, kAttributes), nullptr);
  PredicateList columns = {&twoColumns, b2.get()};
  EXPECT_FALSE(index.covers(columns, kAttributes));

  // Of two conjuncts on A the first is used: A == 1 and B == 2 are rows 0 and 3.
  PredicateList all = {id.get(), a1.get(), &otherRelation, a2.get(), b2.get()};
  // Looked up before covers, which takes conjuncts out of the list. The key 1 | 2 << 16 = 131073
  // falls in bucket 5 of 7; the other two keys fall in 0 and 6, so the rows are exact.
  EXPECT_EQ(drain(index.lookup(all, kAttributes)), (Rows{0, 3}));
  EXPECT_TRUE(index.covers(all, kAttributes));
  // Only the two conjuncts used for the key are removed. A == 2 stays, because the index has not
  // applied it and the caller must still test it.
  EXPECT_EQ(all, (PredicateList{id.get(), &otherRelation, a2.get()}));
  // With A == 2 in front, that is the one used, and only row 2 has (2, 2).
  PredicateList swapped = {a2.get(), b2.get()};
  EXPECT_EQ(drain(index.lookup(swapped, kAttributes)), Rows{2});
}

TEST(IndexThnTest, OpeningChecksTheHeader) {
  testsupport::TempDir dir;
  std::string path = dir.file("r.thn");
  struct Case {
    const char* what;
    std::string extra;
    std::uint32_t instance;
    std::string error;  // %p: the path; empty: opens
  };
  // The header takes 32 bytes plus 5 for each key item, 37 here, so 20 bytes are too few. Claiming
  // 9 items asks for 32 + 45 = 77 bytes of a file that ends after 37 + 3 * 4 = 49.
  const Case cases[] = {
      {"another instance", "", 78, "indexThnTtr::indexThnTtr wrong magic instance (file '%p') ... indices mixing"},
      {"instance 0 accepts any", "", 0, ""},
      {"20 bytes", ", \"truncate\": 20", 77, "indexThnTtr::indexThnTtr cannot read header block from file '%p'"},
      {"fewer key items", ", \"header\": {\"num_key_items\": 9}", 77,
       "indexThnTtr::indexThnTtr cannot read header block from file '%p'"},
      {"wrong magic", ", \"header\": {\"magic_number\": 7}", 77,
       "indexThnTtr::indexThnTtr wrong magic number (file '%p' format not recognised)"},
  };
  for (const Case& c : cases) {
    // Written afresh for each case, so one case's damage does not reach the next.
    writeIndex(path, 0x42420405, 3, {1, 2}, c.extra);
    std::string error = c.error;
    if (std::size_t at = error.find("%p"); at != std::string::npos) error.replace(at, 2, path);
    SCOPED_TRACE(c.what);
    if (error.empty()) {
      // Constructing the index is the whole test: the header is checked on opening, before a
      // lookup.
      EXPECT_NO_THROW(indexThnTtr("r", wide(path), c.instance));
    } else {
      expectTieError([&] { indexThnTtr("r", wide(path), c.instance); }, error);
    }
  }
}

TEST(IndexThnTest, RefusesAChainCountTheFileCannotHold) {
  testsupport::TempDir dir;
  std::string path = dir.file("r.thn");
  // Both keys are even, so with two buckets they meet in bucket 0.
  writeIndex(path, 0x42420405, 2, {2, 4});  // one chain in bucket 0
  std::string bytes = testsupport::readFile(path);
  // The overflow area starts behind the 37 header bytes and two 4-byte entries, at 45, and its
  // first value is the chain's row count. The bytes put there are 0x7FFFFFFF in little-endian
  // order.
  std::size_t overflow = 32 + 5 + 2 * 4;
  bytes.replace(overflow, 4, "\xFF\xFF\xFF\x7F");
  testsupport::writeFile(path, bytes);
  // Opening succeeds, since the header is intact; the count is met only when the chain is read.
  indexThnTtr index("r", wide(path), 0);
  std::unique_ptr<tie::node> two = columnEquals("ID", 2);
  expectTieError([&] { index.lookup({two.get()}, kAttributes); },
                 "posThtTtr::posThtTtr cannot read a value from index file");
}

TEST(IndexThnTest, PersistenceInfoAndCompactKind) {
  testsupport::TempDir dir;
  std::string path = dir.file("r_ID.thn");
  writeIndex(path, 0x42420405, 3, {1, 2, 2});
  indexThnTtr index("r_ID", wide(path), 77);
  // Users are counted, and the count stops at zero. If this call took it to -1, the true, true,
  // false below would end at 0 with the file closed, and the check for an open file would fail.
  index.setPersistent(false);  // no user: nothing
  EXPECT_EQ(index.openFile(), nullptr);
  index.setPersistent(true);
  index.setPersistent(true);
  index.setPersistent(false);
  EXPECT_NE(index.openFile(), nullptr);
  std::unique_ptr<tie::node> two = columnEquals("ID", 2);
  EXPECT_EQ(drain(index.lookup({two.get()}, kAttributes)), (Rows{1, 2}));
  // The last user leaves, and the file is closed.
  index.setPersistent(false);
  EXPECT_EQ(index.openFile(), nullptr);
  // The offsets follow from the layout: the entries start at 37, and three of 4 bytes put the
  // overflow area at 49. Rows 1 and 2 share key 2, hence the longest chain of 2.
  EXPECT_EQ(index.infoText(), "THN specific info for name=r_ID\n filename=" + path +
                                  "\n magic_instance=77\n num_hash_items=3\n hash_offset=37\n overflow_offset=49\n"
                                  " max_chain_len=2\n strength=1\n num_key_items=1\n magic_number=1111622661\n");

  std::string compact = dir.file("r_ID.thd");
  writeIndex(compact, 0x42420407, 3, {1, 2}, ", \"values\": [12345, 678]");
  indexThnTtr compactIndex("r_ID", wide(compact), 0);
  PredicateList list = {two.get()};
  // ID == 2 fixes the only key column, yet a compact index answers null: its entries carry packed
  // column values, not row numbers to list.
  EXPECT_EQ(compactIndex.lookup(list, kAttributes), nullptr);
  EXPECT_NE(compactIndex.infoText().find("magic_number=1111622663"), std::string::npos);
  EXPECT_FALSE(compactIndex.acceptsCursor(nullptr));
  EXPECT_FALSE(compactIndex.isTransient());
}

}  // namespace
