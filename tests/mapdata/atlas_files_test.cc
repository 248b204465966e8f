// Data files by kind and the user-data imports of the atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/logger.h"
#include "mapdata/mapdata_tools.h"
#include "support/mapdata/atlas_fixture.h"

namespace {

using atlas_fixture::Folder;
using atlas_fixture::sheet;
using atlas_fixture::wide;
using atlas_fixture::writeXml;
using testsupport::readFile;

// file name -> number, for one kind.
std::map<std::u16string, int> numbersByName(const std::vector<AtlasFile>& files, const std::u16string& folder) {
  std::map<std::u16string, int> out;
  for (const AtlasFile& file : files) {
    // Checked before the prefix is cut off, so a path from another folder shows up as a failure of
    // its own and not just as an odd name.
    EXPECT_EQ(file.path.compare(0, folder.size(), folder), 0);
    out[file.path.substr(folder.size())] = file.number;
  }
  return out;
}

TEST(AtlasFiles, KindsAndNumbers) {
  Folder f;
  // Names that probe the matching: letter case, an extension in the middle of a name, and files
  // that share an extension but differ in kind by another part of the name.
  for (const char* name : {"cat012.mef", "import.mef", "x.MEF.bak", "readme.txt", "roads.ttr", "IMPORT.TTR",
                           "Import.ttr", "old_hydra_tab.bin", "NAV.BIN", "a.thf", "b.THN", "TIE_2_m2d.tth",
                           "x_binding.tth", "c.Thf"}) {
    f.touch("britain", name);
  }
  std::string folder = f.folder("britain");
  f.touch("germany", "germany.mef");
  // The north sheet is nested in the British one, to tell a sheet's own files from those of its
  // children.
  f.writeAtlas(sheet("britain_ta", "<data_path>" + folder + "</data_path>" +
                                       sheet("britain_ta_north", "<data_path>" + f.folder("north") + "</data_path>")) +
               sheet("germany_ta", "<data_path>" + f.folder("germany") + "</data_path>"));
  f.touch("north", "n.ttr");
  auto atlas = f.open();
  // Before the start-up selection every sheet is inactive.
  EXPECT_TRUE(atlas->filesOfKind(1, 0).empty());
  // The map list has to be applied before everything is switched on, the same two steps as at
  // start-up; the file lists below would otherwise stay empty.
  atlas->setSelectionById(u"allmaps", 1);
  atlas->selectAll(AtlasSheet::kOn);

  std::u16string base = wide(folder);
  using Numbers = std::map<std::u16string, int>;
  auto britain = [&](int kind) {
    std::vector<AtlasFile> files = atlas->filesOfKindForMap(kind, 0, u"britain_ta");
    // The query for a map also returns files of its direct children, so those of the north sheet
    // are dropped before the paths are compared with this folder.
    std::erase_if(files, [](const AtlasFile& file) { return file.sheetId != u"britain_ta"; });
    return numbersByName(files, base);
  };
  // The number comes from the digits in the name (cat012 gives 12), while import.mef takes the map
  // id of its sheet, 10. The third file shows that case is ignored and that the extension need not
  // end the name.
  EXPECT_EQ(britain(1), (Numbers{{u"cat012.mef", 12}, {u"import.mef", 10}, {u"x.MEF.bak", 0}}));
  // The last two fold to the same name: compared by name, not by position.
  EXPECT_EQ(britain(4), (Numbers{{u"roads.ttr", -1}, {u"IMPORT.TTR", 10}, {u"Import.ttr", -1}}));
  // Both this file and NAV.BIN end in .bin; the hydra_tab part of the name puts this one into kind
  // 2 and leaves the other to kind 3.
  EXPECT_EQ(britain(2), (Numbers{{u"old_hydra_tab.bin", 0}}));
  EXPECT_EQ(britain(3), (Numbers{{u"NAV.BIN", 0}}));
  // Lower-case and upper-case extensions match, but the mixed-case c.Thf is expected to be left
  // out.
  EXPECT_EQ(britain(5), (Numbers{{u"a.thf", 0}, {u"b.THN", 0}}));
  EXPECT_EQ(britain(6), (Numbers{{u"TIE_2_m2d.tth", 0}}));
  EXPECT_EQ(britain(7), (Numbers{{u"x_binding.tth", 0}}));
  // Kinds 0 and 8 lie on either side of the valid range and give an empty list, whatever the
  // filter.
  EXPECT_TRUE(atlas->filesOfKind(0, 0).empty());
  EXPECT_TRUE(atlas->filesOfKind(8, 2).empty());

  std::vector<AtlasFile> relations = atlas->filesOfKind(4, 0);
  ASSERT_FALSE(relations.empty());
  EXPECT_EQ(relations.front().mapId, 10);
  // For a map: the sheet and its direct children only.
  auto sheetsOf = [](const std::vector<AtlasFile>& files) {
    std::vector<std::u16string> ids;
    for (const AtlasFile& file : files) {
      // Keeps each id once, in order of first appearance, so the result also shows the order in
      // which sheets contribute files.
      if (std::find(ids.begin(), ids.end(), file.sheetId) == ids.end()) ids.push_back(file.sheetId);
    }
    return ids;
  };
  EXPECT_EQ(sheetsOf(atlas->filesOfKindForMap(4, 0, u"britain_ta")),
            (std::vector<std::u16string>{u"britain_ta", u"britain_ta_north"}));
  EXPECT_EQ(sheetsOf(atlas->filesOfKindForMap(1, 0, u"germany_ta")), (std::vector<std::u16string>{u"germany_ta"}));
  // Filters: inactive sheets, and all sheets.
  atlas->setSelection(u"germany_ta", AtlasSheet::kOff);
  EXPECT_EQ(sheetsOf(atlas->filesOfKind(1, 1)), (std::vector<std::u16string>{u"germany_ta"}));
  EXPECT_EQ(sheetsOf(atlas->filesOfKind(1, 2)).size(), 2u);
}

// An import configuration of `version` named `name`.
void writeImport(const Folder& f, const std::string& folder, int version, const std::string& name) {
  writeXml(f.folder(folder) + "digger_config.xml",
           "<settings><import><version>" + std::to_string(version) + "</version><name>" + name +
               "</name><driver>csv</driver></import></settings>");
}

// Sends the log to a file in the temporary folder so that tests can search it for warnings.
class AtlasImports : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log = dir_.file("log.txt");
    // A fatal failure in SetUp keeps the test body from running, so no test searches a log that
    // was never opened.
    ASSERT_TRUE(Logger::instance().openFile(wide(log)));
  }
  // Runs before the members are destroyed, so the logger has let go of its file when the temporary
  // folder is removed.
  void TearDown() override { Logger::instance().useStandardError(); }
  std::string log() const { return readFile(dir_.file("log.txt")); }

  void writeAtlas(bool withImports = true) {
    f_.writeAtlas(sheet("europe_ta"), withImports ? "<import_digger>" + f_.folder("imports") + "</import_digger>" : "");
  }

  testsupport::TempDir dir_;
  Folder f_;
};

