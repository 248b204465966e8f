// TTH table and offset files against tools/fixtures/mktth.py, and the stored
// position lists read through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "foundation/filedriver/file_random.h"
#include "storage/index_uniq.h"
#include "storage/tth_offset.h"
#include "storage/tth_table.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using storagetest::runFixture;
using storagetest::wide;
using testsupport::errorOf;
using Values = std::vector<std::uint32_t>;

// nolt::exception puts its own prefix before the message.
std::string failure(const std::string& message) { return "brastovel exception: " + message; }

// Parses mktth.py's model: {"value_at": [...], "values_at": [[...], ...]}.
struct Model {
  // The first number of each printed line, one entry per index.
  Values valueAt;
  // The rest of each line, and empty for an index that has only its value.
  std::vector<Values> valuesAt;
};

// Turns what mktth.py prints into lists the tests can compare by index. A line "9 1 2" becomes the
// value 9 and the list {1, 2}.
Model parseModel(const std::string& json) {
  // The model is flat enough to read with the python oracle itself: one line
  // per index, "value: list".
  std::string lines = testsupport::runPython(
      "import json, sys\nm = json.loads(sys.stdin.read())\n"
      "for v, l in zip(m['value_at'], m['values_at']): print(v, *l)\n",
      json);
  Model model;
  std::size_t at = 0;
  while (at < lines.size()) {
    // print ends every line with a newline, and the scan relies on that to find the end and move
    // on.
    std::size_t end = lines.find('\n', at);
    std::string line = lines.substr(at, end - at);
    at = end + 1;
    std::vector<std::uint32_t> numbers;
    std::size_t p = 0;
    while (p < line.size()) {
      std::size_t q = line.find(' ', p);
      // The last number has no blank after it, so it runs to the end of the line; the step to q +
      // 1 then ends the loop.
      if (q == std::string::npos) q = line.size();
      numbers.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(p, q - p))));
      p = q + 1;
    }
    // The script prints a value on every line, so there is a first number even when the list is
    // empty.
    model.valueAt.push_back(numbers.front());
    model.valuesAt.emplace_back(numbers.begin() + 1, numbers.end());
  }
  return model;
}

// Googletest builds a new fixture object for each test, so each has its own temporary folder and
// file names can repeat between tests.
class TthTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  // The script writes the binary table and describes the same content on its output, which gives
  // the expected values without going through TthTable. Tests that need just the file ignore the
  // result.
  Model writeTable(const std::string& name, const std::string& json) {
    return parseModel(runFixture("mktth.py", {"table", file(name)}, json));
  }
  testsupport::TempDir dir_;
};

TEST_F(TthTest, TablesReadAsPythonModelsThem) {
  // The first five tables each hold the largest value their width in bits allows: 255 for 8, 4095
  // for 12, 65535 for 16, 1048575 for 20 and 4294967295 for 32.
  const char* tables[] = {
      R"({"width": 8, "default": 255, "values": [0, 255, 7, 200, 13]})",
      R"({"width": 12, "default": 0, "values": [4095, 0, 2730, 1, 77, 3000, 9]})",
      R"({"width": 16, "default": 65535, "values": [1, 65535, 40000, 2]})",
      R"({"width": 20, "default": 0, "values": [1048575, 5, 0, 699050, 3]})",
      R"({"width": 32, "default": 4294967295, "values": [0, 4294967295, 123456789, 3000000000]})",
      // Chains: one value; one starting in the second half of a pair and
      // crossing into the next; a plain value between; a long chain.
      R"({"width": 12, "values": [[9], [1, 2, 3], 44, [7, 8, 9, 10, 11, 12, 13]], "chain_width": 12})",
      R"({"width": 8, "values": [[100], 3, [5, 6]], "chain_width": 20})",
      R"({"width": 32, "values": [[70000, 80000], [1]], "chain_width": 32, "lead": 1})",
      R"({"width": 16, "values": [[3, 4, 5], [6]], "chain_width": 12, "lead": 3})",
  };
  int n = 0;
  for (const char* json : tables) {
    SCOPED_TRACE(json);
    std::string name = "t" + std::to_string(n++) + ".tth";
    Model model = writeTable(name, json);
    TthTable table(wide(file(name)));
    // The model has one entry more than the header counts, so the loop also reads the index equal
    // to the count. A mismatch stops here, before it could confuse the comparisons by index.
    ASSERT_EQ(model.valueAt.size(), table.header().count + 1);
    for (std::uint32_t i = 0; i < model.valueAt.size(); ++i) {
      EXPECT_EQ(table.valueAt(i), model.valueAt[i]) << "index " << i;
      EXPECT_EQ(table.valuesAt(i), model.valuesAt[i]) << "index " << i;
    }
  }
}

