// The house numbers of a street (ranges, typed numbers and where a choice
// leads) and its crossing streets through a table junction finder, over the
// standard search database: the north "Hauptstrasse" of Mitte has the
// segments 0,0 (1-9 and 2-10), 0,1 (no house numbers), 0,2 and 0,3 (both
// 11-19 and 12-20); the atlas keeps address points of 9 (on 0,0) and 15 (on
// 0,3). The south "Marktplatz" of Altstadt has the house texts "3-7" and
// "12a" besides its numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "search/Handlers.h"
#include "search_db.h"
#include "table_junctions.h"

namespace {

using HouseNumbers = SearchWizard::HandlerHouseNumbers;
constexpr uint32_t kNone = HouseNumbers::kNoNumber;

TEST(HouseNumberRangeTest, SegmentTextsGiveTheRangeTextAndSixNumbers) {
  struct Case {
    std::vector<std::u16string> texts;  // first A, first B, last A, last B
    std::u16string text;
    std::vector<uint32_t> numbers;
  };
  const Case cases[] = {
      {{u"1", u"2", u"9", u"10"}, u"1-9, 2-10", {1, 2, 9, 2, 2, 10}},
      // A side given from high to low runs low to high.
      {{u"10", u"", u"2", u""}, u"2-10", {2, 2, 10, kNone, 0, kNone}},
      // Only side B, one number: it leads.
      {{u"", u"4", u"", u"4"}, u"4-4", {4, 2, 4, kNone, 0, kNone}},
      // A missing last number takes the first's place.
      {{u"5", u"", u"", u""}, u"5", {5, 2, 5, kNone, 0, kNone}},
      // Mixed parity: every number.
      {{u"1", u"", u"10", u""}, u"1-10", {1, 1, 10, kNone, 0, kNone}},
      // Side B's smaller first number puts it first.
      {{u"11", u"2", u"19", u"8"}, u"2-8, 11-19", {2, 2, 8, 11, 2, 19}},
      // Not all digits counts as missing.
      {{u"12a", u"", u"", u""}, u"12a", {kNone, 0, kNone, kNone, 0, kNone}},
      {{u"12a", u"", u"14b", u""}, u"14b-12a", {kNone, 0, kNone, kNone, 0, kNone}},
      // No texts at all (and a short list): no numbers, no text.
      {{u"", u"", u"", u""}, u"", {kNone, 0, kNone, kNone, 0, kNone}},
      {{}, u"", {kNone, 0, kNone, kNone, 0, kNone}},
  };
  for (const Case& c : cases) {
    HouseNumbers::Range range = HouseNumbers::segmentRange(c.texts);
    EXPECT_EQ(range.text, c.text);
    EXPECT_EQ(range.numbers, c.numbers) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(HouseNumbers::rangeText(u"7", u"7", 7, 7), u"7-7");
  EXPECT_FALSE(HouseNumbers::isAllDigits(u""));
  EXPECT_FALSE(HouseNumbers::isAllDigits(u"1 2"));
  EXPECT_TRUE(HouseNumbers::isAllDigits(u"0042"));
}

using search_db::TableJunctions;

class HouseNumbersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("LC_ALL", "en_US.UTF-8", 1); }

  HouseNumbersTest() : program_(search_db::standard(), &junctions_) {}

  SearchWizard& wizard() { return program_.wizard(); }
  int32_t state() { return wizard().steps.current().state; }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const SearchRow& row : wizard().pageRows()) out.push_back(row.key);
    return out;
  }
  void pick(const std::u16string& text) {
    for (const SearchRow& row : wizard().pageRows()) {
      if (row.text == text) return wizard().chooseRow(row.key);
    }
    ADD_FAILURE() << "no such row";
  }
  // The house numbers of `street` in the area `area` of Germany, found by
  // typing `typed`.
  void openStreet(const std::u16string& typed, const std::u16string& area, const std::u16string& street) {
    SearchWizard& w = wizard();
    w.fireEventWithKey(kEventAddressSearch);
    w.chooseRow("germany_ta");
    w.typedText(typed);
    pick(area);
    pick(street);
    ASSERT_EQ(state(), 6);
  }
  void openHauptstrasse() { openStreet(u"mit", u"Mitte", u"Hauptstrasse"); }

  search_db::UserFolder user_;
  TableJunctions junctions_;
  search_db::ProgramWizard program_;
};