TEST_F(AtlasImports, FoldersBecomeSheets) {
  writeImport(f_, "imports/a", 12, "Cafes");
  writeImport(f_, "imports/b", 18, "Shops");
  writeImport(f_, "imports/c", 9, "Parks");
  f_.touch("imports/c", "import.mef");
  // A folder without a configuration file yields no sheet and uses up no number.
  f_.touch("imports/none", "data.txt");
  writeAtlas();
  auto atlas = f_.open();
  EXPECT_EQ(atlas_fixture::ids(atlas->sheetStore()), "europe_ta import_0 import_1 import_2 import");
  const AtlasSheet* first = atlas->findSheet(u"import_0");
  // Map ids are handed out downwards from 255 in folder order: a gets 255, b 254 and c 253.
  EXPECT_EQ(first->mapId, 255);
  EXPECT_EQ(first->caption, u"Cafes");
  EXPECT_EQ(first->level, 2);
  EXPECT_EQ(first->dataFolder, wide(f_.folder("imports/a")));
  EXPECT_EQ(first->state, AtlasSheet::kActive);
  EXPECT_EQ(atlas->findSheet(u"import_1")->caption, u"Shops");
  EXPECT_EQ(atlas->findSheet(u"import_2")->mapId, 253);
  const AtlasSheet* all = atlas->findSheet(u"import");
  EXPECT_EQ(all->caption, u"All Imports");
  EXPECT_EQ(all->level, 1);
  EXPECT_EQ(all->childIds, (std::vector<std::u16string>{u"import_0", u"import_1", u"import_2"}));
  // The pair holds the lowest import id in use and the top of the range, so three imports give 253
  // and 255.
  EXPECT_EQ(atlas->nextImportMapId(), (std::pair<uint16_t, uint16_t>{253, 255}));
  ASSERT_EQ(atlas->importCategories().size(), 3u);
  EXPECT_EQ(atlas->importCategories()[2].categoryId, 253);
  EXPECT_EQ(atlas->importCategories()[2].mapId, 253);
  // Import sheets start active: their block files are listed at once.
  std::vector<AtlasFile> blocks = atlas->filesOfKind(1, 0);
  ASSERT_EQ(blocks.size(), 1u);
  // As with other sheets, import.mef is numbered by the map id of its sheet, here 253.
  EXPECT_EQ(blocks[0].number, 253);
}

TEST_F(AtlasImports, DeveloperTool) {
  writeImport(f_, "imports/a", 12, "Cafes");
  f_.touch("imports/a", "import.mef");
  writeAtlas();
  std::string atlas = testsupport::shellQuote(f_.atlasPath());
  std::string folder = f_.folder("imports/a");
  EXPECT_EQ(atlas_fixture::atlasTool(atlas + " imports"),
            "import_0 255 version 12 name Cafes folder " + folder + "\nnext 255 255\n");
  EXPECT_EQ(atlas_fixture::atlasTool(atlas + " files 1"), "import_0 255 255 " + folder + "import.mef\n");
  // The map list names just europe_ta, yet the import sheets are listed and active as well.
  EXPECT_EQ(atlas_fixture::atlasTool(atlas + " --maps europe_ta states"),
            "europe_ta level 1 listed 1 available 1 switch 0 state 0\n"
            "import_0 level 2 listed 1 available 1 switch 0 state 0\n"
            "import level 1 listed 1 available 1 switch 0 state 0\n");
}

