// The variable-area manager's coded bit stream, against tools/fixtures/tcb.py.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_cursor.h"
#include "fixtures.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/codebook_source.h"
#include "storage/helpers_ttr.h"
#include "support/test_support.h"

namespace {

using storagetest::lines;

using storagetest::wide;
using tie_engine::colTTR;
using tie_engine::colTTRCommonVar;
using tie_engine::ColumnHeader;
using Bytes = std::vector<std::uint8_t>;

// Codecs by codec name; the prefix must be the one the test expects.
class TableSource : public tie_engine::CodebookSource {
 public:
  // Pointers only: the fixture owns the codecs, which must outlive the map. A codec name that is
  // not in it makes at() throw std::out_of_range in codebook().
  std::map<std::string, tie_engine::ACompress*> codecs;
  std::string expectedPrefix;
  tie_engine::ACompress& codebook(const std::string& codecName, const std::string& prefix) override {
    EXPECT_EQ(prefix, expectedPrefix);
    return *codecs.at(codecName);
  }
};

// Builds just the header fields these tests need. A coded column takes 6 bytes in the record, any
// other 4, so the offsets given by the callers have to follow those widths.
ColumnHeader column(const std::string& name, std::uint32_t type, std::uint32_t flags, std::uint32_t offset,
                    const std::string& codec) {
  ColumnHeader h;
  h.storedType = type;
  h.width = flags & tie_engine::kColumnCoded ? 6 : 4;
  h.offset = offset;
  h.flags = flags;
  h.name = name;
  h.codecName = codec;
  return h;
}

// The loop variable is unsigned so that bytes from 0x80 up index the digit table correctly: 0xE1
// gives 14 and 1, hence "e1".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reads the record's first four bytes, low byte first, as the bit position where its coded values
// start: 2C 01 00 00 gives 300. The top byte is widened before the shift because a value of 0x80
// or more would otherwise reach the sign bit of an int.
std::uint32_t prefixOf(const Bytes& record) {
  return record[0] | (record[1] << 8) | (record[2] << 16) | (static_cast<std::uint32_t>(record[3]) << 24);
}

// The start prefix, then name, id and city. The sum must agree with the offsets 4, 10 and 14 in
// headers_, since the codecs pack straight into this buffer.
constexpr std::uint32_t kRecordSize = 4 + 6 + 4 + 6;

class CommonVarTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  // Both codecs are declared before source_, which points at them, and before manager_, which gets
  // them through source_. Members are destroyed in reverse order, so the codecs outlive both.
  tie_engine::CompressCanHuff words_;
  tie_engine::CompressNull null_;
  TableSource source_;
  colTTRCommonVar manager_;
  storagetest::RowCursor rows_{0};
  // name (wide, coded), id (int), city (narrow, coded)
  std::vector<ColumnHeader> headers_ = {column("name", 14, tie_engine::kColumnCoded, 4, "words"),
                                        column("id", 1, 0, 10, ""),
                                        column("city", 4, tie_engine::kColumnCoded, 14, "words")};
  std::string bookPath_;
  // Never opened. It only fills setValue's file parameter, so a fetch can succeed only from the
  // record and from what the manager already holds.
  filedriver::FileRandom unused_;

  void SetUp() override {
    bookPath_ = dir_.file("words.tcb");
    storagetest::runFixture("mktcb.py", {"build", bookPath_, "--bigrams", "8"},
                            "Praha\nBrno\nOstrava\nPlzeň\nLiberec\nna Moravě\nnámestí\nulice\n");
    // With false the encoding tables are built too; a codebook loaded for decoding only would make
    // encode throw.
    words_.init(wide(bookPath_), false);
    source_.codecs = {{"words", &words_}, {"", &null_}};
    source_.expectedPrefix = "cz/";
  }

  // Packs the values into a record through the codecs and composes it.
  std::uint32_t append(const std::vector<tie::atom>& values, Bytes& record, filedriver::FileDriver& file,
                       std::uint32_t& running) {
    record.assign(kRecordSize, 0);
    for (std::size_t i = 0; i < headers_.size(); ++i) {
      // A new codec for each value, gone before compose runs. Whatever compose needs from a coded
      // column must therefore already be in the manager or the record, and bits carried between
      // records cannot live in a codec.
      std::unique_ptr<colTTR> codec = colTTR::create(headers_[i], &rows_, &manager_);
      codec->bindInput(&values[i]);
      codec->getValue(file, running);
      codec->pack(record.data());
    }
    return manager_.compose(record.data(), file, running);
  }

