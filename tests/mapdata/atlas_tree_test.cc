// The atlas of map sheets: store order, levels and lookups, version files,
// settings and bounds.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "foundation/exception.h"
#include "mapdata/mapdata_tools.h"
#include "support/mapdata/atlas_fixture.h"

namespace {

using atlas_fixture::atlasTool;
using atlas_fixture::Folder;
using atlas_fixture::ids;
using atlas_fixture::sheet;
using atlas_fixture::wide;
using atlas_fixture::writeXml;
using testsupport::readFile;
using testsupport::shellQuote;

TEST(AtlasTree, StoreOrderIsReversePostOrder) {
  Folder f;
  f.writeAtlas(sheet("A", sheet("A1") + sheet("A2")) + sheet("B"));
  // Post-order visits A1, A2, A, B, and the store holds that sequence backwards. A subtree comes
  // out in document order instead, while the queries by level and state below follow the store.
  EXPECT_EQ(atlasTool(shellQuote(f.atlasPath()) + " store"), "B A A2 A1\n");
  EXPECT_EQ(atlasTool(shellQuote(f.atlasPath()) + " subtree A"), "A A1 A2\n");
  auto atlas = f.open();
  EXPECT_EQ(ids(atlas->subtreeOf(u"missing")), "");
  EXPECT_EQ(ids(atlas->sheetsOfLevel(1)), "B A");
  EXPECT_EQ(ids(atlas->sheetsWithState(AtlasSheet::kInactive)), "B A A2 A1");
}

TEST(AtlasTree, StoreOrderMatchesThePythonOracle) {
  // 3 continents, 9 countries, 18 states, 10 regions: 40 sheets, 4 levels.
  std::string sheets;
  int regions = 0;
  for (int t = 0; t < 3; ++t) {
    std::string countries;
    for (int c = 0; c < t + 2; ++c) {
      std::string states;
      for (int s = 0; s < 2; ++s) {
        std::string id = "s" + std::to_string(t) + std::to_string(c) + std::to_string(s);
        // The counter advances only when a region is made, so the first ten states get one each
        // and the other eight stay without.
        std::string inner = regions < 10 ? sheet("r" + std::to_string(regions++)) : "";
        states += sheet(id, inner);
      }
      countries += sheet("c" + std::to_string(t) + std::to_string(c), states);
    }
    sheets += sheet("t" + std::to_string(t), countries);
  }
  Folder f;
  f.writeAtlas(sheets);
  // The expected order is computed by a separate script from the same document, so the two results
  // come from independent readings of it.
  std::string expected = testsupport::runPython(readFile(AMBREL_TEST_DATA_DIR "/atlas_order.py"), f.atlasPath());
  std::string actual = atlasTool(shellQuote(f.atlasPath()) + " store");
  EXPECT_EQ(actual, expected);
  // Forty ids on one line have 39 spaces between them. This guards against both sides agreeing on
  // a result that is too short.
  EXPECT_EQ(std::count(actual.begin(), actual.end(), ' '), 39);
}

TEST(AtlasTree, LevelsAndLookups) {
  Folder f;
  // Covers each way a sheet gets its level: from a level word, from the level of its parent, or
  // from the default when the word is not recognised.
  f.writeAtlas(sheet("earth", "<level>earth</level>" + sheet("E1")) +
               sheet("T", "<caption>Top</caption>" +
                              sheet("C", sheet("R", sheet("X")) + sheet("S", "<level>state</level>" + sheet("S1")) +
                                             sheet("Rc", "<level>Region</level>"))));
  auto atlas = f.open();
  struct Case {
    const char16_t* id;
    int32_t level;
  };
  const Case levels[] = {
      {u"earth", 0}, {u"E1", 1},  // below earth: a continent
      {u"T", 1},                  // top level: a continent
      {u"C", 2},                  // below a continent: a country
      {u"R", 4},                  // below a country: a region
      {u"S", 3}, {u"S1", 4},      // below a state: a region
      {u"X", -1},                 // below a region: invalid
      {u"Rc", 4},                 // "Region" is no level word: the default
  };
  for (const Case& c : levels) EXPECT_EQ(atlas->findSheet(c.id)->level, c.level) << ids(atlas->subtreeOf(c.id));

  EXPECT_EQ(atlas->sheetOf(u"R", 2).id, u"C");
  EXPECT_EQ(atlas->sheetOf(u"R", 1).id, u"T");
  EXPECT_EQ(atlas->sheetOf(u"X", 1).id, u"");  // level -1 lies below every level
  EXPECT_EQ(atlas->sheetOf(u"C", 2).id, u"C");
  // The search goes from the sheet upwards and never down, so a continent has no country although
  // one lies below it. The result is then an empty sheet with map id 0xFFFF.
  AtlasSheet none = atlas->sheetOf(u"T", 2);
  EXPECT_EQ(none.id, u"");
  EXPECT_EQ(none.mapId, 0xFFFF);
  EXPECT_EQ(atlas->sheetOf(u"C", 4).id, u"");
  EXPECT_EQ(atlas->sheetCopy(u"T").caption, u"Top");
  EXPECT_EQ(atlas->sheetCopy(u"nothing").id, u"");
  // An unknown id gives the shared empty sheet, never null.
  const AtlasSheet* unknown = atlas->findSheet(u"nothing");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->id, u"");
  EXPECT_EQ(unknown->dataFolder, u"");
  EXPECT_TRUE(unknown->boundary == geometry::emptyBox);
  // Children are kept in document order, unlike the sheets of the store.
  EXPECT_EQ(atlas->findSheet(u"C")->childIds, (std::vector<std::u16string>{u"R", u"S", u"Rc"}));
}