// Index 4 holds 2730 and shares a pair with 3003 at index 5. Comparing whole files shows that
// 3003, the header and the other pairs keep their bytes when 4011 goes in.
TEST_F(TthTest, WriteRewritesOneValueOfItsPair) {
  writeTable("w.tth", R"({"width": 12, "values": [1, 2, 3, 4, 2730, 3003, 6]})");
  writeTable("expected.tth", R"({"width": 12, "values": [1, 2, 3, 4, 4011, 3003, 6]})");
  filedriver::FileRandom table;
  table.open(wide(file("w.tth")), filedriver::kModeRead | filedriver::kModeWrite);
  tie_engine::TTMainSlot slot(12, 34, 7);
  slot.write(table, 4, 4011, true);
  // The table is closed before the comparison, so the file is read back with the write finished.
  table.close();
  EXPECT_EQ(testsupport::readFile(file("w.tth")), testsupport::readFile(file("expected.tth")));
}

// Each file is damaged in one way, some through options of the script and others by patching bytes
// afterwards. The exact message matters, because different kinds of damage are reported
// differently.
TEST_F(TthTest, TableRefusals) {
  writeTable("magic.tth", R"({"width": 8, "values": [1], "magic": 1})");
  writeTable("wide.tth", R"({"width": 8, "values": [1], "truncate": 20})");
  writeTable("w33.tth", R"({"width": 8, "values": [1]})");
  std::string bytes = testsupport::readFile(file("w33.tth"));
  // Byte 12 of the header is the width. The same bytes serve for both bad widths, so w33.tth is
  // read first and overwritten last.
  bytes[12] = 13;  // 8 + 5 bits: more than a nibble beyond whole bytes
  testsupport::writeFile(file("w13.tth"), bytes);
  // One more than 32, the widest table that the reading test uses.
  bytes[12] = 33;
  testsupport::writeFile(file("w33.tth"), bytes);
  writeTable("longest.tth", R"({"width": 8, "values": [[1, 2]], "longest": 4000000000})");
  writeTable("count.tth", R"({"width": 8, "values": [1]})");
  bytes = testsupport::readFile(file("count.tth"));
  // The count is stored at bytes 8 to 11 with the low byte first: 0xE8 + 0x03 * 256 = 1000. The
  // explicit length 4 keeps the two zero bytes, where a plain C string would end.
  bytes.replace(8, 4, std::string("\xE8\x03\x00\x00", 4));  // count 1000 in a file of a few bytes
  testsupport::writeFile(file("count.tth"), bytes);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"magic.tth", "TthOffset::TthTable file '%s' is not in TTH table format"},
      {"wide.tth", "TthTable::TthTable cannot read header block from file '%s'"},
      {"w13.tth", "TthOffset::TthTable file '%s' is not in TTH table format"},
      {"w33.tth", "TthOffset::TthTable file '%s' is not in TTH table format"},
      {"longest.tth", "TthTable::TthTable cannot read header block from file '%s'"},
      {"count.tth", "TthTable::TthTable values reach past the end of file '%s'"},
  };
  for (const Case& c : cases) {
    std::string expected = c.text;
    // Each text has exactly one "%s", which gives way to the file's full path as the message shows
    // it.
    expected.replace(expected.find("%s"), 2, file(c.name));
    EXPECT_EQ(errorOf([&] { TthTable table(wide(file(c.name))); }), failure(expected));
  }
}

