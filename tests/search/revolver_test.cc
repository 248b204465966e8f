// The narrowing list over the standard search database: merging, caps,
// parents and bindings.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "search/Revolver.h"
#include "search_db.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"

namespace {

using search_db::Resources;

// Standard database rows (see make_search_db.py).
constexpr int kNorthHaupt = 0, kNorthBahnhof = 1, kSouthHaupt = 0, kSouthBahnhof = 1;

// Sets up a wizard with neither a house-number callback nor a junction finder and drives its
// narrowing lists directly. A test fetches a list by purpose and country, calls init with the
// typed text and an optional parent key, then reads rows, keys and paging limits. Calling init
// again on the same list starts the next search.
class RevolverTest : public ::testing::Test {
 protected:
  explicit RevolverTest(const std::string& atlas = search_db::standard().atlasPath()) : resources_(atlas) {
    wizard_ = std::make_unique<SearchWizard>(resources_.base(), resources_.config(), resources_.atlas(), nullptr,
                                             nullptr);
  }

  // The country is selected before the list is fetched, so the wizard already stands on it when
  // init names the same country.
  SearchWizard::Revolver& list(const std::u16string& purpose, const std::string& country) {
    wizard_->selectCountry(country);
    return *wizard_->revolver(purpose);
  }

  // The German maps in the atlas's file order.
  std::vector<std::string> germanMapIds() {
    std::vector<std::string> ids;
    for (const AtlasFile& f : resources_.atlas().filesOfKindForMap(AtlasCategoriser::kRelationFiles, 0, u"germany_ta")) {
      std::string id = std::to_string(f.mapId);
      // Several relation files can belong to one map, so a repeated id is dropped and the first
      // occurrence fixes the order.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
  }

  // Every page's texts.
  static std::vector<std::string> allTexts(SearchWizard::Revolver& revolver) {
    std::vector<std::string> texts;
    for (int32_t page = 0;; ++page) {
      for (const SearchRow& row : revolver.pageRows(page)) texts.push_back(platform::utf16ToUtf8(row.text));
      if (!revolver.canPageDown(page)) return texts;
    }
  }

  // Declared before wizard_ and so destroyed after it: the wizard is built over this base,
  // configuration and atlas.
  Resources resources_;
  std::unique_ptr<SearchWizard> wizard_;
};

TEST_F(RevolverTest, RowsOfOneTextMergeAcrossMaps) {
  std::vector<std::string> maps = germanMapIds();
  ASSERT_EQ(maps.size(), 2u);
  // Builds the key of a row found in both maps, its parts in the atlas's file order. With map 21
  // first, key(0, 0) is "street,21,0;street,22,0".
  auto key = [&](int north, int south) {
    std::string first = "street,21," + std::to_string(north), second = "street,22," + std::to_string(south);
    return maps[0] == "21" ? first + ";" + second : second + ";" + first;
  };
  SearchWizard::Revolver& streets = list(u"street", "germany_ta");

  // Two different entries share this text, so the row shows their count, has a "+" key and lists
  // two ids. The five typed letters give the span 0 to 5.
  streets.init(u"haupt", "germany_ta", "", false);
  std::vector<SearchRow> rows = streets.pageRows(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Hauptstrasse (2)");
  EXPECT_EQ(rows[0].key, "+" + key(kNorthHaupt, kSouthHaupt));
  EXPECT_EQ(rows[0].poiType, 0xFFFF);
  EXPECT_EQ(rows[0].idList.size(), 2u);
  EXPECT_EQ(rows[0].selectable, 1);
  EXPECT_EQ(rows[0].matchSpans, (std::vector<std::pair<int32_t, int32_t>>{{0, 5}}));

  // Here the rows of the two maps form a single entry: the key still names both maps, but it
  // starts with "!", the text has no count and idList holds one id.
  streets.init(u"bahn", "germany_ta", "", false);
  rows = streets.pageRows(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Bahnhofstrasse");
  std::string bahnhof = key(kNorthBahnhof, kSouthBahnhof);
  EXPECT_EQ(rows[0].key, "!" + bahnhof);
  EXPECT_EQ(rows[0].idList.size(), 1u);
  // The list stores keys without their sign. textOfKey takes the bare key or the one with the
  // row's own sign, and finds nothing under the other sign.
  EXPECT_EQ(streets.firstKeyOfPage(0), bahnhof);
  EXPECT_EQ(streets.textOfKey("!" + bahnhof), u"Bahnhofstrasse");
  EXPECT_EQ(streets.textOfKey(bahnhof), u"Bahnhofstrasse");
  EXPECT_EQ(streets.textOfKey("+" + bahnhof), u"");
  EXPECT_EQ(streets.rows()[0].key, bahnhof);

  SearchWizard::Revolver& pois = list(u"poi", "germany_ta");
  pois.init(u"kino", "germany_ta", "", false);
  rows = pois.pageRows(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Kino Mitte, Mitte");
  EXPECT_EQ(rows[0].details, u"Mitte");
  EXPECT_EQ(rows[0].poiType, 20);
  // INT_MAX fills both position fields, since this POI is keyed by its row, which is the last
  // number, 2.
  EXPECT_EQ(rows[0].key, "!poi,21,2147483647, 2147483647, 2");
  pois.init(u"hotel", "germany_ta", "", false);
  rows = pois.pageRows(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Hotel Adler (3)");
  EXPECT_EQ(rows[0].poiType, 0xFFFF);
}

TEST_F(RevolverTest, ListsStopAtTheirCapWithAMoreRow) {
  SearchWizard::Revolver& streets = list(u"street", "germany_ta");
  streets.init(u"", "germany_ta", "", false);
  std::vector<SearchRow> first = streets.pageRows(0);
  // The cap is 100 rows, and the "..." row makes 101. At four rows a page, pages 0 to 24 hold the
  // 100 rows and page 25 holds "..." alone, hence the two paging checks.
  ASSERT_EQ(streets.rows().size(), 101u);
  for (const SearchRow& row : first) EXPECT_TRUE(row.matchSpans.empty());
  EXPECT_TRUE(streets.canPageDown(24));
  EXPECT_FALSE(streets.canPageDown(25));
  std::vector<SearchRow> last = streets.pageRows(25);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].text, u"...");
  EXPECT_EQ(last[0].key, "");
  EXPECT_EQ(last[0].selectable, 0);
  EXPECT_EQ(last[0].poiType, 0xFFFF);
  EXPECT_EQ(streets.firstKeyOfPage(26), "");

  SearchWizard::Revolver& postcodes = list(u"pcd", "britain_ta");
  // A page larger than this list's cap shows everything at once: 20 postcodes and the "..." row.
  postcodes.setPageSize(30);
  postcodes.init(u"", "britain_ta", "", false);
  std::vector<SearchRow> rows = postcodes.pageRows(0);
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows.back().text, u"...");
  EXPECT_EQ(rows.front().key.rfind("!pcd_area,10,", 0), 0u) << rows.front().key;

  SearchWizard::Revolver& britain = list(u"street", "britain_ta");
  britain.setPageSize(100);
  // The street must stay out of the unfiltered list and also when either word of its name is
  // typed.
  for (const char16_t* typed : {u"", u"hidden", u"lane"}) {
    britain.init(typed, "britain_ta", "", false);
    for (const SearchRow& row : britain.pageRows(0)) EXPECT_NE(row.text, u"Hidden Lane");
  }
}

TEST_F(RevolverTest, AnAreaParentRestrictsEachMapByItsOwnPart) {
  SearchWizard::Revolver& streets = list(u"street", "germany_ta");
  streets.setPageSize(200);
  streets.init(u"", "germany_ta", "!area,21,0", true);
  std::vector<SearchRow> rows = streets.pageRows(0);
  std::vector<std::string> want = {"Bahnhofstrasse", "Hauptstrasse"};
  // The wanted streets are the even ones, padded to three digits, from "Ring 002" to "Ring 150".
  // These 75 and the two above make 77, which is under the cap and fits one page of 200.
  for (int i = 2; i <= 150; i += 2) want.push_back("Ring " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
  std::vector<std::string> got;
  for (const SearchRow& row : rows) {
    got.push_back(platform::utf16ToUtf8(row.text));
    EXPECT_EQ(row.key.rfind("!street,21,", 0), 0u) << row.key;
  }
  // Both sides are sorted because the test is about which streets are listed, not about their
  // order.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  // Each part of the parent restricts its own map. Area 0 of map 22 adds only its Bahnhofstrasse,
  // which merges into the row already there, so the count stays at 77 and no other key mentions
  // map 22.
  streets.init(u"", "germany_ta", "!area,21,0;area,22,0", true);
  rows = streets.pageRows(0);
  ASSERT_EQ(rows.size(), want.size());
  for (const SearchRow& row : rows) {
    if (row.text == u"Bahnhofstrasse") {
      EXPECT_NE(row.key.find("street,22,1"), std::string::npos) << row.key;
      EXPECT_NE(row.key.find("street,21,1"), std::string::npos) << row.key;
    } else {
      EXPECT_EQ(row.key.find("street,22,"), std::string::npos) << row.key;
    }
  }
}

TEST_F(RevolverTest, APurposeWithoutTemplatesRefusesInit) {
  testsupport::TempDir dir;
  std::string log = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(log)));
  // Constructing a list for an unknown purpose succeeds; the refusal comes from init, which is why
  // only that call is wrapped.
  SearchWizard::Revolver none(resources_.base(), resources_.config(), resources_.atlas(), u"nosuch", false);
  testsupport::expectErrorText<nolt::exception>(
      [&] { none.init(u"", "germany_ta", "", false); },
      "brastovel exception: SearchWizard::Revolver::init - no categories found, perhaps no purpose?");
  // Logging leaves the file before it is read, so later tests do not write into this test's log.
  Logger::instance().useStandardError();
  std::string logged = testsupport::readFile(log);
  EXPECT_NE(logged.find("ERR"), std::string::npos) << logged;
  // The expected text stops at the bracket, so the line number in the source may change freely.
  EXPECT_NE(logged.find("Exception thrown: src/search/Revolver.cc("), std::string::npos) << logged;
}

}  // namespace
