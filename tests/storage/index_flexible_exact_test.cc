// The string index's exact-key section: '=' answered from it gives the rows
// of the key's slot, which the cursor's re-check narrows to the rows the tree
// leads to; a file without it, or whose trailer does not agree with the file,
// is searched through the tree; damaged slots fail as damaged entries do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/collate.h"
#include "query_core/tie_error.h"
#include "storage/index_flexible.h"
#include "storage/little_endian.h"
#include "storage/thf_exact_build.h"
#include "storage/thf_format.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "thf_fixtures.h"

namespace {

using tie_engine::IndexFlexible;
using tie_engine::RowNumber;
using Rows = std::vector<RowNumber>;

// Names that differ in case, accents, length and trailing blanks, repeat, or
// only share a beginning; the empty name.
const std::vector<std::u16string> kNames = {
    u"Abel", u"ABEL", u"abel",  u"\u00C1bel", u"Abel ", u"Abel  ", u"Ab", u"Abelard", u"Abel", u"",
    u"Bert", u"Ab el", u"Abe", u"\u00C4bel", u"Abel", u"Abelard", u"",  u"B",       u"Abel\u4E00x"};

// The values searched: the names, and values that fold as they do or almost,
// that no name has, whose key stops at a character beyond the folding table,
// or that fold to the empty key.
std::vector<std::u16string> searchedValues() {
  std::vector<std::u16string> values = kNames;
  for (const char16_t* value : {u"aBeL", u"Abelx", u"Zed", u"Abel\u4E00", u"\u4E00", u"A", u"ABEL "}) {
    values.push_back(value);
  }
  return values;
}

std::vector<std::string> foldedNames() {
  tie::Collate collate;
  std::vector<std::string> folded;
  for (const std::u16string& name : kNames) folded.push_back(collate.wideToKey(name));
  return folded;
}

// The rows the cursor keeps of the candidates: '=' compares the texts unit
// for unit.
Rows keptByEquality(const Rows& candidates, const std::u16string& value) {
  Rows kept;
  for (RowNumber row : candidates) {
    if (kNames.at(row) == value) kept.push_back(row);
  }
  return kept;
}

Rows listedRows(IndexFlexible& index, const tie::node& conjunct, const tie_engine::AttrInfoList& attributes) {
  std::unique_ptr<tie_engine::positionTtr> list =
      index.lookup({const_cast<tie::node*>(&conjunct)}, attributes);
  return list ? thftest::drain(*list) : Rows{};
}

// The key's slot rows when the whole value folds into a non-empty key.
std::optional<Rows> slotOf(const std::map<std::uint32_t, Rows>& slots, const std::u16string& value) {
  if (std::any_of(value.begin(), value.end(), [](char16_t c) { return c >= tie::Collate::kTableEnd; })) {
    return std::nullopt;
  }
  std::string key = tie::Collate().wideToKey(value);
  if (key.empty()) return std::nullopt;
  auto slot = slots.find(tie_engine::thfExactTag(key));
  return slot == slots.end() ? Rows{} : slot->second;
}

// The fields of the trailer at the end of `bytes`.
struct TrailerBytes {
  std::string& bytes;
  std::uint8_t* at(std::size_t fromEnd) {
    return reinterpret_cast<std::uint8_t*>(bytes.data() + bytes.size() - fromEnd);
  }
  std::uint32_t get(std::size_t fromEnd) { return tie_engine::le::load32(at(fromEnd)); }
  void set(std::size_t fromEnd, std::uint32_t value) { tie_engine::le::store32(at(fromEnd), value); }
};
constexpr std::size_t kOffsetField = 20, kRowBytesField = 16, kSlotCountField = 12;

class IndexFlexibleExactTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }
  // Writes `bytes` as the file `name` and opens it.
  std::unique_ptr<IndexFlexible> openBytes(const std::string& name, const std::string& bytes) {
    testsupport::writeFile(path(name), bytes);
    return thftest::openIndex(path(name));
  }

  testsupport::TempDir dir_;
};

