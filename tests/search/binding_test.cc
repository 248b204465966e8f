// Street lists restricted to a postcode area through the map's binding
// table, against sqlite3's join of the same rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "search/Revolver.h"
#include "search_db.h"
#include "storage/relation_ttr2.h"

namespace {

// The loop below uses 0 to 24 both as a row in the list's parent key and as pcd_row, so the data
// must bind streets to that many rows.
constexpr int kPostcodes = 25;

// The output of sqlite3 over the database's rows.
std::string sqlite(const search_db::Database& db, const std::string& sql) {
  // The in-memory database dies with the process, so one command loads the rows and then runs the
  // query on them.
  auto r = testsupport::runCommand("sqlite3 :memory: " + testsupport::shellQuote(".read " + db.file("rows.sql")) +
                                   " " + testsupport::shellQuote(sql));
  EXPECT_EQ(r.exitCode, 0) << sql;
  return r.output;
}

// sqlite3's distinct names of the streets bound to each postcode row.
std::map<int, std::set<std::string>> boundStreets(const search_db::Database& db) {
  // A street row number is matched together with its map name, so equal row numbers on two maps
  // are not mixed up.
  std::string sql = "SELECT DISTINCT b.pcd_row, s.NAME FROM pcd_binding b JOIN street s ON s.map_name = b.map_name "
                    "AND s.row = b.street_row WHERE b.map_name = 'britain_ta';";
  std::map<int, std::set<std::string>> names;
  std::istringstream lines(sqlite(db, sql));
  for (std::string line; std::getline(lines, line);) {
    // sqlite3 prints columns parted by a bar: "3|Mill Lane" gives row 3 and the name "Mill Lane".
    // Cutting at the first bar keeps a later one inside the name.
    size_t bar = line.find('|');
    names[std::stoi(line.substr(0, bar))].insert(line.substr(bar + 1));
  }
  return names;
}

std::set<std::string> listed(SearchWizard::Revolver& streets, const std::string& parent) {
  // Only page 0 is read below, so the page must hold the whole list; rows past 100 would be
  // missed.
  streets.setPageSize(100);
  streets.init(u"", "britain_ta", parent, true);
  std::set<std::string> names;
  for (const SearchRow& row : streets.pageRows(0)) {
    std::string text = platform::utf16ToUtf8(row.text);
    // Cuts the row text back to what the NAME column holds: "Mill Lane (Soho)" becomes "Mill
    // Lane". Without " (" find returns npos and the text stays whole.
    names.insert(text.substr(0, text.find(" (")));
  }
  return names;
}

TEST(Binding, PostcodeParentListsTheBoundStreets) {
  const search_db::Database& indexed = search_db::standard();
  search_db::Database plain(false);
  std::string truth = testsupport::readFile(indexed.file("truth.json"));
  // Sheets nest, so the script walks down recursively and changes the binding order on the
  // britain_ta sheet, leaving the other data as it was.
  std::string ascending = testsupport::runPython(
      "import json, sys\nt = json.load(sys.stdin)\n"
      "def walk(sheets):\n"
      "    for s in sheets:\n"
      "        if s['id'] == 'britain_ta':\n"
      "            s['data']['binding_order'] = 'ascending'\n"
      "        walk(s.get('sheets', []))\n"
      "walk(t['sheets'])\n"
      "print(json.dumps(t))\n",
      truth);
  search_db::Database ascendingDb(true, ascending);
  // Each database is compared with its own rows.sql, and one list object serves all the postcodes,
  // so every init has to replace the restriction before it.
  for (const search_db::Database* db : std::vector<const search_db::Database*>{&indexed, &plain, &ascendingDb}) {
    search_db::Resources resources(db->atlasPath());
    SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
    wizard.selectCountry("britain_ta");
    SearchWizard::Revolver& streets = *wizard.revolver(u"street");
    std::map<int, std::set<std::string>> bound = boundStreets(*db);
    for (int row = 0; row < kPostcodes; ++row) {
      const std::set<std::string>& want = bound[row];
      // An unbound postcode would give an empty set here, and an empty list would then match it
      // without proving anything.
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(listed(streets, "!pcd_area,10," + std::to_string(row)), want) << db->atlasPath() << " " << row;
    }
    // Two parent parts mean the union: a street bound to postcode 3 or 7 is listed, and one bound
    // to both counts once.
    std::set<std::string> both = bound[3];
    both.insert(bound[7].begin(), bound[7].end());
    EXPECT_EQ(listed(streets, "!pcd_area,10,3;pcd_area,10,7"), both);

    // The query holds its cursor: the binding's index stands on the street
    // relation.
    auto* relation = dynamic_cast<tie_engine::relationTtr2*>(resources.base().findInRelations("britain_ta/street"));
    ASSERT_NE(relation, nullptr);
    listed(streets, "!pcd_area,10,5");
    // Must hold before the next line, since at() throws for a missing index.
    ASSERT_TRUE(relation->hasIndex("mure0"));
    EXPECT_EQ(relation->indexes().at("mure0")->infoText(), "IndexMure HACK");
  }
}

TEST(Binding, EveryTemplateQueryGetsItsOwnBinding) {
  const search_db::Database& standard = search_db::standard();
  // A database of its own, from the same truth, because the test adds a relation file and rewrites
  // the configuration; the standard one is shared.
  search_db::Database db(true, testsupport::readFile(standard.file("truth.json")));
  std::filesystem::copy_file(db.file("britain_ta/street.ttr"), db.file("britain_ta/street_alias.ttr"));
  std::string config = testsupport::readFile(db.file("dbs_config.xml"));
  // The alias table also has the purpose "street", so the street list gets two templates, one for
  // each table.
  const std::string alias =
      "<db_table><name>street_alias</name><id>2</id><purpose>street</purpose><table_column><name>NAME</name>"
      "<column_type>wchar</column_type><input>street</input><output>street</output></table_column><table_column>"
      "<name>ID</name><column_type>int</column_type><output>street</output></table_column></db_table>";
  // Has to be written before Resources opens the database, or the list would know the street table
  // alone.
  config.insert(config.find("</dbsearch>"), alias);
  testsupport::writeFile(db.file("dbs_config.xml"), config);

  search_db::Resources resources(db.atlasPath());
  SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
  wizard.selectCountry("britain_ta");
  SearchWizard::Revolver& streets = *wizard.revolver(u"street");
  std::string parent = "!pcd_area,10,2;pcd_area,10,9";
  std::string bound = sqlite(db, "SELECT DISTINCT street_row FROM pcd_binding WHERE map_name = 'britain_ta' AND "
                                 "pcd_row IN (2, 9) ORDER BY street_row;");
  // The second round starts the same list again: the count must still be 2 tables times 2 parent
  // parts, 4, and not grow to 8.
  for (int refresh = 0; refresh < 2; ++refresh) {
    listed(streets, parent);
    // One query per template and parent part, each restricted by its own
    // binding: the street parts name bound rows only; the alias table is
    // not the bound relation and is read whole.
    EXPECT_EQ(streets.queryCount(), 4u);
    std::set<std::string> streetRows, aliasRows;
    for (const SearchRow& row : streets.rows()) {
      for (const std::string& part : nolt::splitNarrow(row.key, ";", false)) {
        // A key part reads table, map id, row: "street,10,7" puts "7" into streetRows, and any
        // other table name goes to aliasRows.
        std::vector<std::string> fields = nolt::splitNarrow(part, ",", false);
        (fields[0] == "street" ? streetRows : aliasRows).insert(fields[2]);
      }
    }
    // The set sorts its strings, "10" before "2", while sqlite3 orders by number. Counting up from
    // 0 to 39 rebuilds the numeric order, one row per line as sqlite3 prints it.
    std::string gotStreet;
    for (int r = 0; r < 40; ++r) {
      if (streetRows.count(std::to_string(r)) != 0) gotStreet += std::to_string(r) + "\n";
    }
    EXPECT_EQ(gotStreet, bound) << refresh;
    // Both parent parts read the whole alias table, but the set keeps each of its 20 rows once.
    EXPECT_EQ(aliasRows.size(), 20u) << refresh;
  }
}

}  // namespace

