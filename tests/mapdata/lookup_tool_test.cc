// `ambrel-dev texts` over an atlas whose sheet holds a relation file and
// whose "dbs_config" names the lookup tables.
#include <gtest/gtest.h>

#include <string>

#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using atlas_fixture::Folder;
using testsupport::shellQuote;

// Row 6 has an empty STR_NUMBER and repeats its NAME in CITY_NAME. The expected texts for it rely
// on both.
const char kStreets[] = R"({"columns": [
    {"name": "ID", "type": 6}, {"name": "NAME", "type": 14, "width": 40},
    {"name": "STR_NUMBER", "type": 14, "width": 16}, {"name": "CITY_NAME", "type": 14, "width": 40},
    {"name": "KIND", "type": 6}],
  "rows": [[5, "High Street", "12", "Leeds", 42], [6, "Low Road", "", "Low Road", 43]]})";

// Entry of an output column holding text. The answer line lists these after the table's user_name,
// while the int column KIND comes out as the type instead.
std::string wideOutput(const std::string& name) {
  return "<table_column><name>" + name + "</name><column_type>wchar</column_type><output>L</output></table_column>";
}

TEST(LookupTool, PrintsTheTextsOfEachId) {
  Folder f;
  std::string folder = f.folder("britain");
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("streets.json"), kStreets);
  // The script takes the JSON on standard input and writes the table into the folder that the
  // sheet names as its data_path, under the name the configuration gives.
  auto made = testsupport::runCommand("/usr/bin/python3 " +
                                      shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/mkttr.py") + " " +
                                      shellQuote(folder + "STREETS.ttr") + " < " + shellQuote(dir.file("streets.json")));
  ASSERT_EQ(made.exitCode, 0);
  std::string dbs = dir.file("dbs.xml");
  atlas_fixture::writeXml(
      dbs, "<config><dbsearch><db_table><name>STREETS</name><id>1</id><user_name>Street</user_name>"
           "<purpose>L</purpose><table_column><name>ID</name><column_type>int</column_type><input>L</input>"
           "</table_column>" +
               wideOutput("NAME") + wideOutput("STR_NUMBER") + wideOutput("CITY_NAME") +
               "<table_column><name>KIND</name><column_type>int</column_type><output>L</output></table_column>"
               "</db_table></dbsearch></config>");
  f.writeAtlas(atlas_fixture::sheet("britain_ta", "<data_path>" + folder + "</data_path>"),
               "<dbs_config>" + dbs + "</dbs_config>");
  // Each line after the first changes the first: ids 6 and 7 ask for another row and for none,
  // then the category and the sheet are ones without a table.
  testsupport::writeFile(dir.file("ids.txt"), "1 10 5\n1 10 6\n1 10 7\n2 10 5\n1 20 5\n");

  auto r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " texts --atlas " + shellQuote(f.atlasPath()) +
                                   " " + shellQuote(dir.file("ids.txt")));
  ASSERT_EQ(r.exitCode, 0);
  // Id 6 keeps "Low Road" twice in its answer, but the description is empty because it would
  // repeat the name. A missing row or sheet still gives the caption, an unknown category gives
  // nothing, and each of these misses has type 65535.
  EXPECT_EQ(r.output,
            "1 10 5 answer Street|High Street|12|Leeds\n"
            "  found 1 caption \"Street\" name \"High Street\" house \"12\" description \"Leeds\" type 42\n"
            "1 10 6 answer Street|Low Road||Low Road\n"
            "  found 1 caption \"Street\" name \"Low Road\" house \"\" description \"\" type 43\n"
            "1 10 7 answer Street\n"
            "  found 0 caption \"Street\" name \"\" house \"\" description \"\" type 65535\n"
            "2 10 5 answer \n"
            "  found 0 caption \"\" name \"\" house \"\" description \"\" type 65535\n"
            "1 20 5 answer Street\n"
            "  found 0 caption \"Street\" name \"\" house \"\" description \"\" type 65535\n");
  // An --atlas without its value is a usage error, exit code 2.
  EXPECT_EQ(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " texts --atlas 2>/dev/null").exitCode, 2);
}

}  // namespace