// For every kind of index that has the section, with leaves that hold many
// texts and with a node for every byte: the section answers exactly the
// key's rows, never a row the tree does not give, and after the re-check the
// same rows in the same order as the file without its section; a kept list
// refilled with each value answers as a new list does.
TEST_F(IndexFlexibleExactTest, EqualityGivesTheKeysRowsWhereTheTreeGivesMore) {
  const std::vector<std::string> folded = foldedNames();
  for (const char* options : {"x,split=100", "x,split=0", "sorted=yes,split=100", "sorted=yes,split=0"}) {
    SCOPED_TRACE(options);
    auto built = thftest::buildIndex(path("built.thf"), options, folded);
    auto opened = thftest::openIndex(path("built.thf"));
    auto tree = openBytes("tree.thf", thftest::existingFormatPart(path("built.thf")));
    ASSERT_TRUE(built->exactKeys().present());
    ASSERT_TRUE(opened->exactKeys().present());
    ASSERT_FALSE(tree->exactKeys().present());
    const auto slots = thftest::exactSlots(folded, built->header()._chain_type);

    std::unique_ptr<tie::node> kept = thftest::conjunct(37, u"");
    std::unique_ptr<tie_engine::positionTtr> list;
    for (const std::u16string& value : searchedValues()) {
      SCOPED_TRACE(platform::utf16ToUtf8(value));
      std::unique_ptr<tie::node> conjunct = thftest::conjunct(37, value);
      const Rows fromTree = thftest::search(*tree, *conjunct).value();
      const Rows fromSection = thftest::search(*built, *conjunct).value();
      EXPECT_EQ(thftest::search(*opened, *conjunct), fromSection);
      EXPECT_TRUE(std::includes(fromTree.begin(), fromTree.end(), fromSection.begin(), fromSection.end()));
      EXPECT_EQ(fromSection, slotOf(slots, value).value_or(fromTree));
      EXPECT_EQ(keptByEquality(fromSection, value), keptByEquality(fromTree, value));

      static_cast<tie::constNode*>(kept->child(1))->setValue(tie::atom(value));
      list = opened->relookup(std::move(list), {kept.get()}, thftest::nameAttributes(), true);
      ASSERT_TRUE(list);
      EXPECT_EQ(thftest::drain(*list), fromSection);
    }
  }
}

// Only an equality of the column's own type of text with a constant of that
// type is answered from the section: the other kinds that the index serves
// get the tree's rows.
TEST_F(IndexFlexibleExactTest, OnlyAnEqualityOfTheColumnsTypeUsesTheSection) {
  const std::vector<std::string> folded = foldedNames();
  auto index = thftest::buildIndex(path("built.thf"), "x,split=100", folded);
  auto tree = openBytes("tree.thf", thftest::existingFormatPart(path("built.thf")));
  tie::atom narrow;
  narrow.setString("Abel");
  const tie::atom wide(u"Abel");
  const tie_engine::AttrInfoList wideColumn{tie::attrInfo("name", tie::_wstring)};
  const tie_engine::AttrInfoList narrowColumn{tie::attrInfo("name", tie::_string)};
  struct Case {
    int code;
    const tie::atom& constant;
    const tie_engine::AttrInfoList& column;
    bool section;
  };
  const Case cases[] = {
      {37, wide, wideColumn, true},     {31, narrow, narrowColumn, true}, {37, narrow, wideColumn, false},
      {31, narrow, wideColumn, false},  {31, wide, narrowColumn, false},  {37, wide, narrowColumn, false},
      {64, wide, wideColumn, false},    {47, wide, wideColumn, false},    {63, narrow, narrowColumn, false},
  };
  const Rows abel = thftest::exactSlots(folded, tie_engine::kThfChain).at(tie_engine::thfExactTag("ABEL"));
  for (const Case& c : cases) {
    std::unique_ptr<tie::node> conjunct = thftest::conjunct(c.code, c.constant);
    const Rows fromTree = listedRows(*tree, *conjunct, c.column);
    ASSERT_NE(fromTree, abel) << c.code;
    EXPECT_EQ(listedRows(*index, *conjunct, c.column), c.section ? abel : fromTree)
        << c.code << " " << c.constant.type << " on " << c.column[0].type();
  }
}