TEST_F(AtlasImports, NoImportFolder) {
  writeAtlas(false);
  auto atlas = f_.open();
  // With no import folder set, both ends of the range are 0xFFFF, an id that no import gets, and
  // the rescan below adds nothing.
  EXPECT_EQ(atlas->nextImportMapId(), (std::pair<uint16_t, uint16_t>{0xFFFF, 0xFFFF}));
  EXPECT_TRUE(atlas->importCategories().empty());
  EXPECT_EQ(atlas->findSheet(u"import")->id, u"");
  atlas->rescanImports();
  EXPECT_EQ(atlas->sheetStore().size(), 1u);
}

// Numbers freed by a removed folder are not reused: after b goes, the new folder d becomes
// import_3 with map id 252, not import_1 with 254. The sheets that remain therefore keep their ids
// across a rescan.
TEST_F(AtlasImports, RescanRemovesAndAdds) {
  writeImport(f_, "imports/a", 12, "A");
  writeImport(f_, "imports/b", 12, "B");
  writeImport(f_, "imports/c", 12, "C");
  writeAtlas();
  auto atlas = f_.open();
  testsupport::runCommand("rm -rf " + testsupport::shellQuote(f_.folder("imports/b")));
  atlas->rescanImports();
  EXPECT_EQ(atlas->findSheet(u"import_1")->id, u"");
  EXPECT_EQ(atlas->importCategories().size(), 2u);
  for (const ImportCategory& c : atlas->importCategories()) EXPECT_NE(c.mapId, 254);
  writeImport(f_, "imports/d", 12, "D");
  atlas->rescanImports();
  EXPECT_EQ(atlas->findSheet(u"import_3")->caption, u"D");
  EXPECT_EQ(atlas->findSheet(u"import_3")->mapId, 252);
  EXPECT_EQ(atlas->findSheet(u"import")->childIds,
            (std::vector<std::u16string>{u"import_0", u"import_2", u"import_3"}));
  EXPECT_EQ(atlas->nextImportMapId(), (std::pair<uint16_t, uint16_t>{252, 255}));
}

// At start-up there is no import sheet at all, so the rescan has to create the parent as well as
// its child.
TEST_F(AtlasImports, RescanBuildsImportsConfiguredAfterStartUp) {
  writeImport(f_, "imports/a", 12, "A");
  writeAtlas(false);
  auto atlas = f_.open();
  atlas->setAppSetting(u"import_digger", wide(f_.folder("imports")));
  atlas->rescanImports();
  EXPECT_EQ(atlas->findSheet(u"import_0")->caption, u"A");
  EXPECT_EQ(atlas->findSheet(u"import")->childIds, (std::vector<std::u16string>{u"import_0"}));
}

// Versions 8 and 19 lie just outside the accepted range; 9 and 18 are accepted in the test of the
// folders above. Rejected folders take no number, so the good one is still import_0 with map id
// 255.
TEST_F(AtlasImports, IncompatibleVersionsAndTheLimit) {
  writeImport(f_, "imports/a", 8, "Old");
  writeImport(f_, "imports/b", 19, "New");
  writeImport(f_, "imports/c", 12, "Good");
  writeAtlas();
  auto atlas = f_.open();
  EXPECT_NE(log().find("WRN"), std::string::npos);
  EXPECT_NE(log().find("Imported data 'Old' has incompatible version"), std::string::npos) << log();
  EXPECT_NE(log().find("Imported data 'New' has incompatible version"), std::string::npos) << log();
  EXPECT_EQ(atlas->findSheet(u"import_0")->caption, u"Good");
  EXPECT_EQ(atlas->nextImportMapId(), (std::pair<uint16_t, uint16_t>{255, 255}));
}

TEST_F(AtlasImports, ThirtyOneFolders) {
  for (int i = 0; i < 31; ++i) {
    // The zero in front of single digits makes the names sort in number order (f02 before f10), so
    // the folder dropped by the limit is f30.
    std::string name = (i < 10 ? "imports/f0" : "imports/f") + std::to_string(i);
    writeImport(f_, name, 12, name);
  }
  writeAtlas();
  auto atlas = f_.open();
  EXPECT_NE(log().find("Number of imported categories exceeded the limit"), std::string::npos) << log();
  EXPECT_EQ(atlas->importCategories().size(), 30u);
  EXPECT_EQ(atlas->findSheet(u"import_29")->caption, u"imports/f29");
  // Thirty imports use the ids 255 down to 255 - 29 = 226.
  EXPECT_EQ(atlas->nextImportMapId(), (std::pair<uint16_t, uint16_t>{226, 255}));
}

}  // namespace
