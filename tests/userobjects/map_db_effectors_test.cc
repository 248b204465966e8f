// The map-database effectors over a real sheet folder: block files written
// by make_map.py, conversion tables by make_tie.py and relation files by
// mkttr.py side by side, an atlas that tells them apart by name, and a
// search configuration with lookup definitions of the prefix "L".
#include "userobjects/map_db_effectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvDbInfo.h"
#include "platform/text_codec.h"
#include "query/core/base.h"
#include "storage/driver_ttr.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/mapdata/convert_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"

namespace {

using convert_fixture::mapId;
using kanagom::attribute;
using kanagom::cursorSlot;
using magma::DbsIds;
using magma::MpvIds;
using magma::MpvIdsEx;
using testsupport::shellQuote;
using Texts = std::vector<std::u16string>;

constexpr uint16_t kSheet = 10;  // "britain_ta"
constexpr uint8_t kRecord = convert_fixture::kLinked;
constexpr uint8_t kFine = convert_fixture::kFinest;

// Icons of category 10: 0 inside the category-34 square around London
// (area 0, row 7), 1 far outside it. Icon 0 has no database row, icon 1 row
// 3.
const MpvIds kIconInside{10, kSheet, 0, 0};
const MpvIds kIconOutside{10, kSheet, 0, 1};

std::string mef(int kind, const std::string& entities) {
  return "{\"kind\": " + std::to_string(kind) +
         ", \"plots\": [{\"box\": [-30, 9245, -18, 9255], \"level\": 0, \"data\": {\"origin\": [-15, 5645], "
         "\"shift\": 0, \"groups\": [{\"first\": 7, \"delta\": " + std::to_string(kind == 2 ? 0 : 7) +
         ", \"extra\": 0, \"entities\": [" + entities + "]}]}}]}";
}

const char kStreets[] = R"({"columns": [{"name": "ID", "type": 6},
    {"name": "NAME", "type": 14, "width": 40}, {"name": "STR_NUMBER", "type": 14, "width": 16},
    {"name": "area09_name", "type": 14, "width": 40}, {"name": "area08_name", "type": 14, "width": 40},
    {"name": "area07_name", "type": 14, "width": 40}, {"name": "area01_name", "type": 14, "width": 40}],
  "rows": [[5, "High Street", "12", "Kent", "Hove", "Surrey", "Leeds"]]})";
const char kPlaces[] = R"({"columns": [{"name": "ID", "type": 6},
    {"name": "NAME", "type": 14, "width": 40}, {"name": "NOTE", "type": 14, "width": 40}],
  "rows": [[0, "All places", "-"], [3, "Museum", "Open"]]})";
const char kAreas[] = R"({"columns": [{"name": "ID", "type": 6}, {"name": "NAME", "type": 14, "width": 40}],
  "rows": [[7, "Camden"]]})";

std::string column(const std::string& name) {
  return "<table_column><name>" + name + "</name><user_name>" + name +
         " caption</user_name><column_type>wchar</column_type><output>L</output></table_column>";
}

std::string table(const std::string& name, int id, const std::string& caption,
                  const std::vector<std::string>& columns) {
  std::string out = "<db_table><name>" + name + "</name><id>" + std::to_string(id) + "</id><user_name>" + caption +
                    "</user_name><purpose>L</purpose><table_column><name>ID</name><column_type>int</column_type>"
                    "<input>L</input></table_column>";
  for (const std::string& c : columns) out += column(c);
  return out + "</db_table>";
}

// STREETS (key 1), PLACES (the icons' category 10) and AREAS (34).
std::string searchConfig() {
  return dbs_fixture::document(
      (table("STREETS", 1, "Street",
             {"NAME", "STR_NUMBER", "area09_name", "area08_name", "area07_name", "area01_name"}) +
       table("PLACES", 10, "Place", {"NAME", "NOTE"}) + table("AREAS", 34, "Area", {"NAME"}))
          .c_str());
}