TEST_F(HouseNumbersTest, RangesNarrowToTypedNumbersAndLeadOn) {
  openHauptstrasse();
  SearchWizard& w = wizard();
  const std::string any = " 0,0;0,1;0,2;0,3";
  std::vector<SearchRow> rows = w.pageRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, any);
  EXPECT_EQ(rows[0].text, u"ANY");
  EXPECT_EQ(rows[0].idList, std::vector<uint32_t>(6, 0));
  EXPECT_EQ(rows[1].key, "0,0");
  EXPECT_EQ(rows[1].text, u"1-9, 2-10");
  EXPECT_EQ(rows[1].idList, (std::vector<uint32_t>{1, 2, 9, 2, 2, 10}));
  // Two segments of one range share its row.
  EXPECT_EQ(rows[2].key, "0,2;0,3");
  EXPECT_EQ(rows[2].text, u"11-19, 12-20");
  EXPECT_EQ(rows[2].idList, (std::vector<uint32_t>{11, 2, 19, 12, 2, 20}));
  EXPECT_EQ(w.houseNumberKey, any);

  // Typing: the single numbers with that prefix, in number order, keyed by
  // their range's row.
  w.housePageSize = 20;
  w.typedText(u"1");
  rows = w.pageRows();
  std::vector<std::string> want = {"0,0,1", "0,0,10"};
  for (int n = 11; n <= 19; ++n) want.push_back("0,2;0,3," + std::to_string(n));
  EXPECT_EQ(keys(), want);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[1].text, u"10");
  EXPECT_EQ(rows[1].idList, std::vector<uint32_t>{10});
  for (const SearchRow& row : rows) EXPECT_EQ(row.matchSpans, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  EXPECT_EQ(w.houseNumberKey, "0,0,1");
  w.typedText(u"3");
  EXPECT_EQ(keys(), std::vector<std::string>{"0,0,3"});
  w.typedText(u"0");
  EXPECT_TRUE(keys().empty());
  EXPECT_EQ(w.houseNumberKey, "");

  // A typed number leads to the address; back rebuilds the numbers and
  // keeps the one chosen; next with it goes forward.
  w.typedText(u"1");
  w.chooseRow("0,0,10");
  EXPECT_EQ(state(), 8);
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 6);
  EXPECT_EQ(keys(), want);
  EXPECT_EQ(w.houseNumberKey, "0,0,10");
  w.fireEventWithKey(kEventNext);
  EXPECT_EQ(state(), 8);
  w.fireEventWithKey(kEventBack);

  // Nothing typed: the "any" row on page 0 leads to the crossings, the
  // first row of a later page to the address.
  w.typedText(u"");
  w.chooseRow(any);
  EXPECT_EQ(state(), 7);
  w.fireEventWithKey(kEventBack);
  w.housePageSize = 1;
  w.fireEventWithKey(kEventPageDown);
  EXPECT_EQ(keys(), std::vector<std::string>{"0,0"});
  w.chooseRow("0,0");
  EXPECT_EQ(state(), 8);
  EXPECT_EQ(w.houseNumberKey, "0,0");
}

TEST_F(HouseNumbersTest, NumbersUpToTheLastOneEndTheirCount) {
  SearchWizard& w = wizard();
  SearchRow range;
  range.key = "3,4";
  range.idList = {4294967290u, 2, 4294967294u, 4294967293u, 1, 4294967294u};
  w.houseNumberRows = {range};
  HouseNumbers::filterRows(u"42949672", w);
  std::vector<std::string> found;
  for (const SearchRow& row : w.houseNumberMatches) found.push_back(row.key);
  EXPECT_EQ(found, (std::vector<std::string>{"3,4,4294967290", "3,4,4294967292", "3,4,4294967294", "3,4,4294967293",
                                             "3,4,4294967294"}));
}

