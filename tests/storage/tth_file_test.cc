// Hashed TTH files against tools/fixtures/mktthf.py, which writes the files
// from the format's tables and reads them back as a second reading of the
// lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "storage/compress.h"
#include "storage/tth_files.h"
#include "support/test_support.h"

namespace {

using storagetest::lines;

using storagetest::runFixture;
using storagetest::wide;
using tie_engine::TthColumn;
using tie_engine::TthColumns;
using tie_engine::TthFileInt;
using tie_engine::TthFileWstringCompress;
using tie_engine::TthParserInt;
using Values = std::vector<std::uint32_t>;

// Checks lookups in hashed TTH files, both integer and wide-string ones, against files written by
// a Python script. A test describes slots, chains and worst cases as JSON, the script writes the
// file and prints its offsets, and the C++ reader then opens it and answers keys. A key is packed
// into one number; its remainder by the slot count picks the slot, and its remainder by the check
// modulus is compared with the stored check value. Further tests cover the payload bytes
// themselves, headers that must be refused, and files cut or patched after writing.
std::string join(const Values& values) {
  std::string out;
  for (std::uint32_t v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

// One entry without its full key, used for single slots and chain items alike: entryJson(3, {31,
// 310}) gives {"check": 3, "values": [31, 310]}.
std::string entryJson(std::uint32_t check, const Values& values) {
  return "{\"check\": " + std::to_string(check) + ", \"values\": [" + join(values) + "]}";
}

// Adds quotes but escapes nothing, so the text must hold no quote or backslash.
std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

// Reads whitespace-separated numbers and stops at the first token that is not one. An empty line
// gives an empty list, which is how a key without an answer compares equal to an empty lookup.
Values numbers(const std::string& line) {
  Values out;
  std::istringstream in(line);
  for (std::uint64_t v; in >> v;) out.push_back(static_cast<std::uint32_t>(v));
  return out;
}

// Expects `action` to throw a nolt::exception whose text contains `text`.
template <class Action>
void expectThrowText(Action action, const std::string& text) {
  // An exception of another type is not caught here and fails the test on its own. The failure for
  // a missing exception is only recorded, so the test goes on.
  try {
    action();
    ADD_FAILURE() << "no exception, expected: " << text;
  } catch (const nolt::exception& e) {
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

// Keys of the integer file: a tth_uchar and a tth_ushort column, so the
// packed key is a | b << 8.
constexpr std::uint32_t kSlots = 13;
// 13 and 128 have no common factor, so each pair of slot and check value occurs exactly once in
// every 1664 consecutive packed keys. That is why the search in packedFor ends for any valid pair.
constexpr std::uint32_t kModulus = 128;

// Undoes the packing of the two columns: 1797 gives {5, 7}, since 1797 = 5 + 7 * 256.
Values keyOf(std::uint64_t packed) {
  return {static_cast<std::uint32_t>(packed & 0xFF), static_cast<std::uint32_t>(packed >> 8)};
}

// The n-th packed key (from 0) that falls in `slot` with check value `check`
// (any check value when check is -1).
std::uint64_t packedFor(std::uint32_t slot, int check, int n = 0) {
  // n is decremented only for keys that pass the earlier conditions, so it counts matches, not
  // steps. packedFor(4, -1, 1) passes over 4 and returns 17; packedFor(3, 5) returns 133, as 133 %
  // 13 is 3 and 133 % 128 is 5.
  for (std::uint64_t p = 0;; ++p) {
    if (p % kSlots == slot && (check < 0 || p % kModulus == static_cast<std::uint64_t>(check)) && n-- == 0) return p;
  }
}

// Writes the same file anew for each test and keeps the packed keys that lead to its hand-made
// slots, so tests can name a situation instead of a number.
class TthIntFileTest : public ::testing::Test {
 protected:
  // Slot 0 empty; slot 1 a single entry; slot 2 a single entry of another
  // check value; slot 3 a chain with check values 3, 3, 5, 3; slot 4 a single
  // entry and three worst-case items (two of key w1, one of w2); slots 5 to
  // 12 hold random keys, as single entries or chains grouped by check value.
  void SetUp() override {
    // The searches give k1 = 1, k2 = 2, w1 = 4 and w2 = 17.
    k1 = packedFor(1, -1);
    k2 = packedFor(2, -1);
    w1 = packedFor(4, -1, 0);
    w2 = packedFor(4, -1, 1);
    // The first key in slot 4 with this check value is w1 itself, so the second is taken: 4 + 1664
    // = 1668. It matches the slot's entry without being a worst case.
    w3 = packedFor(4, static_cast<int>(w1 % kModulus), 1);

    // The fixed seed gives the same sequence of numbers in every run.
    std::mt19937 random(7);
    // Per slot, entries are ordered by check value, and equal check values keep their order of
    // insertion. Chains written from it therefore hold equal check values side by side, as the
    // lookup needs.
    std::map<std::uint32_t, std::multimap<std::uint32_t, Values>> bySlot;
    while (stored.size() < 80) {
      std::uint64_t p = random() % 256 | std::uint64_t{random() % 65536} << 8;
      // Slots 0 to 4 are laid out by hand below, so random keys that fall there are dropped.
      if (p % kSlots < 5) continue;
      // The first value stays below 2^24 to fit its three-byte column; the second may use all 32
      // bits.
      Values values{static_cast<std::uint32_t>(random() % 16777216), static_cast<std::uint32_t>(random())};
      bySlot[p % kSlots].emplace(p % kModulus, values);
      stored.push_back(p);
    }
    std::vector<std::string> slots = {"null", "", "", "{\"chain\": 0}", ""};
    slots[1] = entryJson(k1 % kModulus, {11, 111});
    // The stored check value is one more than k2's, so a lookup of k2 reaches an occupied slot and
    // must still answer nothing.
    slots[2] = entryJson((k2 + 1) % kModulus, {22, 222});
    // This entry has w1's check value. If the lookup of w1 went on to the slot, it would wrongly
    // add 44 and 440.
    slots[4] = entryJson(w1 % kModulus, {44, 440});
    std::vector<std::string> chains = {
        "[" + entryJson(3, {31, 310}) + "," + entryJson(3, {32, 320}) + "," + entryJson(5, {33, 330}) + "," +
        entryJson(3, {34, 340}) + "]"};
    for (std::uint32_t s = 5; s < kSlots; ++s) {
      auto& entries = bySlot[s];
      if (entries.empty()) {
        slots.push_back("null");
      } else if (entries.size() == 1) {
        slots.push_back(entryJson(entries.begin()->first, entries.begin()->second));
      } else {
        std::string chain;
        for (const auto& [check, values] : entries) chain += (chain.empty() ? "" : ",") + entryJson(check, values);
        // The link is the index that the chain is about to get, so it must be taken before the
        // push below. Chain 0 is already the hand-made one.
        slots.push_back("{\"chain\": " + std::to_string(chains.size()) + "}");
        chains.push_back("[" + chain + "]");
      }
    }
    // A worst-case item carries the full key columns instead of a check value, so it matches one
    // key only.
    auto worst = [](std::uint64_t key, const Values& values) {
      return "{\"key\": [" + join(keyOf(key)) + "], \"values\": [" + join(values) + "]}";
    };
    std::string json = "{\"key_columns\": [[2, \"A\"], [4, \"B\"]], \"data_columns\": [[6, \"X\"], [8, \"Y\"]],"
                       " \"check_modulus\": 128, \"slots\": [";
    for (std::size_t i = 0; i < slots.size(); ++i) json += (i ? "," : "") + slots[i];
    json += "], \"chains\": [";
    for (std::size_t i = 0; i < chains.size(); ++i) json += (i ? "," : "") + chains[i];
    // The two items of w1 stand apart, with w2 between them, and 41 is given before 42. The lookup
    // test expects them in reverse order.
    json += "], \"worst\": [" + worst(w1, {41, 410}) + "," + worst(w2, {43, 430}) + "," + worst(w1, {42, 420}) +
            "]}";
    path = dir.file("ints.tth");
    runFixture("mktthf.py", {"write", path}, json);
  }

  testsupport::TempDir dir;
  std::string path;
  // Packed keys for slots 1, 2 and 4; see SetUp for how each one meets its slot.
  std::uint64_t k1 = 0, k2 = 0, w1 = 0, w2 = 0, w3 = 0;
  // Packed keys of the random entries in slots 5 to 12. Only the keys are kept, as the Python
  // lookup supplies the expected values.
  std::vector<std::uint64_t> stored;
};

// The first column is one byte wide, so the second is shifted by 8 bits: 5 + (7 << 8) = 1797. A
// wrong number of key values is an error, not a partial key.
TEST_F(TthIntFileTest, PacksKeysByColumnWidth) {
  TthFileInt file(wide(path));
  EXPECT_EQ(file.packKey({5, 7}), 1797u);
  EXPECT_EQ(file.keyColumns()[1].shift, 8u);
  expectThrowText([&] { file.packKey({5}); }, "TthFile::packKey expects 2 key values, got 1");
}

TEST_F(TthIntFileTest, LooksUpThroughWorstCasesSlotAndChain) {
  TthFileInt file(wide(path));
  struct Case {
    const char* what;
    std::uint64_t key;
    Values expected;
  };
  // Key 3 has slot 3 and check value 3. The scan returns the run 31, 32 and ends at check value 5,
  // so the later entry 34, though its check value is 3, stays out. For check value 5 the leading
  // entries are skipped and only 33 is returned.
  const Case cases[] = {
      {"empty slot", packedFor(0, -1), {}},
      {"single entry", k1, {11, 111}},
      {"single entry of another check value", k2, {}},
      {"chain 3, 3, 5, 3 for check 3", 3, {31, 310, 32, 320}},
      {"chain 3, 3, 5, 3 for check 5", packedFor(3, 5), {33, 330}},
      {"chain without the check value", packedFor(3, 7), {}},
      {"two worst cases, the later first; slot not read", w1, {42, 420, 41, 410}},
      {"one worst case of another key in the slot", w2, {43, 430}},
      {"slot key without worst case", w3, {44, 440}},
  };
  for (const Case& c : cases) EXPECT_EQ(file.lookup(keyOf(c.key)), c.expected) << c.what;
}

TEST_F(TthIntFileTest, ThousandLookupsMatchPython) {
  std::mt19937 random(3);
  std::vector<Values> keys;
  for (int i = 0; i < 1000; ++i) {
    // Even rounds take keys known to be in the file; odd rounds take random ones, most of which
    // need not be there.
    if (i % 2 == 0) {
      keys.push_back(keyOf(stored[random() % stored.size()]));
    } else {
      keys.push_back({static_cast<std::uint32_t>(random() % 256), static_cast<std::uint32_t>(random() % 65536)});
    }
  }
  // Adds the hand-made cases, which the random keys might never hit.
  for (std::uint64_t special : {k1, k2, w1, w2, w3, std::uint64_t{3}}) keys.push_back(keyOf(special));
  std::string input;
  for (const Values& key : keys) input += std::to_string(key[0]) + " " + std::to_string(key[1]) + "\n";
  std::vector<std::string> oracle = lines(runFixture("mktthf.py", {"lookup", path}, input));
  // The answers are matched to the keys by index, so a differing line count has to stop the test
  // before the loop.
  ASSERT_EQ(oracle.size(), keys.size());
  TthFileInt file(wide(path));
  int found = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Values answer = file.lookup(keys[i]);
    found += !answer.empty();
    EXPECT_EQ(answer, numbers(oracle[i])) << "key " << keys[i][0] << " " << keys[i][1];
  }
  // Two empty answers also compare equal, so this makes sure that real hits were compared. The 500
  // stored keys and k1, w1, w2, w3 and key 3 give at least 505.
  EXPECT_GT(found, 500);
}

TEST_F(TthIntFileTest, DeveloperToolLooksUp) {
  // The arguments 3 and 0 are the two key columns and pack to 3, the key of the hand-made chain.
  // The tool prints one value per line.
  testsupport::CommandResult result = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " tth lookup " +
                                                              testsupport::shellQuote(path) + " 3 0");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "31\n310\n32\n320\n");
}

TEST(TthFileTest, EmptyPathAnswersNothing) {
  TthFileInt file(u"");
  EXPECT_TRUE(file.lookup({1, 2}).empty());
}

// Only the types matter to the payload functions under test, so the columns share one name.
TthColumns columns(std::initializer_list<std::uint8_t> types) {
  TthColumns out;
  for (std::uint8_t t : types) out.push_back(TthColumn{"c", t});
  return out;
}

TEST(TthPayloadTest, WriteChecksEachTypeRange) {
  struct Case {
    std::uint8_t type;
    std::uint32_t value;
    const char* error;  // null: accepted
  };
  // Each bounded type is tried at its largest accepted value and one above it. Signed types stop
  // at their positive limit, 127 for tth_char, as values are passed unsigned. Type 8 takes the
  // full 32 bits, so it has no failing case.
  const Case cases[] = {
      {1, 128, "TthFile::payloadWrite tth_char exceeds"},     {1, 127, nullptr},
      {2, 256, "TthFile::payloadWrite tth_uchar exceeds"},    {2, 255, nullptr},
      {3, 32768, "TthFile::payloadWrite tth_short exceeds"},  {3, 32767, nullptr},
      {4, 65536, "TthFile::payloadWrite tth_ushort exceeds"}, {4, 65535, nullptr},
      {6, 16777216, "TthFile::payloadWrite tth_3uchar exceeds"}, {6, 16777215, nullptr},
      {7, 2147483648u, "TthFile::payloadWrite tth_int exceeds"}, {7, 2147483647, nullptr},
      {8, 4294967295u, nullptr},
  };
  for (const Case& c : cases) {
    std::uint8_t out[4] = {};
    auto write = [&] { TthFileInt::payloadWrite(columns({c.type}), {c.value}, out); };
    if (c.error != nullptr) {
      expectThrowText(write, c.error);
    } else {
      EXPECT_NO_THROW(write()) << int(c.type);
      // An accepted value must also survive the way back through the reader.
      EXPECT_EQ(TthParserInt::payloadRead(columns({c.type}), out), Values{c.value}) << int(c.type);
    }
  }
}

TEST(TthPayloadTest, ReadsUnsignedLittleEndian) {
  // Split by the types 6, 3, 8 and 1 this is three, two, four and one bytes. The signed types are
  // not sign-extended: two 0xFF bytes read as 65535 and 0x80 as 128.
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x80};
  EXPECT_EQ(TthParserInt::payloadRead(columns({6, 3, 8, 1}), bytes), (Values{16777215, 65535, 0x04030201, 0x80}));
  EXPECT_EQ(TthParserInt::payloadSize(columns({6, 3, 8, 1})), 10u);
  // Three four-byte columns need 12 bytes, but only 10 are there.
  expectThrowText([&] { TthParserInt::payloadRead(columns({8, 8, 8}), bytes); }, "payload too short");
  std::uint8_t small[2];
  expectThrowText([&] { TthFileInt::payloadWrite(columns({8}), {1}, small); }, "destination too short");
  // The two-byte destination is too short here as well, so this also fixes that the number of
  // values is checked first.
  expectThrowText([&] { TthFileInt::payloadWrite(columns({8}), {1, 2}, small); }, "wrong number of values");
}

TEST(TthPayloadTest, WrittenItemsEqualPythonBytes) {
  testsupport::TempDir dir;
  std::string path = dir.file("items.tth");
  std::vector<std::string> offsets = lines(runFixture(
      "mktthf.py", {"write", path},
      R"({"key_columns": [[8, "K"]], "data_columns": [[2, "A"], [6, "B"]], "slot_item_size": 8,
          "chain_item_size": 6,
          "slots": [{"chain": 1}, {"check": 9, "values": [7, 70000]}, null],
          "chains": [[{"check": 1, "values": [1, 2]}],
                     [{"check": 2, "values": [3, 4]}, {"check": 2, "values": [255, 16777215]}]]})"));
  std::string expected = testsupport::readFile(path);
  // The script's first output line starts with the offsets of the slot table and the chain table.
  std::uint32_t slotOffset = numbers(offsets.at(0)).at(0);
  std::uint32_t chainOffset = numbers(offsets.at(0)).at(1);
  // The column descriptions are read while the file is still intact; the next step overwrites its
  // tables.
  TthColumns data = TthFileInt(wide(path)).dataColumns();

  // Keeps the headers and fills the rest with 0xAA. A byte that the item writers leave out,
  // padding included, then shows up as a difference from the expected file.
  testsupport::writeFile(path, expected.substr(0, slotOffset) + std::string(expected.size() - slotOffset, '\xAA'));
  filedriver::FileRandom file;
  file.open(wide(path), 3);
  TthParserInt parser;
  TthFileInt::SlotItem slot;
  // The high bit marks a link and the rest is a chain item index, not a chain number. Chain 0 has
  // one item, so the second chain starts at item 1.
  slot.link = 0x80000001;
  slot.writeAt(data, 8, file, slotOffset, parser);
  EXPECT_EQ(slot.flags & 0x80, 0x80);
  slot.link = 0;
  slot.flags = 0x80 | 9;  // bit 7 is cleared on writing a single entry
  slot.values = {7, 70000};
  slot.writeAt(data, 8, file, slotOffset + 8, parser);
  // This link value stands for an empty slot, the null in the JSON above.
  slot.link = 0xFFFFFFFF;
  slot.writeAt(data, 8, file, slotOffset + 16, parser);
  // The low seven bits are the check value, and the high bit is set on the first item of a chain.
  // 0x81 is the whole first chain; 0x82 starts the second and 0x02 continues it.
  const std::pair<std::uint8_t, Values> chain[] = {{0x81, {1, 2}}, {0x82, {3, 4}}, {0x02, {255, 16777215}}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    TthFileInt::ChainItem item;
    item.flags = chain[i].first;
    item.values = chain[i].second;
    // An item uses one flag byte and 1 + 3 payload bytes, so the item size of 6 leaves one byte of
    // padding that has to be written too.
    item.writeAt(data, 6, file, chainOffset + 6 * i, parser);
  }
  // Closed first, so that the written bytes are in the file when it is read back.
  file.close();
  EXPECT_EQ(testsupport::readFile(path), expected);

  file.open(wide(path), 1);
  TthFileInt::SlotItem read;
  read.readAt(data, 8, file, slotOffset + 8, parser);
  EXPECT_EQ(read.flags, 9);
  EXPECT_EQ(read.values, (Values{7, 70000}));
  // Reuses the item that still holds 7 and 70000, so the check for empty values below proves that
  // reading a link clears them.
  read.readAt(data, 8, file, slotOffset, parser);
  EXPECT_TRUE(read.holdsLink());
  EXPECT_EQ(read.chainStart(), 1u);
  EXPECT_TRUE(read.values.empty());
}

// Wide-string files: two coded columns, item and worst-case payloads of
// different sizes.
TEST(TthWideFileTest, AnswersStoredWordsAndComposesPythonPayloads) {
  testsupport::TempDir dir;
  std::string book = dir.file("house_number.tcb");
  const std::vector<std::string> words = {"12", "12a", "3-5", "Flat 4", "101B", "Straße 7", "Ω9", "", "7"};
  std::string wordList;
  // Goes through the nine words in turn until there are 40 lines, so each word that is stored
  // later also occurs in the text the book is built from.
  for (int i = 0; i < 40; ++i) wordList += words[i % words.size()] + "\n";
  runFixture("mktcb.py", {"build", book, "--bigrams", "10"}, wordList);
  tie_engine::CompressCanHuff codec;
  // Loads the same book that the script uses to code the strings; with another book the stored
  // payloads would not decode to these words.
  codec.init(wide(book), false);

  // Key k (one tth_uint column) lies in slot k % 7 with check value k; slot
  // 3 is empty. Keys 100 and 107 (slot 2) are worst cases.
  std::map<std::uint32_t, std::vector<std::string>> expected;
  std::vector<std::string> slots(7), chains;
  for (std::uint32_t s = 0; s < 7; ++s) {
    std::string chain;
    // Lists the keys below 20 that fall in slot s: 0, 7 and 14 for slot 0, and 6 and 13 for slot
    // 6.
    for (std::uint32_t k = s; k < 20; k += 7) {
      if (s == 3) break;
      // The second string lies four words further on, so the columns differ: key 1 gets "12a" and
      // "Straße 7".
      expected[k] = {words[k % words.size()], words[(k + 4) % words.size()]};
      chain += std::string(chain.empty() ? "" : ",") + "{\"check\": " + std::to_string(k) + ", \"values\": [" +
               jsonText(expected[k][0]) + "," + jsonText(expected[k][1]) + "]}";
    }
    slots[s] = s == 3 ? "null" : "{\"chain\": " + std::to_string(chains.size()) + "}";
    if (s != 3) chains.push_back("[" + chain + "]");
  }
  // Both keys leave remainder 2 when divided by 7, so they share slot 2 with the ordinary keys 2,
  // 9 and 16.
  expected[100] = {"Flat 4", "Ω9"};
  expected[107] = {"Straße 7", ""};
  std::string json = R"({"key_columns": [[8, "K"]], "data_columns": [[10, "N"], [10, "F"]], "book": )" +
                     jsonText(book) + R"(, "worst_payload": 24, "slots": [)";
  for (std::size_t i = 0; i < slots.size(); ++i) json += (i ? "," : "") + slots[i];
  json += "], \"chains\": [";
  for (std::size_t i = 0; i < chains.size(); ++i) json += (i ? "," : "") + chains[i];
  json += R"(], "worst": [{"key": [100], "values": ["Flat 4", "Ω9"]}, {"key": [107], "values": ["Straße 7", ""]}]})";
  std::string path = dir.file("tie_3_m2h.tth");
  std::vector<std::string> offsets = lines(runFixture("mktthf.py", {"write", path}, json));

  TthFileWstringCompress file(wide(path), codec);
  // Makes sure the file tells the two sizes apart. With equal sizes, a reader that used the wrong
  // one would go unnoticed.
  ASSERT_NE(file.header().itemPayloadSize, file.header().worstPayloadSize);
  for (const auto& [key, strings] : expected) {
    EXPECT_EQ(file.lookup({key}), (std::vector<std::u16string>{wide(strings[0]), wide(strings[1])})) << key;
  }
  EXPECT_TRUE(file.lookup({3}).empty());
  EXPECT_TRUE(file.lookup({114}).empty());  // slot 2, a worst case's slot, check value 114

  // Each chain item's payload in the file is composeRow's bytes, then zeros.
  std::string bytes = testsupport::readFile(path);
  std::uint32_t chainOffset = numbers(offsets.at(0)).at(1);
  std::uint32_t payload = file.header().itemPayloadSize;
  // Counts items over all chains, since they lie one after another in slot order. It must advance
  // exactly as the chains were built above, with slot 3 left out.
  std::uint32_t item = 0;
  for (std::uint32_t s = 0; s < 7; ++s) {
    for (std::uint32_t k = s; k < 20 && s != 3; k += 7, ++item) {
      // Starts as zeros, so the bytes after the composed ones are compared as well.
      std::vector<std::uint8_t> composed(payload, 0);
      file.parser().composeRow(file.dataColumns(), {wide(expected[k][0]), wide(expected[k][1])}, composed);
      // The + 1 steps over the item's flag byte to its payload.
      std::string inFile = bytes.substr(chainOffset + item * file.header().chainItemSize + 1, payload);
      EXPECT_EQ(std::string(composed.begin(), composed.end()), inFile) << k;
    }
  }
  std::vector<std::uint8_t> tiny(1);
  expectThrowText([&] { file.parser().composeRow(file.dataColumns(), {u"Flat 4", u"Straße 7"}, tiny); },
                  "TthParserWstringCompress::composeRow payload exceeds 1 bytes");
}

// Headers that must be refused at open, written by mktthf.py with overrides.
TEST(TthFileTest, RefusesMalformedFiles) {
  testsupport::TempDir dir;
  std::string book = dir.file("b.tcb");
  runFixture("mktcb.py", {"build", book}, "abc\n");
  tie_engine::CompressCanHuff codec;
  codec.init(wide(book), false);
  // A well-formed description; each case spoils one thing in it. The data columns take 4 + 3
  // bytes, and with the flag byte an item needs 8, which is why an item size of 7 has to be
  // refused.
  const std::string intBody =
      R"("key_columns": [[4, "K"]], "data_columns": [[8, "V"], [6, "W"]],
         "slots": [null, {"chain": 0}, {"check": 2, "values": [5, 6]}],
         "chains": [[{"check": 1, "values": [1, 2]}, {"check": 1, "values": [3, 4]}]],
         "worst": [{"key": [1], "values": [9, 9]}])";
  // Already malformed through the second data column's type, so its case needs no override.
  const std::string wideBody =
      R"("key_columns": [[4, "K"]], "data_columns": [[10, "V"], [1, "W"]], "book": ")" + book +
      R"(", "slots": [{"check": 0, "values": ["a", "b"]}])";
  struct Case {
    const char* what;
    // Also decides which reader opens the file: the loop compares this pointer with the address of
    // wideBody.
    const std::string* body;
    std::string overrides;
    std::string error;  // "%p" stands for the path
  };
  const std::string header = "TthFile::TthFile cannot read header block from file '%p'";
  const Case cases[] = {
      {"wrong magic", &intBody, R"("header": {"magic": 1111})", "TthFile::TthFile file '%p' is not in TTH format"},
      {"30 bytes", &intBody, R"("truncate": 30)", header},
      {"integer data type 5", &intBody, R"("data_columns": [[8, "V"], [5, "W"]])",
       "TthFile::TthFile type not supported"},
      {"wide data type 1", &wideBody, "", "TthFile::TthFile type not supported"},
      {"slot count 0", &intBody, R"("header": {"slot_count": 0})", header},
      {"check modulus 0", &intBody, R"("header": {"check_modulus": 0})", header},
      {"longest chain beyond the file", &intBody, R"("header": {"longest_chain": 100000})", header},
      {"slot item below 4", &intBody, R"("data_columns": [[2, "V"]], "header": {"slot_item_size": 3})", header},
      {"slot item below the payload", &intBody, R"("header": {"slot_item_size": 7})", header},
      {"chain item below the payload", &intBody, R"("header": {"chain_item_size": 7})", header},
      {"chain item of 0", &intBody, R"("header": {"chain_item_size": 0})", header},
      {"slot item beyond the file", &intBody, R"("header": {"slot_item_size": 1000000})", header},
      {"chain item beyond the file", &intBody, R"("header": {"chain_item_size": 1000000})", header},
      {"more key columns", &intBody, R"("header": {"key_count": 200})",
       "TthFile::TthFile cannot read key columns header block from file '%p'"},
      {"more data columns", &intBody, R"("header": {"data_count": 60000})",
       "TthFile::TthFile cannot read data columns header block from file '%p'"},
      {"more worst cases", &intBody, R"("header": {"worst_count": 4000000000})", "TthSlotItem::read cannot read data"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("bad.tth");
    // The overrides come last, so a repeated name such as data_columns takes the place of the one
    // in the body.
    std::string json = "{" + *c.body + (c.overrides.empty() ? "" : ", " + c.overrides) + "}";
    runFixture("mktthf.py", {"write", path}, json);
    std::string error = c.error;
    if (std::size_t at = error.find("%p"); at != std::string::npos) error.replace(at, 2, path);
    // Adds the name of the case to a failure, as the cases share the path and several share the
    // error text.
    SCOPED_TRACE(c.what);
    if (c.body == &wideBody) {
      expectThrowText([&] { TthFileWstringCompress file(wide(path), codec); }, error);
    } else {
      expectThrowText([&] { TthFileInt file(wide(path)); }, error);
    }
  }
}

