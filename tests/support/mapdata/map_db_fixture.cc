/*
 * Writes a small map with its database to a temporary folder and opens both through the program's
 * own classes. The JSON texts held here are the source: python scripts turn them into block and
 * relation files, and writeSheet() adds the conversion tables between map entities and rows. The
 * folder is made once and shared by every MapDb, so a test must not change its files. Table and
 * column names in the search configuration must match those in the relation files.
 */
#include "support/mapdata/map_db_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/settings/doc.h"
#include "platform/text_codec.h"
#include "support/mapdata/convert_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/test_support.h"

namespace map_db_fixture {

namespace {

using testsupport::shellQuote;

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

// ID is the input and the named columns are the outputs, all under the prefix L, so a lookup goes
// from a row's key to its texts.
std::string table(const std::string& name, int id, const std::string& caption,
                  const std::vector<std::string>& columns) {
  std::string out = "<db_table><name>" + name + "</name><id>" + std::to_string(id) + "</id><user_name>" + caption +
                    "</user_name><purpose>L</purpose><table_column><name>ID</name><column_type>int</column_type>"
                    "<input>L</input></table_column>";
  for (const std::string& c : columns) out += column(c);
  return out + "</db_table>";
}

std::string searchConfig() {
  return dbs_fixture::document(
      (table("STREETS", 1, "Street",
             {"NAME", "STR_NUMBER", "area09_name", "area08_name", "area07_name", "area01_name"}) +
       table("PLACES", 10, "Place", {"NAME", "NOTE"}) + table("AREAS", 34, "Area", {"NAME"}))
          .c_str());
}

// `words` reaches the shell as it is, so callers quote their paths and can add a redirection. A
// failed ASSERT leaves only this function; the caller runs on.
void runScript(const std::string& script, const std::string& words) {
  std::string path = std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/" + script;
  auto r = testsupport::runCommand("/usr/bin/python3 " + shellQuote(path) + " " + words + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << script << ": " << r.output;
}

}  // namespace

const std::string& mapFolder() {
  static testsupport::TempDir dir;
  static bool written = [] {
    // The square reaches 5000 each way from (-460000, 185000000). Icon 0 at x = -459000 is 1000
    // from the centre, so inside; icon 1 at x = -400000 is 55000 beyond the edge at -455000.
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
    // Icon 1 leads to row 3 and area 0 to row 7, while icon 0 has no m2d entry. Rows 4 and 9 are
    // named here but do not exist in PLACES and AREAS.
    tie.m2d = {{10, 0, 1, 3, 3}, {34, 0, 0, 7, 7}, {34, 0, 1, 9, 9}};
    tie.d2m = {{10, 3, {0, 1}}, {10, 4, {0, 1, 0, 0}}, {34, 7, {0, 0}}};
    convert_fixture::writeSheet(sheet, tie);
    for (auto [name, rows] : {std::pair{"STREETS", kStreets}, {"PLACES", kPlaces}, {"AREAS", kAreas}}) {
      std::string json = dir.file(std::string(name) + ".json");
      testsupport::writeFile(json, rows);
      runScript("mkttr.py", shellQuote(sheet + name + ".ttr") + " < " + shellQuote(json));
    }
    // A failure in runScript() does not stop this lambda, so it is picked up here. The result is
    // kept, and the check below then fails each later caller too.
    return !::testing::Test::HasFailure();
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

// Members are built in the order of their declaration, and files needs atlas, provider needs
// categories and finder needs provider; keep that order in the struct.
MapDb::MapDb()
    : atlas(platform::utf8ToUtf16(mapFolder() + "/atlas.xml")),
      files(atlas, atlas, true, true),
      provider(categories),
      finder(provider) {
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(mapFolder() + "/style.xml"));
  categories.load(atlas, *style, true);
  provider.refresh(atlas, true);
  base.registerDriver(files);
  config = dbs_fixture::load(searchConfig());
}

}  // namespace map_db_fixture