TEST(AtlasTree, SheetFields) {
  Folder f;
  std::string data = f.folder("britain");
  f.touch("britain", "a.mef");
  f.touch("britain", "b.ttr");
  // The path is given with blanks around it and without its final slash; the folder read back has
  // been trimmed and ends in a slash again.
  f.writeAtlas(sheet("britain_ta", "<caption>Britain</caption><data_path>  " + data.substr(0, data.size() - 1) +
                                       "  </data_path><boundary>-10,20,30,40</boundary>") +
               sheet("short", "<boundary>5,6</boundary>") + sheet("bad", "<boundary>x</boundary>"));
  auto atlas = f.open();
  const AtlasSheet* s = atlas->findSheet(u"britain_ta");
  // This id is in the data-set table and gets number 10; an id that is not, such as the one of the
  // short sheet below, gets 0xFFFF.
  EXPECT_EQ(s->mapId, 10);
  EXPECT_EQ(s->dataFolder, wide(data));
  EXPECT_EQ(s->fileNames, (std::vector<std::u16string>{u"a.mef", u"b.ttr"}));
  EXPECT_TRUE(s->boundary == (geometry::Box{-10, 20, 30, 40}));
  EXPECT_EQ(s->state, AtlasSheet::kInactive);
  // Before any selection a sheet is off, inactive and not listed, yet already available.
  EXPECT_EQ(s->switchValue, AtlasSheet::kOff);
  EXPECT_EQ(s->listed, 0);
  EXPECT_EQ(s->available, 1);
  // Values a short boundary does not give keep the empty boundary's.
  EXPECT_TRUE(atlas->findSheet(u"short")->boundary == (geometry::Box{5, 6, INT32_MIN, INT32_MIN}));
  EXPECT_TRUE(atlas->findSheet(u"bad")->boundary == geometry::emptyBox);
  EXPECT_EQ(atlas->findSheet(u"short")->mapId, 0xFFFF);
}