// A chain that the file's end cuts, or that starts beyond it, answers what
// its block holds.
TEST(TthFileTest, ChainsCutByTheFileEndAnswerWhatIsThere) {
  testsupport::TempDir dir;
  std::string path = dir.file("cut.tth");
  // With two slots and a check modulus of 100, keys 0 and 2 both fall in slot 0 and differ only in
  // check value. In the uncut file key 2 would answer 20 and 30.
  std::vector<std::string> offsets = lines(runFixture("mktthf.py", {"write", path}, R"(
      {"key_columns": [[8, "K"]], "data_columns": [[8, "V"]], "check_modulus": 100,
       "slots": [{"chain": 0}, {"chain": 0}], "longest_chain": 3,
       "chains": [[{"check": 0, "values": [10]}, {"check": 2, "values": [20]}, {"check": 2, "values": [30]}]]})"));
  std::string bytes = testsupport::readFile(path);
  testsupport::writeFile(path, bytes.substr(0, bytes.size() - 2));  // the last item loses its end
  TthFileInt file(wide(path));
  EXPECT_EQ(file.lookup({0}), Values{10});
  // The third item is no longer complete, so it is left out, while the entry before it is still
  // returned.
  EXPECT_EQ(file.lookup({2}), Values{20});

  // Slot 1 of a file whose single slot links to a chain item far beyond it.
  std::string far = bytes;
  std::uint32_t slotOffset = numbers(offsets.at(0)).at(0);
  // The link's bytes stand high byte first, and this is its second one. Without the high bit the
  // link is item 0x7F0000, or 8323072; at 5 bytes an item that lies more than 41 million bytes
  // into the chain table.
  far[slotOffset + 6] = '\x7F';  // slot 1 (5-byte items) links to 0x807F0000
  testsupport::writeFile(path, far);
  TthFileInt farFile(wide(path));
  EXPECT_TRUE(farFile.lookup({1}).empty());
  // Slot 0 was not touched, so its link still leads to the chain. One bad link must not spoil the
  // rest of the file.
  EXPECT_EQ(farFile.lookup({0}), Values{10});
}

}  // namespace