TEST_F(HouseNumbersTest, CrossingStreetsListOneRowPerName) {
  // Segment 0 meets 5 and 7 and its own 1; segment 1 meets 5 again, 6
  // (5's name at another junction) and 8.
  junctions_.crossings = {{0, {5, 7, 1}}, {1, {6, 8, 5}}};
  junctions_.names = {{5, u"Ringweg"}, {6, u"Ringweg"}, {7, u""}, {8, u"Allee"}, {1, u"Hauptstrasse"}};
  openHauptstrasse();
  SearchWizard& w = wizard();
  w.chooseRow(" 0,0;0,1;0,2;0,3");
  ASSERT_EQ(state(), 7);
  std::vector<SearchRow> rows = w.pageRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, "ANY");
  EXPECT_EQ(rows[0].text, u"ANY");
  // 5 is met last by segment 1; 8 is the second name in map order.
  EXPECT_EQ(rows[1].text, u"Allee");
  EXPECT_EQ(rows[1].key, "80,1,1");
  EXPECT_EQ(rows[2].text, u"Ringweg");
  EXPECT_EQ(rows[2].key, "50,1,0");
  EXPECT_EQ(w.junctionKey, "ANY");
  w.chooseRow("50,1,0");
  EXPECT_EQ(state(), 8);
  EXPECT_EQ(w.junctionKey, "50,1,0");

  // Back to the house numbers: a number chosen now is the address, so the
  // crossing is dropped; so it is when the street is chosen again.
  w.fireEventWithKey(kEventBack);
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 6);
  w.typedText(u"1");
  w.chooseRow("0,0,10");
  EXPECT_EQ(state(), 8);
  EXPECT_EQ(w.junctionKey, "");
  w.junctionKey = "50,1,0";
  w.fireEventWithKey(kEventBack);
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 4);
  pick(u"Hauptstrasse");
  EXPECT_EQ(w.junctionKey, "");
}