  // Returns the coded values the manager holds at that moment, so call it after the parse or
  // append of the same record, before another one replaces them.
  std::vector<tie::atom> fetch(const Bytes& record) {
    std::vector<tie::atom> values(headers_.size());
    for (std::size_t i = 0; i < headers_.size(); ++i) {
      std::unique_ptr<colTTR> codec = colTTR::create(headers_[i], &rows_, &manager_);
      codec->bindOutput(&values[i]);
      codec->unpack(record.data());
      codec->setValue(unused_, 0);
    }
    return values;
  }
};

// The city is given as single-byte text, so its accented letters are written as escapes such as
// \xE1, while the oracle's input spells the same word in UTF-8.
std::vector<tie::atom> row(const char16_t* name, std::int32_t id, const char* city) {
  std::vector<tie::atom> values(3);
  values[0].setWstring(name);
  values[1].setTyped(id, tie::_int);
  values[2].setString(city);
  return values;
}

TEST_F(CommonVarTest, ComposesOneContinuousStreamAndParsesEveryRecordBack) {
  // The 2 is the number of coded columns in headers_; id is not coded and has no part in the
  // stream.
  manager_.init(2, source_, "cz/", headers_);
  const std::vector<std::vector<tie::atom>> rows = {
      row(u"Praha", 1, "Brno"), row(u"na Moravě", 2, "n\xE1mest\xED"), row(u"ulice námestí", 3, "")};

  filedriver::FileRandom file;
  std::string varPath = dir_.file("var.bin");
  file.open(wide(varPath), 7);
  std::uint32_t running = 0;
  std::vector<Bytes> records(3);
  std::vector<std::uint32_t> written;
  // The records must be appended in order with the same running position, because each one goes on
  // at the bit where the one before stopped.
  for (int i = 0; i < 3; ++i) written.push_back(append(rows[i], records[i], file, running));
  file.close();

  std::vector<std::string> oracle = lines(storagetest::runFixture(
      "tcb.py", {"encode", bookPath_}, "Praha\nBrno\nna Moravě\nnámestí\nulice námestí\n\n"));
  ASSERT_EQ(oracle.size(), 3u);
  // No finishing call follows the last append, so compose itself must have written any unfinished
  // last byte.
  EXPECT_EQ(hex(testsupport::readFile(varPath)), oracle[0]);
  std::vector<std::uint32_t> starts;
  std::istringstream in(oracle[1]);
  for (std::uint32_t s; in >> s;) starts.push_back(s);
  // Two coded values in each of three records, the empty city included. Record i therefore starts
  // at starts[2 * i], and its city at the entry after that.
  ASSERT_EQ(starts.size(), 6u);
  std::uint32_t end = static_cast<std::uint32_t>(std::stoul(oracle[2]));
  EXPECT_EQ(running, end);
  ASSERT_NE(starts[2] % 8, 0u) << "record 2 should start inside a byte";

  std::uint32_t largest = 0;
  for (int i = 0; i < 3; ++i) {
    std::uint32_t start = starts[2 * i];
    std::uint32_t stop = i < 2 ? starts[2 * i + 2] : end;
    EXPECT_EQ(prefixOf(records[i]), start);
    // The size counts whole bytes from the one holding the first bit, even when that byte is
    // shared with the record before. A record from bit 13 to bit 30 would give (30 - 8 + 7) / 8 =
    // 3.
    EXPECT_EQ(written[i], (stop - start / 8 * 8 + 7) / 8) << i;
    largest = std::max(largest, written[i]);
  }

  // The longest record ends inside a 32-bit word: the word form must keep
  // those last bytes.
  ASSERT_NE(largest % 4, 0u);

  // The variable area behind 5 bytes of something else, read record by record
  // in any order.
  std::string relationPath = dir_.file("relation.bin");
  testsupport::writeFile(relationPath, "HEAD!" + testsupport::readFile(varPath));
  filedriver::FileRandom relation;
  relation.open(wide(relationPath), 1);
  // Out of order on purpose: parse must find a record from its own prefix and not from where the
  // last parse ended.
  for (int i : {1, 0, 2}) {
    std::uint32_t after = manager_.parse(records[i].data(), relation, 5, largest);
    // The returned position is counted in bits from the byte that holds the record's start, not
    // from the start of the area: for bits 13 to 30 it would be 30 - 8 = 22.
    EXPECT_EQ(after, (i < 2 ? starts[2 * i + 2] : end) - starts[2 * i] / 8 * 8) << i;
    std::vector<tie::atom> values = fetch(records[i]);
    EXPECT_EQ(values[0].type, tie::_wstring);
    EXPECT_EQ(values[0].wstr, rows[i][0].wstr) << i;
    EXPECT_EQ(values[2].type, tie::_string);
    EXPECT_EQ(values[2].str, rows[i][2].str) << i;
  }
}

