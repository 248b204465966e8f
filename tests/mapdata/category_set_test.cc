// The category set: style-document categories, icon imports and user
// categories.
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "mapdata/CategorySet.h"
#include "support/mapdata/atlas_fixture.h"

namespace {

using atlas_fixture::Folder;
using atlas_fixture::sheet;
using atlas_fixture::wide;
using atlas_fixture::writeXml;
using magma::CategoryRecord;
using magma::CategorySet;

std::string category(const std::string& inner) { return "<category>" + inner + "</category>"; }

// Every test gets a fresh atlas with two imports and an empty category set. Categories enter the
// set through load() or through the user category calls.
class CategorySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeXml(f_.folder("imports/a") + "digger_config.xml",
             "<settings><import><version>12</version><name>A</name><driver>csv</driver>"
             "<icon_default><file_copied>a.png</file_copied></icon_default>"
             "<icon_styled><value>1</value></icon_styled><icon_styled><value>2</value></icon_styled>"
             "</import></settings>");
    // No driver: no category.
    writeXml(f_.folder("imports/b") + "digger_config.xml",
             "<settings><import><version>12</version><name>B</name></import></settings>");
    // The atlas points at the imports folder, so both import configurations are written before it
    // is opened.
    f_.writeAtlas(sheet("europe_ta"), "<import_digger>" + f_.folder("imports") + "</import_digger>");
    atlas_ = f_.open();
  }

  // Loads a style document of `categories`.
  void load(const std::string& categories, bool clearAll) {
    // Each call overwrites the same style file and drops the parsed document on return, so the
    // records in set_ cannot depend on it. With clearAll false, user categories from before the
    // call can survive.
    std::string path = f_.dir().file("style.xml");
    writeXml(path, "<style><grinder><ordered_categories>" + categories + "</ordered_categories></grinder></style>");
    std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
    doc->open(wide(path));
    set_.load(*atlas_, *doc, clearAll);
  }

  // Members are destroyed in reverse order, so the folder outlives the tree and the set that were
  // built from it.
  Folder f_;
  std::unique_ptr<AtlasTree> atlas_;
  CategorySet set_;
};

