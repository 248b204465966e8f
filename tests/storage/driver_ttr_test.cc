// The file driver: scanning a folder or the atlas, naming relations and
// guessing index owners, opening, creating and dropping relations, and
// finding codebooks.
#include "storage/driver_ttr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fixtures.h"
#include "mapdata/ImportCategory.h"
#include "query_core/base.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/atlas_services.h"
#include "storage/compress.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using namespace storagetest;
using IndexList = std::vector<std::pair<std::string, std::u16string>>;

using testsupport::errorOf;

// One integer column and one row holding 1, so a relation opened from this file reports a record
// count of 1.
const char kSmallRelation[] = R"({"columns": [{"name": "a", "type": 1}], "rows": [[1]]})";

// Serves as both interfaces that the driver takes, which is why the tests pass the same object
// twice. The tests fill the three public lists before they register the driver. Sheets may also be
// added later, because findSheet searches the current list on each call.
class FakeAtlas : public AtlasComposer, public AtlasCategoriser {
 public:
  std::vector<AtlasFile> relations;
  std::vector<AtlasFile> indexFiles;
  std::vector<AtlasSheet> sheets;

  std::vector<AtlasFile> filesOfKind(int kind, int sheetFilter) const override {
    // The lists below are returned unfiltered, so a request with any other filter fails the test
    // instead of getting misleading files.
    EXPECT_EQ(sheetFilter, 0);
    return kind == kRelationFiles ? relations : kind == kIndexFiles ? indexFiles : std::vector<AtlasFile>();
  }
  // An unknown id gives the address of an empty sheet, not null, so a caller can read the fields
  // without a check. A pointer to a found sheet points into the vector and holds only until
  // `sheets` grows.
  const AtlasSheet* findSheet(const std::u16string& id) const override {
    for (const AtlasSheet& sheet : sheets) {
      if (sheet.id == id) return &sheet;
    }
    return &emptySheet;
  }

  // The rest of the atlas is not used by the driver.
  AtlasSheetList sheetsWithState(std::int32_t) const override { return {}; }
  AtlasSheetList subtreeOf(const std::u16string&) const override { return {}; }
  AtlasSheetList sheetsOfLevel(std::int32_t) const override { return {}; }
  const AtlasSheetStore& sheetStore() const override { return store; }
  AtlasSheet sheetOf(const std::u16string&, std::int32_t) const override { return {}; }
  AtlasSheet sheetCopy(const std::u16string&) const override { return {}; }
  std::u16string appSettingPath(const std::u16string&, const std::u16string&, const std::u16string&,
                                const std::u16string&) const override {
    return {};
  }
  std::vector<std::u16string> appSettingPaths(const std::u16string&,
                                              const std::u16string&) const override {
    return {};
  }
  std::u16string appSetting(const std::u16string&) const override { return {}; }
  void setAppSetting(const std::u16string&, const std::u16string&) override {}
  geometry::Box bounds() const override { return geometry::emptyBox; }
  std::vector<AtlasFile> filesOfKindForMap(int, int, const std::u16string&) const override {
    return {};
  }
  const std::vector<ImportCategory>& importCategories() const override { return imports; }
  std::pair<std::uint16_t, std::uint16_t> nextImportMapId() const override {
    return {0xFFFF, 0xFFFF};
  }
  void rescanImports() override {}

 private:
  AtlasSheet emptySheet;
  AtlasSheetStore store;
  std::vector<ImportCategory> imports;
};

// Sets just the three fields the codebook tests fill in; the rest of the record keeps its
// defaults.
AtlasSheet sheet(const std::u16string& id, std::uint16_t mapId, const std::u16string& dataFolder) {
  AtlasSheet record;
  record.id = id;
  record.mapId = mapId;
  record.dataFolder = dataFolder;
  return record;
}

class DriverTtrTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  // Ends in a slash, unlike the codebook folder, which its test passes without one.
  std::u16string folder() const { return wide(dir_.path() + "/"); }

  testsupport::TempDir dir_;
};

