// The traffic message list's order (distance ascending, a later message
// first among equals, kind-1 messages last in arrival order), live insertion,
// a whole list assigned at once in the order of one-by-one insertion, and
// removal, and what a row shows: text, icon by update class and GDI
// colour by urgency.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "screens/TmcMessageList.h"

namespace {

TmcMessageRecord message(int id, int kind = kTmcLocationFound) {
  TmcMessageRecord record;
  record.id = id;
  record.location.kind = kind;
  return record;
}

std::vector<int> ids(const korvane::TmcMessageList& list) {
  std::vector<int> out;
  for (const auto& entry : list.entries()) out.push_back(entry.record.id);
  return out;
}

TEST(TmcMessageListTest, NearestFirstLaterAmongEqualsAndUnlocatedLast) {
  korvane::TmcMessageList list;
  list.insert(message(1), 5000);
  list.insert(message(2), 1000);
  list.insert(message(3, kTmcLocationNotInTable), 0);
  list.insert(message(4), 1000);
  list.insert(message(5, kTmcLocationNotInTable), 0);
  EXPECT_EQ(ids(list), (std::vector<int>{4, 2, 1, 3, 5}));
  EXPECT_EQ(list.insert(message(6), 3000), 2u);
  EXPECT_EQ(list.insert(message(7), 0), 0u);
  EXPECT_EQ(ids(list), (std::vector<int>{7, 4, 2, 6, 1, 3, 5}));
}

TEST(TmcMessageListTest, AssigningOrdersAsInsertingOneByOne) {
  std::mt19937 random(7);
  // Few distinct distances, so ties are common; one message in five is not
  // in the table.
  std::uniform_int_distribution<int> distance(0, 4), kind(0, 4);
  for (int round = 0; round < 20; ++round) {
    korvane::TmcMessageList inserted, assigned;
    std::vector<korvane::TmcMessageList::Entry> arrivals;
    for (int id = 1; id <= 30; ++id) {
      const TmcMessageRecord record = message(id, kind(random) == 0 ? kTmcLocationNotInTable : kTmcLocationFound);
      const double metres = 1000.0 * distance(random);
      inserted.insert(record, metres);
      arrivals.push_back({record, metres});
    }
    assigned.assign(arrivals);
    EXPECT_EQ(ids(assigned), ids(inserted)) << round;
  }
}

TEST(TmcMessageListTest, RemovingTakesOnlyThatMessage) {
  korvane::TmcMessageList list;
  list.insert(message(1), 10);
  list.insert(message(2), 20);
  EXPECT_TRUE(list.remove(1));
  EXPECT_FALSE(list.remove(1));
  EXPECT_EQ(ids(list), (std::vector<int>{2}));
}

TEST(TmcMessageListTest, RowTextJoinsPrefixEventAndSuffix) {
  struct Case {
    std::u16string prefix, event, suffix, expected;
  };
  const Case cases[] = {
      {u"P", u"E", u"S", u"P: E S"},
      {u"P", u"E", u"", u"P: E"},
      {u"P", u"", u"S", u" S"},
  };
  for (const Case& c : cases) {
    TmcMessageRecord record;
    record.locationText = c.prefix;
    record.text = c.event;
    record.durationText = c.suffix;
    EXPECT_EQ(korvane::messageRowText(record), c.expected);
  }
}

TEST(TmcMessageListTest, IconsByUpdateClass) {
  const std::pair<int, int> cases[] = {{1, 420},  {2, 420},  {20, 420}, {3, 423},  {4, 423},  {5, 424}, {9, 424},
                                       {10, 427}, {22, 427}, {31, 427}, {11, 418}, {15, 421}, {17, 419}, {26, 425},
                                       {27, 426}, {28, 428}, {12, 429}, {25, 429}, {0, 0},    {32, 0},  {40, 0}};
  for (const auto& [updateClass, icon] : cases) EXPECT_EQ(korvane::updateClassIcon(updateClass), icon) << updateClass;
}

TEST(TmcMessageListTest, ColoursByUrgencyAreGdiValues) {
  EXPECT_EQ(korvane::urgencyColour(3), 0x0000DCu);
  EXPECT_EQ(korvane::urgencyColour(2), 0x0066FFu);
  EXPECT_EQ(korvane::urgencyColour(1), 0u);
  EXPECT_EQ(korvane::urgencyColour(0), 0u);
}

}  // namespace