TEST_F(CategorySetTest, StyleCategories) {
  // Zooms are stored in thousandths, 2.5 as 2500, with -1 in unused places and values after the
  // eighth dropped. The cache text needs exactly two numbers: one or three leave the cache fields
  // checked here at 0.
  load(category("<num_id>1</num_id><data_meaning>line</data_meaning><zooms>2.5,40</zooms><cache>4,8192</cache>"
                "<model/><model/>") +
           category("<num_id>2</num_id><data_meaning>Area</data_meaning><cache>1</cache>"
                    "<zooms>1,2,3,4,5,6,7,8,9,10</zooms>") +
           category("<num_id>3</num_id><data_meaning>icon</data_meaning><cache>1,2,3</cache><zooms>x,0.0004</zooms>"),
       true);
  const CategoryRecord* line = set_.find(1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->categoryKind, 1);
  EXPECT_EQ(line->dataMeaning, 3);
  EXPECT_EQ(line->zooms, (std::array<int32_t, 8>{2500, 40000, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(line->cacheSlots, 4);
  EXPECT_EQ(line->cacheSlotSize, 8192);
  EXPECT_EQ(line->modelCount, 2);
  const CategoryRecord* area = set_.find(2);
  EXPECT_EQ(area->dataMeaning, 0);  // names are exact
  EXPECT_EQ(area->cacheSlots, 0);
  EXPECT_EQ(area->zooms, (std::array<int32_t, 8>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
  const CategoryRecord* icon = set_.find(3);
  EXPECT_EQ(icon->dataMeaning, 2);
  EXPECT_EQ(icon->cacheSlotSize, 0);
  EXPECT_EQ(icon->zooms[0], 0);  // unparsable: 0
  EXPECT_EQ(icon->zooms[1], 0);  // floor(0.4 + 0.5)
  EXPECT_EQ(icon->modelCount, 0);
  // Kind 1 is a category from the document or an import. Unknown ids give 0 instead of failing.
  EXPECT_EQ(set_.kindOf(3), 1);
  EXPECT_EQ(set_.kindOf(99), 0);
  EXPECT_EQ(set_.dataMeaningOf(99), 0);

  // The import with a driver and an "icon" default icon, under its map id.
  const CategoryRecord* import = set_.find(255);
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->categoryKind, 1);
  EXPECT_EQ(import->dataMeaning, 2);
  // One default icon and two styled ones in import A match the count of 3.
  EXPECT_EQ(import->modelCount, 3);
  EXPECT_EQ(set_.find(254), nullptr);

  std::vector<uint16_t> order;
  for (const auto& [id, record] : set_.records()) order.push_back(id);
  // Records come out in ascending id order, with the import after the document's categories.
  EXPECT_EQ(order, (std::vector<uint16_t>{1, 2, 3, 255}));
}

TEST_F(CategorySetTest, LevelForZoom) {
  // The level is the number of bounds the zoom exceeds, and a bound itself still belongs to the
  // lower level: 2500 gives 0, 2501 gives 1 and 40001 gives 2. A -1 ends the list, so without
  // bounds even the largest zoom stays at 0. Eight bounds allow level 8, one past the last array
  // index.
  const std::array<int32_t, 8> two{2500, 40000, -1, -1, -1, -1, -1, -1};
  const std::array<int32_t, 8> none{-1, -1, -1, -1, -1, -1, -1, -1};
  const std::array<int32_t, 8> eight{1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const std::array<int32_t, 8>& zooms;
    int32_t zoom;
    int level;
  } cases[] = {{two, 0, 0},        {two, 2500, 0},   {two, 2501, 1}, {two, 40000, 1},
               {two, 40001, 2},    {none, 0, 0},     {none, 2147483647, 0},
               {eight, 9, 8},      {eight, 8, 7}};
  for (const auto& c : cases) EXPECT_EQ(CategorySet::levelFor(c.zooms, c.zoom), c.level) << c.zoom;
}

TEST_F(CategorySetTest, MissingNumIdKeepsEarlierRecords) {
  try {
    // The second category lacks its id. Loading stops there, so 7 is already stored and 8 is not
    // reached; a failed load is not rolled back.
    load(category("<num_id>7</num_id>") + category("<data_meaning>line</data_meaning>") +
             category("<num_id>8</num_id>"),
         true);
    FAIL() << "a category without num_id was read";
  } catch (const nolt::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Can't read."), std::string::npos);
  }
  EXPECT_NE(set_.find(7), nullptr);
  EXPECT_EQ(set_.find(8), nullptr);
}

TEST_F(CategorySetTest, UserCategories) {
  // User ids start at 4096; once the document has taken that id, the next offer is 4097.
  EXPECT_EQ(set_.newUserCategoryId(), 4096);
  load(category("<num_id>4096</num_id><data_meaning>line</data_meaning>"), true);
  EXPECT_EQ(set_.newUserCategoryId(), 4097);
  // An id belongs to the kind that holds it. Adding over a document category or with a different
  // kind is refused, while repeating the same kind changes nothing, even with another third
  // argument.
  EXPECT_EQ(set_.addUserCategory(4096, 3, 1), CategorySet::kRefused);
  EXPECT_EQ(set_.addUserCategory(5000, 2, 1), CategorySet::kDone);
  EXPECT_EQ(set_.addUserCategory(5000, 2, 9), CategorySet::kUnchanged);
  EXPECT_EQ(set_.addUserCategory(5000, 3, 1), CategorySet::kRefused);
  EXPECT_EQ(set_.kindOf(5000), 2);
  EXPECT_EQ(set_.addUserCategory(6000, 4, 1), CategorySet::kDone);
  // Removing an unknown id is harmless, but a document category cannot be removed this way.
  EXPECT_EQ(set_.removeUserCategory(7000), CategorySet::kUnchanged);
  EXPECT_EQ(set_.removeUserCategory(4096), CategorySet::kRefused);

  // Reloading without clearing keeps the user categories whose ids the
  // document does not use.
  load(category("<num_id>6000</num_id><data_meaning>icon</data_meaning>"), false);
  EXPECT_EQ(set_.kindOf(5000), 2);
  EXPECT_EQ(set_.kindOf(6000), 1);
  EXPECT_EQ(set_.dataMeaningOf(6000), 2);
  EXPECT_EQ(set_.find(4096), nullptr);
  EXPECT_EQ(set_.removeUserCategory(5000), CategorySet::kDone);
  EXPECT_EQ(set_.find(5000), nullptr);
  // Clearing with an empty document also removes 6000, yet the import is present after every load.
  load("", true);
  EXPECT_EQ(set_.records().size(), 1u);  // the import
}

}  // namespace