// Texts whose tags are equal share one slot, which holds the rows of them
// all: each is found whole, and a text without rows whose tag is another's
// finds that text's rows, which the re-check drops.
TEST_F(IndexFlexibleExactTest, TextsOfOneTagShareTheirSlot) {
  // Texts that fold to themselves, searched for equal tags.
  auto text = [](std::uint32_t i) { return "N" + std::to_string(i); };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tagged;
  for (std::uint32_t i = 0; i < 400000; ++i) tagged.emplace_back(tie_engine::thfExactTag(text(i)), i);
  std::sort(tagged.begin(), tagged.end());
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 1; i < tagged.size() && pairs.size() < 3; ++i) {
    if (tagged[i].first == tagged[i - 1].first) pairs.emplace_back(text(tagged[i - 1].second), text(tagged[i].second));
  }
  ASSERT_EQ(pairs.size(), 3u);
  // Rows of both texts of the first two pairs, interleaved with others; only
  // the first text of the third pair.
  std::vector<std::string> texts;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t p = 0; p < 2; ++p) {
      texts.push_back(pairs[p].first);
      texts.push_back("M" + std::to_string(round * 10 + p));
      texts.push_back(pairs[p].second);
    }
  }
  texts.push_back(pairs[2].first);
  for (const char* options : {"x,split=0", "sorted=yes,split=0"}) {
    SCOPED_TRACE(options);
    auto index = thftest::buildIndex(path("tags.thf"), options, texts);
    const auto slots = thftest::exactSlots(texts, index->header()._chain_type);
    for (const auto& [first, second] : pairs) {
      const Rows slot = slots.at(tie_engine::thfExactTag(first));
      for (const std::string& searched : {first, second}) {
        Rows rows = thftest::search(*index, *thftest::conjunct(37, platform::utf8ToUtf16(searched))).value();
        EXPECT_EQ(rows, slot) << searched;
        for (RowNumber row = 0; row < texts.size(); ++row) {
          if (texts[row] == searched) {
            EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), row)) << searched;
          }
        }
      }
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), pairs[2].second), 0);
    EXPECT_EQ(thftest::search(*index, *thftest::conjunct(37, platform::utf8ToUtf16(pairs[2].second))),
              Rows{static_cast<RowNumber>(texts.size() - 1)});
  }
}

// A text's slot lies close to where its probing starts, over a table of
// many texts: the probes of a look-up stay within a cache line or two.
TEST_F(IndexFlexibleExactTest, ProbesStayShortOverManyTexts) {
  std::vector<std::string> texts;
  for (int i = 0; i < 200000; ++i) texts.push_back("N" + std::to_string(i));
  tie_engine::ThfHeader header = IndexFlexible::parseOptions("sorted=yes");
  std::vector<std::uint8_t> section = tie_engine::buildThfExactSection(texts, header, 1000);
  tie_engine::ThfExactTrailer trailer =
      tie_engine::decodeThfExactTrailer(section.data() + section.size() - tie_engine::kThfExactTrailerSize);
  ASSERT_EQ(trailer.rowBytes, 0u);
  std::uint64_t used = 0, distances = 0, longest = 0;
  for (std::uint32_t i = 0; i < trailer.slotCount; ++i) {
    tie_engine::ThfExactSlot slot = tie_engine::decodeThfExactSlot(section.data() + i * tie_engine::kThfExactSlotSize);
    if (slot.tag == 0) continue;
    std::uint32_t home = tie_engine::thfExactHome(slot.tag, trailer.slotCount);
    std::uint64_t distance = i >= home ? i - home : i + trailer.slotCount - home;
    ++used;
    distances += distance;
    longest = std::max(longest, distance);
  }
  EXPECT_GT(used, texts.size() * 99 / 100);
  EXPECT_LT(used * 4, trailer.slotCount * 3 + 4);
  EXPECT_LT(distances, used * 2);
  EXPECT_LT(longest, 64u);
}