TEST_F(DriverTtrTest, SetupRegistersRelationsAndGuessesIndexOwners) {
  writeRelationFile(file("streets.ttr"), kSmallRelation);
  // Each name tries one rule: an index whose name begins with a relation's, a suffix in capitals,
  // a name that ends in "ttr" without a dot, an index without a matching relation, and an
  // unrelated file. The content "x" is not a valid relation, so registration has to work from the
  // names alone.
  for (const char* name : {"streets_name_idx.thn", "Streets.TTR", "attr", "roads_x.thf", "notes.txt"}) {
    testsupport::writeFile(file(name), "x");
  }
  tie_engine::driverTtr driver(folder(), true, false);
  tie::base base;
  // Capturing has to start before registerDriver, since the message about the index without an
  // owner is written during that call.
  testing::internal::CaptureStderr();
  base.registerDriver(driver);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "driverTtr::setup cannot guess corresponding relation name from index filename 'roads_x.thf'\n");
  EXPECT_EQ(driver.relationNames(), (std::vector<std::string>{"attr", "streets"}));
  EXPECT_EQ(driver.registeredIndexes("streets"), (IndexList{{"streets_name_idx", wide(file("streets_name_idx.thn"))}}));
  // Names are matched with their case, and an unknown one gives null where a failed opening
  // throws.
  EXPECT_EQ(driver.getRelation("Streets"), nullptr);
  // The suffix test has let "attr" in; opening it fails on its extension.
  EXPECT_EQ(errorOf([&] { driver.getRelation("attr"); }),
            "driverTtr::loadRelation relation cannot support  file extension");
}

TEST_F(DriverTtrTest, WithoutRegistrationOnlyTheNullCodecExists) {
  writeRelationFile(file("streets.ttr"), kSmallRelation);
  // With the second argument false the folder is not scanned into names: streets.ttr exists, yet
  // the list stays empty.
  tie_engine::driverTtr driver(folder(), false, false);
  tie::base base;
  base.registerDriver(driver);
  EXPECT_TRUE(driver.relationNames().empty());
  tie_engine::ACompress& null = driver.codebook("", "");
  EXPECT_NE(dynamic_cast<tie_engine::CompressNull*>(&null), nullptr);
  // The same object comes back under another prefix, so an empty codebook name means the null
  // codec whatever the prefix is.
  EXPECT_EQ(&driver.codebook("", "uk/"), &null);
}

TEST_F(DriverTtrTest, AtlasNamesRelationsBySheetAndDataSet) {
  std::filesystem::create_directories(file("uk"));
  std::filesystem::create_directories(file("ukraine"));
  writeRelationFile(file("uk/streets.ttr"), kSmallRelation);
  writeRelationFile(file("uk/import.ttr"), kSmallRelation);
  writeRelationFile(file("uk/unknown.ttr"), kSmallRelation);
  writeRelationFile(file("ukraine/roads.ttr"), kSmallRelation);
  FakeAtlas atlas;
  // The third field is the data set. With -1 the name is the sheet id, a slash and the file's
  // stem, as in "uk/streets"; 226 turns import.ttr into "uk/import_29".
  atlas.relations = {{u"uk", 7, -1, wide(file("uk/streets.ttr"))},
                     {u"uk", 7, 226, wide(file("uk/import.ttr"))},
                     {u"uk", 7, 4, wide(file("uk/unknown.ttr"))},
                     {u"ukraine", 8, -1, wide(file("ukraine/roads.ttr"))}};
  // The first index belongs to "uk/streets", whose name it continues. The second shares only
  // "import_" with "uk/import_29", so it gets no owner and is reported with its full path.
  atlas.indexFiles = {{u"uk", 7, 0, wide(file("uk/streets_name_idx.thn"))},
                      {u"uk", 7, 0, wide(file("uk/import_x.thf"))}};
  tie_engine::driverTtr driver(atlas, atlas, true, true);
  tie::base base;
  testing::internal::CaptureStderr();
  base.registerDriver(driver);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "driverTtr::setup cannot guess corresponding relation name from index filename '" +
                file("uk/import_x.thf") + "'\n");
  // The names come back sorted, not in the order in which the atlas lists the files.
  EXPECT_EQ(driver.relationNames(),
            (std::vector<std::string>{"uk/import_29", "uk/streets", "uk/unknown", "ukraine/roads"}));
  EXPECT_EQ(driver.registeredIndexes("uk/streets"),
            (IndexList{{"uk/streets_name_idx", wide(file("uk/streets_name_idx.thn"))}}));
}