// Both failures are caught by hand instead of with EXPECT_THROW because the message is checked as
// well as the type.
TEST(AtlasTree, FailuresOfTheDocument) {
  Folder f;
  // The sheet without an id is nested, so the error has to come through from below the top level.
  f.writeAtlas(sheet("A", "<sheet><caption>no id</caption></sheet>"));
  try {
    f.open();
    FAIL() << "a sheet without id was loaded";
  } catch (const nolt::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Can't read."), std::string::npos) << e.what();
  }
  try {
    AtlasTree missing(wide(f.dir().file("missing.xml")));
    FAIL() << "a missing document was loaded";
  } catch (const nolt::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Can't open file"), std::string::npos) << e.what();
  }
}

TEST(AtlasTree, VersionFiles) {
  Folder f;
  std::string withFile = f.folder("with");
  std::string without = f.folder("without");
  // The vendor id of 258 does not fit into one byte, and its low byte is what remains: 258 - 256 =
  // 2.
  writeXml(withFile + "id.tm6", "<atlas><atlas><data_version>7</data_version><data_vendor_id>258</data_vendor_id>"
                                "</atlas></atlas>");
  f.writeAtlas(sheet("W", "<data_version>3</data_version><data_path>" + withFile + "</data_path>") +
                   sheet("N", "<data_version>3</data_version><data_path>" + without + "</data_path>") +
                   sheet("Z", "<data_version>3</data_version>"),
               "<import_digger>" + f.folder("imports") + "</import_digger>");
  writeXml(f.folder("imports/one") + "digger_config.xml", "<settings><import><version>12</version></import></settings>");
  auto atlas = f.open();
  // The version is read from the file in the data folder, not from the document: W gets 7 in place
  // of 3, and N and Z get 0 because they have no such file.
  EXPECT_EQ(atlas->findSheet(u"W")->dataVersion, 7);
  EXPECT_EQ(atlas->findSheet(u"W")->vendorId, 2);
  EXPECT_EQ(atlas->findSheet(u"N")->dataVersion, 0);
  EXPECT_EQ(atlas->findSheet(u"N")->vendorId, 0);
  EXPECT_EQ(atlas->findSheet(u"Z")->dataVersion, 0);
  EXPECT_EQ(atlas->findSheet(u"import_0")->vendorId, 255);
  // The version 12 of the import configuration describes the import format and does not become the
  // data version of the sheet.
  EXPECT_EQ(atlas->findSheet(u"import_0")->dataVersion, 0);
  EXPECT_EQ(atlas->findSheet(u"import")->dataVersion, 255);
  EXPECT_EQ(atlas->findSheet(u"import")->vendorId, 255);
}

TEST(AtlasTree, ApplicationSettings) {
  Folder f;
  f.writeAtlas(sheet("A"), "<fonts>__APPPATH__fonts</fonts><odd>x__APPPATH__</odd>"
                           "<language><id>en</id><name>__APPPATH__English</name></language>"
                           "<language><id>de</id><name>Deutsch</name></language><language><id>fr</id></language>");
  auto atlas = f.open();
  std::u16string folder = wide(f.dir().path() + "/");
  EXPECT_EQ(atlas->atlasFolder(), folder);
  EXPECT_EQ(atlas->appSetting(u"fonts"), folder + u"fonts");
  // The placeholder is replaced only at the start of a value; further in, it stays as written.
  EXPECT_EQ(atlas->appSetting(u"odd"), u"x__APPPATH__");
  EXPECT_EQ(atlas->appSetting(u"missing"), u"");
  // An entry without a name still gives an empty text, so positions in the list keep matching the
  // order of the languages.
  EXPECT_EQ(atlas->appSettingPaths(u"language", u"name"),
            (std::vector<std::u16string>{folder + u"English", u"Deutsch", u""}));
  EXPECT_EQ(atlas->appSettingPath(u"language", u"name", u"id", u"de"), u"Deutsch");
  EXPECT_EQ(atlas->appSettingPath(u"language", u"name", u"id", u"xx"), u"");
  EXPECT_EQ(atlasTool(shellQuote(f.atlasPath()) + " setting odd"), "x__APPPATH__\n");
}