TEST(Binding, CityRegionListsOnlyPostcodesThatBindStreets) {
  std::string truth = testsupport::runPython(
      "import json, sys\nt = json.load(sys.stdin)\n"
      "def walk(sheets):\n"
      "    for s in sheets:\n"
      "        if s['id'] == 'britain_ta':\n"
      "            p = s['data']['postcodes']\n"
      "            s['data']['postcodes'] = [dict(p[0], name='AA1', streets=[0]), dict(p[1], name='ZZ9', streets=[])]\n"
      "        walk(s.get('sheets', []))\n"
      "walk(t['sheets'])\n"
      "print(json.dumps(t))\n",
      testsupport::readFile(search_db::standard().file("truth.json")));
  search_db::Database db(false, truth);
  search_db::Resources resources(db.atlasPath());
  SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
  wizard.selectCountry("britain_ta");
  auto texts = [&](const char16_t* purpose) {
    SearchWizard::Revolver& list = *wizard.revolver(purpose);
    list.setPageSize(100);
    list.init(u"", "britain_ta", "", false);
    std::set<std::string> out;
    for (const SearchRow& row : list.pageRows(0)) out.insert(platform::utf16ToUtf8(row.text));
    return out;
  };
  // ZZ9 has no streets, so it is missing among the areas while the postcode list still shows it.
  // AA1 is bound to street 0 and appears in both.
  EXPECT_EQ(texts(u"area"), (std::set<std::string>{"AA1", "Westminster"}));
  EXPECT_EQ(texts(u"pcd"), (std::set<std::string>{"AA1", "ZZ9"}));
}