// A trailer that does not agree with the file leaves the section unused: the
// file is searched as one of the format without it, whatever follows its
// tree.
TEST_F(IndexFlexibleExactTest, ACutOrAlteredTrailerIsIgnored) {
  const std::vector<std::string> folded = foldedNames();
  auto built = thftest::buildIndex(path("built.thf"), "x,split=100", folded);
  const std::uint32_t chainsArea = built->header()._chains_area_offset;
  const std::string whole = testsupport::readFile(path("built.thf"));
  auto tree = openBytes("tree.thf", thftest::existingFormatPart(path("built.thf")));
  struct Case {
    const char* name;
    std::function<void(std::string&)> alter;
  };
  const Case cases[] = {
      {"last byte cut", [](std::string& b) { b.pop_back(); }},
      {"trailer cut", [](std::string& b) { b.resize(b.size() - tie_engine::kThfExactTrailerSize); }},
      {"byte appended", [](std::string& b) { b.push_back('\1'); }},
      {"magic altered", [](std::string& b) { b.back() ^= 1; }},
      {"slot count one more", [](std::string& b) {
         TrailerBytes t{b};
         t.set(kSlotCountField, t.get(kSlotCountField) + 1);
       }},
      {"no slot", [](std::string& b) {
         TrailerBytes t{b};
         t.set(kRowBytesField, t.get(kRowBytesField) + tie_engine::kThfExactSlotSize * t.get(kSlotCountField));
         t.set(kSlotCountField, 0);
       }},
      {"row bytes not whole rows", [](std::string& b) {
         TrailerBytes t{b};
         t.set(kOffsetField, t.get(kOffsetField) + 2);
         t.set(kRowBytesField, t.get(kRowBytesField) - 2);
       }},
      {"section inside the chains area's start", [&](std::string& b) {
         TrailerBytes t{b};
         t.set(kRowBytesField, t.get(kRowBytesField) + t.get(kOffsetField) - (chainsArea - 4));
         t.set(kOffsetField, chainsArea - 4);
       }},
  };
  const std::vector<std::u16string> values = searchedValues();
  for (const Case& c : cases) {
    std::string bytes = whole;
    c.alter(bytes);
    auto altered = openBytes("altered.thf", bytes);
    EXPECT_FALSE(altered->exactKeys().present()) << c.name;
    for (const std::u16string& value : values) {
      std::unique_ptr<tie::node> conjunct = thftest::conjunct(37, value);
      EXPECT_EQ(thftest::search(*altered, *conjunct), thftest::search(*tree, *conjunct))
          << c.name << " " << platform::utf16ToUtf8(value);
    }
  }

  // A trailer that agrees with the file under a header of another kind.
  thftest::buildIndex(path("words.thf"), "x,split=16,op=words", folded);
  EXPECT_EQ(testsupport::readFile(path("words.thf")), thftest::existingFormatPart(path("words.thf")));
  const std::pair<std::size_t, char> headers[] = {{10, tie_engine::kThfMiddle}, {12, tie_engine::kThfRangeChain}};
  for (const auto& [field, value] : headers) {
    std::string bytes = whole;
    bytes[field] = value;
    EXPECT_FALSE(openBytes("altered.thf", bytes)->exactKeys().present()) << field;
  }
}