void runScript(const std::string& script, const std::string& words) {
  std::string path = std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/" + script;
  auto r = testsupport::runCommand("/usr/bin/python3 " + shellQuote(path) + " " + words + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << script << ": " << r.output;
}

// The map folder, written once per test program.
const std::string& mapFolder() {
  static testsupport::TempDir dir;
  static bool written = [] {
    std::string square = "[[-465000, 184995000], [-455000, 184995000], [-455000, 185005000], [-465000, 185005000]]";
    std::string truth =
        "{\"sheets\": [{\"id\": \"britain_ta\", \"map_id\": 10, \"folder\": \"britain\", \"files\": {"
        "\"cat010.mef\": " + mef(2, "{\"class\": 1, \"points\": [[-459000, 185000000]]},"
                                    "{\"class\": 1, \"points\": [[-400000, 185050000]]}") +
        ", \"cat034.mef\": " + mef(4, "{\"class\": 2, \"flags\": 4, \"points\": " + square + "}") +
        "}}], \"categories\": [{\"num_id\": 10, \"data_meaning\": \"icon\", \"zooms\": \"1,2\"},"
        "{\"num_id\": 34, \"data_meaning\": \"area\", \"zooms\": \"10\"}]}";
    testsupport::writeFile(dir.file("map.json"), truth);
    runScript("make_map.py", shellQuote(dir.file("map.json")) + " " + shellQuote(dir.path()));
    std::string sheet = dir.file("britain") + "/";

    convert_fixture::SheetTruth tie;
    tie.m2d = {{10, 0, 1, 3, 3}, {34, 0, 0, 7, 7}, {34, 0, 1, 9, 9}};
    tie.d2m = {{10, 3, {0, 1}}, {10, 4, {0, 1, 0, 0}}, {34, 7, {0, 0}}};
    convert_fixture::writeSheet(sheet, tie);
    for (auto [name, rows] : {std::pair{"STREETS", kStreets}, {"PLACES", kPlaces}, {"AREAS", kAreas}}) {
      std::string json = dir.file(std::string(name) + ".json");
      testsupport::writeFile(json, rows);
      runScript("mkttr.py", shellQuote(sheet + name + ".ttr") + " < " + shellQuote(json));
    }
    return !::testing::Test::HasFailure();
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

// The map of mapFolder() after the start-up selection, its relation files
// in a base, and its search configuration.
class MapDbTest : public ::testing::Test {
 protected:
  MapDbTest()
      : atlas_(platform::utf8ToUtf16(mapFolder() + "/atlas.xml")),
        files_(atlas_, atlas_, true, true),
        provider_(categories_),
        finder_(provider_) {
    atlas_.setSelectionById(u"allmaps", 1);
    atlas_.selectAll(AtlasSheet::kOn);
    std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
    style->open(platform::utf8ToUtf16(mapFolder() + "/style.xml"));
    categories_.load(atlas_, *style, true);
    provider_.refresh(atlas_, true);
    base_.registerDriver(files_);
    config_ = dbs_fixture::load(searchConfig());
  }

  // Runs `code` with one argument (none when null) into a result that holds
  // `marker` before.
  static bool run(kanagom::effector& e, int32_t code, const attribute* arg, attribute& result) {
    cursorSlot none;
    kanagom::argList args;
    if (arg != nullptr) args.push_back(arg);
    return e.run(code, none, args, {&result});
  }
  static Texts texts(kanagom::effector& e, int32_t code, const attribute& arg) {
    attribute result;
    EXPECT_TRUE(run(e, code, &arg, result));
    return result.isEmpty() ? Texts{u"<nothing written>"} : result.wstringArray();
  }

  // The driver outlives the base, which closes it.
  AtlasTree atlas_;
  tie_engine::driverTtr files_;
  tie::base base_;
  magma::CategorySet categories_;
  magma::DataProvider provider_;
  magma::FindProcessor finder_;
  std::unique_ptr<tie_deps::DbsConfig> config_;
};

attribute uintArg(uint32_t v) { return attribute::fromUint(v); }

attribute idsArg(const MpvIds& ids, uint8_t flags) {
  attribute a;
  a.setMpvIdsEx(mapId(ids.category, ids.sheet, ids.plot, ids.entity, flags));
  return a;
}

const Texts kStreetNames = {u"NAME", u"STR_NUMBER", u"area09_name", u"area08_name", u"area07_name", u"area01_name"};

TEST_F(MapDbTest, LookupDefinitionsAndRecordTexts) {
  kanagom::effectorObjLookup lookup;
  cursorSlot none;
  EXPECT_FALSE(lookup.isValidOp(0, none));
  lookup.bind(base_, *config_);
  EXPECT_TRUE(lookup.isValidOp(0, none));
  EXPECT_EQ(lookup.opIndex("dbs2names"), 2);

  attribute street;
  street.setDbsId({1, kSheet, 5});
  Texts definition = {u"STREETS"};
  definition.insert(definition.end(), kStreetNames.begin(), kStreetNames.end());
  Texts captions = {u"Type"};
  for (const std::u16string& name : kStreetNames) captions.push_back(name + u" caption");
  struct Case {
    int32_t code;
    attribute arg;
    Texts expected;
  } cases[] = {
      {0, street, {u"Street", u"High Street", u"12", u"Kent", u"Hove", u"Surrey", u"Leeds"}},
      {1, uintArg(1), definition},
      {2, uintArg(1), captions},
      // A key without definition: its empty name alone, "Type" alone.
      {1, uintArg(2), {u""}},
      {2, uintArg(2), {u"Type"}},
      {1, uintArg(10), {u"PLACES", u"NAME", u"NOTE"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(lookup, c.code, c.arg), c.expected) << c.code;

  // Codes outside the table answer false and write nothing.
  for (int32_t code : {-1, 3}) {
    attribute result = uintArg(77);
    EXPECT_FALSE(run(lookup, code, &street, result)) << code;
    EXPECT_EQ(result.valueUint(0), 77u);
  }

  // A configuration without definitions of the prefix leaves it invalid.
  std::unique_ptr<tie_deps::DbsConfig> other = dbs_fixture::load(dbs_fixture::document(""));
  kanagom::effectorObjLookup empty;
  empty.bind(base_, *other);
  EXPECT_FALSE(empty.isValidOp(1, none));
}

TEST_F(MapDbTest, ConversionFollowsTheTablesOnceBound) {
  kanagom::effectorDataConversion convert;
  cursorSlot none;
  attribute rows = attribute::fromDbsArray({{10, kSheet, 4}, {10, kSheet, 3}});
  attribute ids = attribute::fromMpvexArray({mapId(10, kSheet, 0, 1, kRecord | kFine),
                                             mapId(10, kSheet, 0, 0, kRecord | kFine),
                                             mapId(34, kSheet, 0, 0, kRecord | kFine)});
  // Unbound: every code refused, nothing written.
  for (int32_t code : {0, 1}) {
    attribute result = uintArg(77);
    EXPECT_FALSE(convert.isValidOp(code, none));
    EXPECT_FALSE(run(convert, code, code == 0 ? &rows : &ids, result));
    EXPECT_EQ(result.valueUint(0), 77u);
  }

  convert.bindAtlas(atlas_);
  EXPECT_TRUE(convert.isValidOp(0, none));
  attribute result;
  ASSERT_TRUE(run(convert, 0, &rows, result));
  std::vector<MpvIds> maps = result.mpvArray();
  std::vector<MpvIds> expected = {{10, kSheet, 0, 1}, {10, kSheet, 0, 0}, {10, kSheet, 0, 1}};
  ASSERT_EQ(maps.size(), expected.size());
  for (size_t i = 0; i < maps.size(); ++i) EXPECT_TRUE(magma::sameIds(maps[i], expected[i])) << i;

  // Icon 0 has no row and is left out.
  ASSERT_TRUE(run(convert, 1, &ids, result));
  EXPECT_EQ(result.dbsArray(), (std::vector<DbsIds>{{10, kSheet, 3}, {34, kSheet, 7}}));

  attribute untouched = uintArg(77);
  EXPECT_FALSE(run(convert, 2, &rows, untouched));
  EXPECT_EQ(untouched.valueUint(0), 77u);
}

TEST_F(MapDbTest, InformationListOfMapEntities) {
  kanagom::EffectorMpvDbInfo info;
  cursorSlot none;
  EXPECT_TRUE(info.isValidOp(1, none));
  EXPECT_FALSE(info.isValidOp(2, none));
  // Unbound: an empty list for every code.
  for (int32_t code : {0, 1}) EXPECT_EQ(texts(info, code, idsArg(kIconInside, 0)), Texts{}) << code;

  info.bind(base_, *config_, atlas_, finder_);
  Texts names = {u"type"};
  names.insert(names.end(), kStreetNames.begin(), kStreetNames.end());
  // Row 0 of the places with "" at 1, then one text per area position: the
  // category-34 area at the fourth.
  auto tableTexts = [](const char16_t* area) {
    return Texts{u"Place", u"", u"All places", u"-", u"", u"", u"", area, u"", u""};
  };
  struct Case {
    const char* what;
    int32_t code;
    attribute arg;
    Texts expected;
  } cases[] = {
      {"names", 1, attribute(), names},
      {"record", 0, idsArg(kIconOutside, kRecord | kFine), {u"Place", u"Museum", u"Open"}},
      {"inside the area", 0, idsArg(kIconInside, kFine), tableTexts(u"Camden")},
      {"outside the area", 0, idsArg(kIconOutside, kFine), tableTexts(u"")},
      {"record flag without row", 0, idsArg(kIconInside, kRecord | kFine), {}},
      {"unknown code", 2, idsArg(kIconInside, kFine), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(info, c.code, c.arg), c.expected) << c.what;
}

// Answers the next of its ids for each category asked, recording the asks.
class ScriptedAreas : public tie_deps::AFindMpvIdsCallback {
 public:
  MpvIdsEx findIds(const MpvIdsEx&, uint16_t category) override {
    asked.push_back(category);
    return answers.empty() ? MpvIdsEx() : answers[asked.size() - 1];
  }
  std::vector<uint16_t> asked;
  std::vector<MpvIdsEx> answers;
};

TEST_F(MapDbTest, AreaPositionsAndNamelessAreas) {
  ScriptedAreas areas;
  // 34: an area whose row has no record (caption alone); 31: one without
  // row; 32: Camden.
  areas.answers = {mapId(34, kSheet, 0, 1, kRecord | kFine), mapId(34, kSheet, 0, 5, kRecord | kFine),
                   mapId(34, kSheet, 0, 0, kRecord | kFine)};
  tie_deps::MpvDbInfo withAreas(base_, *config_, atlas_, true, &areas);
  Texts list = withAreas.info(mapId(10, kSheet, 0, 0, kFine));
  EXPECT_EQ(areas.asked, (std::vector<uint16_t>{34, 31, 32}));
  EXPECT_EQ(Texts(list.begin() + 7, list.end()), (Texts{u"", u"", u"Camden"}));
  Texts captions;
  withAreas.infoCaptions(captions);
  EXPECT_EQ(captions.size(), kStreetNames.size());

  ScriptedAreas only34;
  tie_deps::MpvDbInfo withoutAreas(base_, *config_, atlas_, false, &only34);
  withoutAreas.info(mapId(10, kSheet, 0, 0, kFine));
  EXPECT_EQ(only34.asked, (std::vector<uint16_t>{34}));
}

}  // namespace