TEST_F(DriverTtrTest, OpenRelationsWithPrefixCountsPersistence) {
  std::filesystem::create_directories(file("uk"));
  std::filesystem::create_directories(file("ukraine"));
  writeRelationFile(file("uk/a.ttr"), kSmallRelation);
  writeRelationFile(file("ukraine/b.ttr"), kSmallRelation);
  writeRelationFile(file("fr.ttr"), kSmallRelation);
  FakeAtlas atlas;
  // fr.ttr lies in the top folder but is still named "fr/fr": the part before the slash comes from
  // the sheet id and not from the directory.
  atlas.relations = {{u"uk", 7, -1, wide(file("uk/a.ttr"))},
                     {u"ukraine", 8, -1, wide(file("ukraine/b.ttr"))},
                     {u"fr", 9, -1, wide(file("fr.ttr"))}};
  tie_engine::driverTtr driver(atlas, atlas, true, true);
  tie::base base;
  base.registerDriver(driver);
  // The prefix is compared as plain text, not as a whole sheet id: "uk" also matches "ukraine/b",
  // while "fr/fr" keeps a count of 0.
  driver.openRelationsWithPrefix("uk", true);
  auto count = [&](const char* name) {
    // The cast is unchecked and relies on the driver handing out relationTtr2 objects; a name it
    // does not know would give null here.
    return static_cast<tie_engine::relationTtr2*>(driver.getRelation(name))->persistentCount();
  };
  EXPECT_EQ(count("uk/a"), 1u);
  EXPECT_EQ(count("ukraine/b"), 1u);
  EXPECT_EQ(count("fr/fr"), 0u);
  // A call with false takes back one call with true, so the count falls from 1 to 0.
  driver.openRelationsWithPrefix("uk", false);
  EXPECT_EQ(count("uk/a"), 0u);
}

TEST_F(DriverTtrTest, CodebooksFromTheSheetThenTheCodebookFolder) {
  std::filesystem::create_directories(file("uk"));
  std::filesystem::create_directories(file("books/uk"));
  FakeAtlas atlas;
  atlas.sheets = {sheet(u"uk", 7, wide(file("uk/")))};
  tie_engine::driverTtr driver(atlas, atlas, true, false);
  driver.setCodebookFolder(wide(file("books")));
  // Missing everywhere: the failure is not kept, the next lookup tries again.
  EXPECT_NE(errorOf([&] { driver.codebook("names", "uk/"); }), "no error");
  writeCodebook(file("books/uk/names.tcb"), R"({"symbols": [["a", 1], ["", 1]]})");
  tie_engine::ACompress& fromFolder = driver.codebook("names", "uk/");
  // Comparing addresses shows that a codebook, once found, is kept and shared instead of being
  // read again.
  EXPECT_EQ(&driver.codebook("names", "uk/"), &fromFolder);
  // The sheet's own copy comes first, and "uk/names" is the same key.
  writeCodebook(file("uk/other.tcb"), R"({"symbols": [["b", 1], ["", 1]]})");
  tie_engine::ACompress& other = driver.codebook("other", "uk/");
  tie_engine::CodeBuffer buffer;
  std::uint32_t position = 0;
  // `position` is advanced in place, here from 0 to 2, which shows that the codebook found in the
  // sheet's data folder can really encode its letter.
  other.encode(buffer, u"b", position);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(&driver.codebook("uk/names", "fr/"), &fromFolder);
  // Two parts: the alternative stem "<first>_<last>" in the codebook folder.
  writeCodebook(file("books/de_streets.tcb"), R"({"symbols": [["c", 1], ["", 1]]})");
  // The new sheet's data folder is uk/, which holds no codebook for streets, so the search has to
  // go on to the codebook folder. There "de/x/streets" is found as de_streets, without its middle
  // part.
  atlas.sheets.push_back(sheet(u"de", 5, wide(file("uk/"))));
  EXPECT_EQ(errorOf([&] { driver.codebook("de/x/streets", "de/"); }), "no error");

  // "names" is known only under "uk/", so neither another prefix nor an empty one finds it, and
  // "//" has no part to search for. The message quotes both arguments as they were passed. The
  // first pair spells out its type because the braced ones after it take theirs from it.
  for (auto [name, prefix] : {std::pair<const char*, const char*>{"names", "fr/"}, {"names", ""}, {"//", "uk/"}}) {
    EXPECT_EQ(errorOf([&] { driver.codebook(name, prefix); }),
              std::string("driverTtr::codebook cannot find codebook for _prefix='") + prefix + "' name='" + name + "'");
  }
  driver.closeAll();
  // The null codec must still be available after closeAll.
  EXPECT_NE(dynamic_cast<tie_engine::CompressNull*>(&driver.codebook("", "")), nullptr);
}