// The address: a typed number's range, the "any" rows or a crossing's point;
// the text only in the built result; every event on the page empties the
// result first.
TEST_F(HouseNumbersTest, AddressResultsNameSegmentsOrACrossingsPoint) {
  junctions_.crossings = {{0, {5}}};
  junctions_.names = {{5, u"Ringweg"}};
  openHauptstrasse();
  SearchWizard& w = wizard();
  using search_db::idsText;
  w.typedText(u"13");
  w.chooseRow("0,2;0,3,13");
  ASSERT_EQ(state(), 8);
  EXPECT_FALSE(w.hasResult());
  SearchResult built = w.buildResult();
  EXPECT_EQ(built.action, 0u);
  EXPECT_EQ(idsText(built.ids), "1,21,0,2;1,21,0,3");
  EXPECT_EQ(built.x, INT_MAX);
  EXPECT_EQ(built.y, INT_MAX);
  // The number chosen follows the street's name.
  EXPECT_EQ(built.title, u"Hauptstrasse 13");
  EXPECT_EQ(built.text, u"Hauptstrasse 13, Mitte");
  EXPECT_EQ(w.resultText(), u"Hauptstrasse 13, Mitte");
  EXPECT_EQ(w.handlerOf(6)->resultText(w), u"Hauptstrasse, Mitte");
  w.fireEventWithKey(kEventNavigateTo);
  EXPECT_TRUE(w.hasResult());
  SearchResult result = w.resultRecord();
  EXPECT_EQ(result.action, 15u);
  EXPECT_EQ(idsText(result.ids), idsText(built.ids));
  EXPECT_EQ(result.title, u"Hauptstrasse 13");
  EXPECT_EQ(result.text, u"");
  // Building leaves the wizard's result alone.
  w.buildResult();
  EXPECT_EQ(w.resultRecord().action, 15u);
  EXPECT_EQ(w.resultRecord().text, u"");
  w.fireEventWithKey(kEventSetWaypoint);
  EXPECT_EQ(w.resultRecord().action, 19u);
  w.fireEventWithKey(kEventBack);
  EXPECT_FALSE(w.hasResult());
  EXPECT_TRUE(w.result.ids.empty());
  EXPECT_EQ(w.result.title, u"");

  // The "any" house number and the "ANY" crossing: every segment, no
  // position.
  w.typedText(u"");
  w.chooseRow(" 0,0;0,1;0,2;0,3");
  w.chooseRow("ANY");
  ASSERT_EQ(state(), 8);
  w.fireEventWithKey(kEventShowOnMap);
  EXPECT_EQ(idsText(w.result.ids), "1,21,0,0;1,21,0,1;1,21,0,2;1,21,0,3");
  EXPECT_EQ(w.result.x, INT_MAX);

  // A crossing: its point, no ids.
  w.fireEventWithKey(kEventBack);
  EXPECT_FALSE(w.hasResult());
  w.chooseRow("50,0,0");
  w.fireEventWithKey(kEventSetDestination);
  EXPECT_TRUE(w.result.ids.empty());
  EXPECT_EQ(w.result.x, 50);
  EXPECT_EQ(w.result.y, 0);
  EXPECT_EQ(w.result.title, u"Hauptstrasse");

  // Back to the streets: another street (no house numbers, "ANY"
  // crossing) is the address, not the crossing chosen before; so is a
  // house number of the first street.
  for (int i = 0; i < 3; ++i) w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 4);
  pick(u"Bahnhofstrasse");
  ASSERT_EQ(state(), 7);
  w.chooseRow("ANY");
  w.fireEventWithKey(kEventSetDeparture);
  EXPECT_EQ(idsText(w.result.ids), "1,22,0,1;1,21,0,4");
  EXPECT_EQ(w.result.x, INT_MAX);
  EXPECT_EQ(w.result.title, u"Bahnhofstrasse");
  w.fireEventWithKey(kEventBack);
  w.fireEventWithKey(kEventBack);
  pick(u"Hauptstrasse");
  w.typedText(u"1");
  w.chooseRow("0,0,10");
  w.fireEventWithKey(kEventAddToFavourites);
  EXPECT_EQ(w.result.action, 20u);
  EXPECT_EQ(idsText(w.result.ids), "1,21,0,0");
  EXPECT_EQ(w.result.x, INT_MAX);
  EXPECT_EQ(w.result.y, INT_MAX);
  EXPECT_EQ(w.result.title, u"Hauptstrasse 10");
}

// A number the atlas keeps an address point of is that point, whichever
// segment of its range row holds it, typed or as the first of a range row
// that has one; the "any" row and a crossing name no number.
TEST_F(HouseNumbersTest, HouseNumbersWithAnAddressPointGiveThatPoint) {
  // The standard database's points, from SEGMENT_ORIGIN + (1000, 500).
  constexpr int32_t kX0 = -459000;
  constexpr int32_t kY0 = 185000500;
  struct Case {
    std::u16string typed;
    std::string key;
    std::string ids;
    int32_t x, y;
    std::u16string text;
  };
  const Case cases[] = {
      {u"9", "0,0,9", "", kX0 + 330, kY0 - 20, u"Hauptstrasse 9, Mitte"},
      {u"15", "0,2;0,3,15", "", kX0 + 1290, kY0 + 120, u"Hauptstrasse 15, Mitte"},
      // A number of the same range without a point of its own.
      {u"11", "0,2;0,3,11", "1,21,0,2;1,21,0,3", INT_MAX, INT_MAX, u"Hauptstrasse 11, Mitte"},
      // A range row lands on the first number it names that has a point
      // (11 and 13 have none) and names it.
      {u"", "0,2;0,3", "", kX0 + 1290, kY0 + 120, u"Hauptstrasse 15, Mitte"},
      // 1-9, 2-10: 9 is the first with a point, before any of 2-10.
      {u"", "0,0", "", kX0 + 330, kY0 - 20, u"Hauptstrasse 9, Mitte"},
  };
  openHauptstrasse();
  SearchWizard& w = wizard();
  w.housePageSize = 20;
  for (const Case& c : cases) {
    w.typedText(c.typed);
    w.chooseRow(c.key);
    ASSERT_EQ(state(), 8) << c.key;
    SearchResult built = w.buildResult();
    EXPECT_EQ(search_db::idsText(built.ids), c.ids) << c.key;
    EXPECT_EQ(built.x, c.x) << c.key;
    EXPECT_EQ(built.y, c.y) << c.key;
    EXPECT_EQ(built.text, c.text);
    w.fireEventWithKey(kEventSetDestination);
    EXPECT_EQ(w.result.x, c.x) << c.key;
    EXPECT_EQ(w.result.title, c.text.substr(0, c.text.find(u',')));
    w.fireEventWithKey(kEventBack);
    ASSERT_EQ(state(), 6);
  }
}