TEST_F(TthTest, ChainRunningPastTheBlockStopsThere) {
  // The header claims chains of at most 2 values; the chain holds 5, and the
  // block loaded for it holds 4.
  Model model = writeTable("short.tth", R"({"width": 8, "values": [[1, 2, 3, 4, 5]], "longest": 2})");
  TthTable table(wide(file("short.tth")));
  EXPECT_EQ(table.valuesAt(0), (Values{1, 2, 3, 4}));  // two pairs: longest / 2 + 1
}

// Each entry gives a first entity and the running total after it. Index 10 covers entities 0 to 4
// at positions 0 to 4, and index 11 covers entities 3 to 6 at positions 5 to 8. So (11, 6) becomes
// 5 + 6 - 3 = 8.
TEST_F(TthTest, OffsetsConvertPairsAndPositions) {
  runFixture("mktth.py", {"offset", file("o.ofs")}, R"({"base": 10, "entries": [[0, 5], [3, 9]], "field4": 42})");
  TthOffset offsets;
  EXPECT_EQ(offsets.init(wide(file("o.ofs"))), 42u);
  EXPECT_EQ(offsets.pair2Compact(10, 4), 4u);
  EXPECT_EQ(offsets.pair2Compact(11, 3), 5u);
  EXPECT_EQ(offsets.pair2Compact(11, 6), 8u);
  // Positions 4 and 5 lie on either side of the border between the two entries, where an error of
  // one would pick the wrong index.
  EXPECT_EQ(offsets.compact2Pair(4), std::make_pair(10u, 4u));
  EXPECT_EQ(offsets.compact2Pair(5), std::make_pair(11u, 3u));
  // The last running total is 9, so 8 is the last valid position and 9 the first one refused.
  EXPECT_EQ(errorOf([&] { offsets.compact2Pair(9); }),
            failure("TthOffset::compact2Pair compacted value exceeds (9>=9)"));
  // Below the base the message compares the index as given, 9 with 10. Above the range it shows
  // the index less the base, 12 - 10 = 2, against the two entries.
  EXPECT_EQ(errorOf([&] { offsets.pair2Compact(9, 0); }),
            failure("TthOffset::pair2Compact first index exceeds (9<10)"));
  EXPECT_EQ(errorOf([&] { offsets.pair2Compact(12, 0); }),
            failure("TthOffset::pair2Compact first index exceeds (2>=2)"));

  runFixture("mktth.py", {"offset", file("bad.ofs")}, R"({"base": 0, "entries": [], "magic": 7})");
  EXPECT_EQ(errorOf([&] { offsets.init(wide(file("bad.ofs"))); }),
            failure("TthOffset::init file '" + file("bad.ofs") + "' is not in TTH offset format"));
  // The header claims five entries but one is written, so the format is accepted and reading the
  // data fails.
  runFixture("mktth.py", {"offset", file("short.ofs")}, R"({"base": 0, "entries": [[0, 1]], "count": 5})");
  EXPECT_EQ(errorOf([&] { offsets.init(wide(file("short.ofs"))); }),
            failure("TthOffset::init cannot read data from file '" + file("short.ofs") + "'"));
}

TEST_F(TthTest, PositionTragGivesStoredValuesLastFirst) {
  writeTable("rows.tth", R"({"width": 16, "values": [[4, 9, 12], [1]], "chain_width": 16})");
  tie_engine::PositionTrag list(wide(file("rows.tth")), 0);
  Values seen;
  // kNoRow marks the end of the list, so it can't also be a stored value.
  for (; list.current() != tie_engine::kNoRow; list.advance()) seen.push_back(list.current());
  EXPECT_EQ(seen, (Values{12, 9, 4}));
  // Advancing a list that has ended must leave it ended.
  list.advance();
  EXPECT_EQ(list.current(), tie_engine::kNoRow);
  // The table has rows 0 and 1, so for index 2 the list is at its end from the start.
  EXPECT_EQ(tie_engine::PositionTrag(wide(file("rows.tth")), 2).current(), tie_engine::kNoRow);
}

}  // namespace