TEST_F(DriverTtrTest, CodebookWithoutAtlasComesFromTheSearchFolder) {
  writeCodebook(file("names.tcb"), R"({"symbols": [["a", 1], ["", 1]]})");
  tie_engine::driverTtr driver(folder(), false, false);
  EXPECT_EQ(errorOf([&] { driver.codebook("names", ""); }), "no error");
  // The file that has just been found is not used for a prefixed lookup: without an atlas, "uk/"
  // does not fall back to the plain name.
  EXPECT_EQ(errorOf([&] { driver.codebook("names", "uk/"); }),
            "driverTtr::codebook cannot find codebook for _prefix='uk/' name='names'");
}

TEST_F(DriverTtrTest, GetCreateAndDropRelations) {
  writeRelationFile(file("t.ttr"), kSmallRelation);
  tie_engine::driverTtr driver(folder(), true, false);
  tie::base base;
  base.registerDriver(driver);
  EXPECT_EQ(driver.getRelation("unknown"), nullptr);
  tie_engine::relation* t = driver.getRelation("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(driver.getRelation("t"), t);
  EXPECT_EQ(static_cast<tie_engine::relationTtr2*>(t)->recordCount(), 1u);

  tie_engine::relation* fav = driver.createRelation("Fav_A", {attribute("a", tie::_int)}, nullptr);
  // The file name is put in lower case while the relation keeps the name as given: "Fav_A" is
  // stored in fav_a.ttr.
  EXPECT_EQ(static_cast<tie_engine::relationTtr2*>(fav)->path(), wide(file("fav_a.ttr")));
  EXPECT_EQ(fav->name(), "Fav_A");
  bulkInsert(*fav, {"a"}, {{intAtom(9)}});
  std::vector<std::string> names;
  // After the insert the folder may hold nothing but the two relation files, so a leftover working
  // file would fail the comparison. Directory order is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fav_a.ttr", "t.ttr"}));
  EXPECT_EQ(errorOf([&] { driver.createRelation("Fav_A", {attribute("a", tie::_int)}, nullptr); }),
            "driverTtr::createRelation relation relname Fav_A already exists.");
  // Dropping forgets the relation but leaves its file on disk. The pointer `fav` must not be used
  // from here on.
  driver.dropRelation("Fav_A");
  EXPECT_TRUE(std::filesystem::exists(file("fav_a.ttr")));
  EXPECT_EQ(driver.getRelation("Fav_A"), nullptr);
  driver.dropRelation("t");
  EXPECT_EQ(driver.getRelation("t"), nullptr);
  EXPECT_EQ(errorOf([&] { driver.dropRelation("x"); }), "driverTtr::dropRelation relation 'x' not found.");
  // t.ttr can be loaded under a new name because "t" was dropped above and its file remained. The
  // second call fails on the file name, which is now in use.
  EXPECT_EQ(errorOf([&] { driver.loadRelation("u", wide(file("t.ttr"))); }), "no error");
  EXPECT_EQ(errorOf([&] { driver.loadRelation("u", wide(file("t.ttr"))); }),
            "driverTtr::loadRelation relation filename " + file("t.ttr") + " already exists.");
}

}  // namespace