TEST(AtlasTree, SetAppSettingSavesAtOnce) {
  Folder f;
  f.writeAtlas(sheet("A"), "<sounds>old</sounds>");
  {
    auto atlas = f.open();
    atlas->setAppSetting(u"sounds", u"new");
    // The value is saved with its placeholder and expanded when read, as the check on the reopened
    // atlas shows.
    atlas->setAppSetting(u"tmc_path", u"__APPPATH__tmc");
  }
  // An outside parser confirms that the saved document is still well formed, and the sheet count
  // at the end that saving settings did not lose the sheets.
  auto r = testsupport::runCommand("xmllint --noout " + shellQuote(f.atlasPath()) + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  auto again = f.open();
  EXPECT_EQ(again->appSetting(u"sounds"), u"new");
  EXPECT_EQ(again->appSetting(u"tmc_path"), wide(f.dir().path() + "/tmc"));
  EXPECT_EQ(again->sheetStore().size(), 1u);
}

TEST(AtlasTree, FailedSaveKeepsTheOldFile) {
  Folder f;
  // The long value makes the document clearly larger than the limit of 100 bytes set below.
  f.writeAtlas(sheet("A"), "<k>" + std::string(400, 'v') + "</k>");
  std::string before = readFile(f.atlasPath());
  auto atlas = f.open();
  // A file size limit below the document's size makes every write of it
  // fail, for root too.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error instead, and that is what the test needs.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  // The message is kept and checked after the limit is restored, because the limit holds for the
  // whole process, including files the test framework may write.
  std::string message;
  try {
    atlas->setAppSetting(u"k", u"w");
  } catch (const nolt::exception& e) {
    message = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_NE(message.find("Can't save file '" + f.atlasPath() + "': "), std::string::npos) << message;
  // The failed save must leave the earlier document untouched, byte for byte.
  EXPECT_EQ(readFile(f.atlasPath()), before);
}

TEST(AtlasTree, BoundsOfTheActiveSheets) {
  // The fixed seed gives the same boxes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-600000000, 600000000);
  auto box = [&] {
    // Two draws per axis are put in order by min and max afterwards, which keeps each box from
    // being inverted; halving limits y to 300000000 either way.
    int x1 = coordinate(random), x2 = coordinate(random), y1 = coordinate(random) / 2, y2 = coordinate(random) / 2;
    return "<boundary>" + std::to_string(std::min(x1, x2)) + "," + std::to_string(std::min(y1, y2)) + "," +
           std::to_string(std::max(x1, x2)) + "," + std::to_string(std::max(y1, y2)) + "</boundary>";
  };
  std::string continents;
  for (int t = 0; t < 3; ++t) {
    std::string countries;
    for (int c = 0; c < 3; ++c) countries += sheet("c" + std::to_string(t) + std::to_string(c), box());
    // The middle continent has no boundary of its own, so the result must also be right when an
    // active sheet brings just the empty box.
    continents += sheet("t" + std::to_string(t), (t == 1 ? "" : box()) + countries);
  }
  Folder f;
  f.writeAtlas(sheet("earth", "<level>earth</level><boundary>-648000000,-1,648000000,1</boundary>" + continents));
  std::string expected = testsupport::runPython(readFile(AMBREL_TEST_DATA_DIR "/atlas_bounds.py"), f.atlasPath());
  EXPECT_EQ(atlasTool(shellQuote(f.atlasPath()) + " --maps allmaps bounds"), expected);
  // With no map list nothing is active, and the tool prints fixed outer bounds rather than an
  // empty box.
  EXPECT_EQ(atlasTool(shellQuote(f.atlasPath()) + " bounds"), "-648000000,-306000000,648000000,306000000\n");
}

}  // namespace