// A slot whose row list lies outside the file fails as a chain entry that
// does fails; a table without an empty slot ends its probing; slots cut off
// under a search leave the answer to the tree.
TEST_F(IndexFlexibleExactTest, DamagedSlotsFailCleanly) {
  const std::vector<std::string> folded = foldedNames();
  auto built = thftest::buildIndex(path("built.thf"), "x,split=100", folded);
  const std::string whole = testsupport::readFile(path("built.thf"));
  std::string copy = whole;
  TrailerBytes trailer{copy};
  const std::uint32_t slotCount = trailer.get(kSlotCountField);
  const std::size_t slotsAt = trailer.get(kOffsetField) + trailer.get(kRowBytesField);
  auto eachSlot = [&](std::string& bytes, const std::function<void(tie_engine::ThfExactSlot&)>& damage) {
    for (std::uint32_t i = 0; i < slotCount; ++i) {
      auto* at = reinterpret_cast<std::uint8_t*>(bytes.data() + slotsAt + i * tie_engine::kThfExactSlotSize);
      tie_engine::ThfExactSlot slot = tie_engine::decodeThfExactSlot(at);
      damage(slot);
      tie_engine::encodeThfExactSlot(slot, at);
    }
  };
  // The texts of a chain entry that lies outside the file.
  const std::string failure = "PositionFlexibleChain::PositionFlexibleChain cannot ";
  const auto fileSize = static_cast<std::uint32_t>(whole.size());
  const std::uint32_t beyondFile = fileSize - built->header()._chains_area_offset;
  struct Case {
    const char* name;
    std::function<void(tie_engine::ThfExactSlot&)> damage;
    const char* text;
  };
  const Case outside[] = {
      {"list past the 32-bit offsets", [](auto& s) { if (s.tag != 0) s.a = 0xFFFFFFF0; }, "seek file '"},
      {"list beyond the file", [&](auto& s) { if (s.tag != 0) s.a = beyondFile; }, "read block from file '"},
      {"more rows than the file", [](auto& s) { if (s.tag != 0) s.b = 0x7FFFFFFF; }, "read block from file '"}};
  for (const Case& c : outside) {
    std::string bytes = whole;
    eachSlot(bytes, c.damage);
    auto damaged = openBytes("damaged.thf", bytes);
    EXPECT_EQ(testsupport::errorOf<tie::tieError>(
                  [&] { thftest::search(*damaged, *thftest::conjunct(37, u"Abel")); }),
              failure + c.text + path("damaged.thf") + "'")
        << c.name;
  }

  std::string full = whole;
  eachSlot(full, [](auto& s) { s.tag = tie_engine::thfExactTag("NO SUCH TEXT"); });
  auto noEmptySlot = openBytes("full.thf", full);
  const auto slots = thftest::exactSlots(folded, tie_engine::kThfChain);
  for (const std::u16string& value : kNames) {
    if (!slotOf(slots, value)) continue;  // answered by the tree
    EXPECT_EQ(thftest::search(*noEmptySlot, *thftest::conjunct(37, value)), Rows{}) << platform::utf16ToUtf8(value);
  }

  // Cut inside the slot table once the file is read through its mapping.
  auto tree = openBytes("tree.thf", thftest::existingFormatPart(path("built.thf")));
  auto index = thftest::openIndex(path("built.thf"));
  index->setPersistent(true);
  const std::vector<std::u16string> values = searchedValues();
  for (const std::u16string& value : values) thftest::search(*index, *thftest::conjunct(37, value));
  std::filesystem::resize_file(path("built.thf"), slotsAt + 5);
  for (const std::u16string& value : values) {
    std::unique_ptr<tie::node> conjunct = thftest::conjunct(37, value);
    EXPECT_EQ(thftest::search(*index, *conjunct), thftest::search(*tree, *conjunct)) << platform::utf16ToUtf8(value);
  }
  index->setPersistent(false);
}

}  // namespace