// Texts that are no plain number are rows of their own, merged over the
// segments that list them, match typing by their folded text and give their
// address points; a number's point is found on whichever of the street's
// segments keeps it. Marktplatz: segment 0,2 lists 1-9, "3-7" and "12a",
// 0,3 the range 3-7 (one row with the text "3-7", whose numbers typing
// still lists) and "12a" too, and keeps the point of 5.
TEST_F(HouseNumbersTest, HouseTextsAreRowsAndEveryPointIsFoundOnTheStreet) {
  constexpr int32_t kX = -455000;
  constexpr int32_t kY = 185003000;
  openStreet(u"alt", u"Altstadt", u"Marktplatz");
  SearchWizard& w = wizard();
  w.housePageSize = 20;
  std::vector<std::u16string> texts;
  for (const SearchRow& row : w.pageRows()) texts.push_back(row.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"ANY", u"1-9", u"3-7", u"12a"}));
  EXPECT_EQ(keys(), (std::vector<std::string>{" 0,2;0,3", "0,2", "0,2;0,3,3-7", "0,2;0,3,12a"}));

  const std::pair<std::u16string, std::vector<std::string>> typings[] = {
      {u"12A", {"0,2;0,3,12a"}},
      {u"3 - 7", {"0,2;0,3,3-7"}},
      {u"3", {"0,2,3", "0,2;0,3,3-7", "0,2;0,3,3"}},
      {u"1", {"0,2,1", "0,2;0,3,12a"}},
      {u"12b", {}},
  };
  for (const auto& [typed, want] : typings) {
    w.typedText(typed);
    EXPECT_EQ(keys(), want) << std::string(typed.begin(), typed.end());
  }

  struct Case {
    std::u16string typed;
    std::string key;
    int32_t x, y;
    std::u16string text;
  };
  const Case cases[] = {
      {u"12a", "0,2;0,3,12a", kX + 380, kY - 30, u"Marktplatz 12a, Altstadt"},
      {u"", "0,2;0,3,12a", kX + 380, kY - 30, u"Marktplatz 12a, Altstadt"},
      {u"3-7", "0,2;0,3,3-7", kX + 150, kY + 40, u"Marktplatz 3-7, Altstadt"},
      {u"", "0,2;0,3,3-7", kX + 150, kY + 40, u"Marktplatz 3-7, Altstadt"},
      {u"3", "0,2,3", kX + 100, kY + 30, u"Marktplatz 3, Altstadt"},
      // Kept by the segment that does not list it.
      {u"5", "0,2,5", kX + 450, kY + 25, u"Marktplatz 5, Altstadt"},
  };
  for (const Case& c : cases) {
    w.typedText(c.typed);
    w.chooseRow(c.key);
    ASSERT_EQ(state(), 8) << c.key;
    SearchResult built = w.buildResult();
    EXPECT_TRUE(built.ids.empty()) << c.key;
    EXPECT_EQ(built.x, c.x) << c.key;
    EXPECT_EQ(built.y, c.y) << c.key;
    EXPECT_EQ(built.text, c.text);
    w.fireEventWithKey(kEventBack);
    ASSERT_EQ(state(), 6);
  }
}

}  // namespace
