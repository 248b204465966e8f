// The results of the city, POI and postcode action pages over the standard
// search database, whose cities, POIs and row-keyed postcodes convert to
// the map entities 100 + row, 200 + row and 300 + row of their categories.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "search/Handlers.h"
#include "search_db.h"

namespace {

using search_db::idsText;

class ResultsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("LC_ALL", "en_US.UTF-8", 1); }

  ResultsTest() : program_(search_db::standard()) {}

  SearchWizard& wizard() { return program_.wizard(); }
  int32_t state() { return wizard().steps.current().state; }
  // Types `text` and chooses the first row.
  void chooseFirst(const std::u16string& text) {
    wizard().typedText(text);
    std::vector<SearchRow> rows = wizard().pageRows();
    ASSERT_FALSE(rows.empty());
    wizard().chooseRow(rows[0].key);
  }

  search_db::UserFolder user_;
  search_db::ProgramWizard program_;
};

TEST_F(ResultsTest, PlacesGiveTheirEntitiesInTheirTablesCategories) {
  SearchWizard& w = wizard();
  // A city of both German maps.
  w.fireEventWithKey(kEventCitySearch);
  w.chooseRow("germany_ta");
  chooseFirst(u"berl");
  ASSERT_EQ(state(), 12);
  SearchResult city = w.buildResult();
  EXPECT_EQ(idsText(city.ids), "4,22,0,100;4,21,0,100");
  EXPECT_EQ(city.x, INT_MAX);
  EXPECT_EQ(city.title, u"Berlin");
  EXPECT_EQ(city.text, u"Berlin");

  // A POI; its title is its name before the area's.
  w.home();
  w.fireEventWithKey(kEventPoiSearch);
  w.chooseRow("germany_ta");
  w.chooseRow("ANY");
  ASSERT_EQ(state(), 16);
  chooseFirst(u"kino");
  ASSERT_EQ(state(), 18);
  w.fireEventWithKey(kEventNavigateTo);
  EXPECT_EQ(idsText(w.result.ids), "5,21,0,202");
  EXPECT_EQ(w.result.x, INT_MAX);
  EXPECT_EQ(w.result.title, u"Kino Mitte");
  EXPECT_EQ(w.buildResult().text, u"Kino Mitte, Mitte");
}

TEST_F(ResultsTest, PostcodesGiveTheirPositionOrTheirEntities) {
  SearchWizard& w = wizard();
  // A listed postcode: the position of its key, no ids.
  w.fireEventWithKey(kEventPostcodeSearch);
  w.chooseRow("britain_ta");
  chooseFirst(u"SW1A1AA");
  ASSERT_EQ(state(), 29);
  SearchResult listed = w.buildResult();
  EXPECT_TRUE(listed.ids.empty());
  EXPECT_NE(listed.x, INT_MAX);
  EXPECT_NE(listed.y, INT_MAX);
  EXPECT_EQ(listed.title, u"SW1A1AA");
  EXPECT_EQ(listed.text, u"SW1A1AA");

  // A postcode keyed by its row: its entities of category 33, no position.
  w.home();
  w.fireEventWithKey(kEventPostcodeSearch);
  w.chooseRow("usa_texas_ta");
  chooseFirst(u"78701");
  ASSERT_EQ(state(), 29);
  EXPECT_EQ(w.postcodeKey, "!db_postcode,192,0,0");
  SearchResult keyed = w.buildResult();
  EXPECT_EQ(idsText(keyed.ids), "33,192,0,300");
  EXPECT_EQ(keyed.x, INT_MAX);
  EXPECT_EQ(keyed.title, u"78701");

  // Keys too short for a record give nothing.
  for (const char* key : {"", "!,3", "!db_postcode,192"}) {
    w.postcodeKey = key;
    EXPECT_TRUE(w.buildResult().ids.empty()) << key;
  }

  // A state that is no action page builds the empty result.
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 28);
  SearchResult none = w.buildResult();
  EXPECT_EQ(none.action, 0u);
  EXPECT_TRUE(none.ids.empty());
  EXPECT_EQ(none.x, INT_MAX);
  EXPECT_EQ(none.y, INT_MAX);
  EXPECT_EQ(none.title, u"");
  EXPECT_EQ(none.text, u"");
}

}  // namespace