// The null codec rounds its start up to a whole 32-bit word. Compose and parse must count those
// words from the same origin, or a record that starts inside a byte would not come back.
TEST_F(CommonVarTest, MixedNullAndCodebookColumnsRoundTrip) {
  // The null codec first: after the first record it follows carried bits.
  headers_[0].codecName = "";
  manager_.init(2, source_, "cz/", headers_);
  const std::vector<std::vector<tie::atom>> rows = {row(u"Brno", 1, "Brno"), row(u"Praha", 2, "ulice"),
                                                    row(u"Ostrava", 3, "na")};
  filedriver::FileRandom file;
  file.open(wide(dir_.file("var.bin")), 7);
  std::uint32_t running = 0;
  std::vector<Bytes> records(3);
  std::uint32_t largest = 0;
  for (int i = 0; i < 3; ++i) largest = std::max(largest, append(rows[i], records[i], file, running));
  // Guards the test's premise: if the first record ended on a byte boundary, no bits would be
  // carried and the case would go untested.
  ASSERT_NE(prefixOf(records[1]) % 8, 0u) << "record 1 should start inside a byte";
  for (int i : {2, 0, 1}) {
    manager_.parse(records[i].data(), file, 0, largest);
    std::vector<tie::atom> values = fetch(records[i]);
    EXPECT_EQ(values[0].wstr, rows[i][0].wstr) << i;
    EXPECT_EQ(values[2].str, rows[i][2].str) << i;
  }
}

// The record here is only the id, with no room for a prefix. Compose must leave all four bytes and
// the running position alone, and parse must return 0 although it is offered a size of 100.
TEST_F(CommonVarTest, WithoutCodedColumnsNothingIsWrittenOrRead) {
  manager_.init(0, source_, "cz/", {column("id", 1, 0, 0, "")});
  filedriver::FileRandom file;
  file.open(wide(dir_.file("var.bin")), 7);
  Bytes record(4, 0x33);
  std::uint32_t running = 7;
  EXPECT_EQ(manager_.compose(record.data(), file, running), 0u);
  EXPECT_EQ(running, 7u);
  EXPECT_EQ(record, Bytes(4, 0x33));
  EXPECT_EQ(file.size(), 0u);
  EXPECT_EQ(manager_.parse(record.data(), file, 0, 100), 0u);
}

TEST_F(CommonVarTest, LargestItemSizeZeroReadsNothing) {
  manager_.init(2, source_, "cz/", headers_);
  filedriver::FileRandom file;
  file.open(wide(dir_.file("var.bin")), 7);
  Bytes record;
  std::uint32_t running = 0;
  append(row(u"Praha", 1, "Brno"), record, file, running);
  // An arbitrary mark: parse has to hand back the current position unchanged when it reads
  // nothing.
  manager_.setBitPosition(9);
  Bytes other(kRecordSize, 0xFF);  // a start far outside the file
  EXPECT_EQ(manager_.parse(other.data(), file, 0, 0), 9u);
  // The values from append are still in the manager, which shows that the skipped parse did not
  // clear or replace them.
  std::vector<tie::atom> values = fetch(record);
  EXPECT_EQ(values[0].wstr, u"Praha");
}

// The prefix 0 is a valid start, but the file has no bytes at all, so the read itself is what
// fails.
TEST_F(CommonVarTest, ParseFailuresNameTheManager) {
  manager_.init(2, source_, "cz/", headers_);
  filedriver::FileRandom empty;
  empty.open(wide(dir_.file("empty.bin")), 7);
  Bytes record(kRecordSize, 0);
  try {
    manager_.parse(record.data(), empty, 0, 16);
    FAIL() << "no exception";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "colTTRCommonVar::parse cannot read");
  }
}

TEST_F(CommonVarTest, ShortWritesAreRefused) {
  manager_.init(2, source_, "cz/", headers_);
  testsupport::writeFile(dir_.file("read_only.bin"), "x");
  filedriver::FileStreamReader reader;  // takes no bytes
  reader.open(wide(dir_.file("read_only.bin")), 1);
  Bytes record;
  std::uint32_t running = 0;
  try {
    append(row(u"Praha", 1, "Brno"), record, reader, running);
    FAIL() << "no exception";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "colTTRwstringVar::compose cannot write to file");
  }

  // A variable column without the coded flag needs no manager, hence the nullptr. It writes its
  // text from getValue, so the refused write shows up there and not in compose.
  std::unique_ptr<colTTR> codec = colTTR::create(column("v", 4, tie_engine::kColumnVariable, 0, ""), &rows_, nullptr);
  tie::atom value;
  value.setString("abc");
  codec->bindInput(&value);
  try {
    codec->getValue(reader, running);
    FAIL() << "no exception";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "colTTRstringVar::getValue cannot compose");
  }
}

}  // namespace
