// The search configuration: templates, tables, column flags, imports and the
// failures of reading it.
#include <gtest/gtest.h>

#include <map>

#include "foundation/exception.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/mapdata_tools.h"
#include "query/engine/scheme.h"
#include "query_core/node.h"
#include "support/error_text.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/test_support.h"

namespace {

using dbs_fixture::document;
using dbs_fixture::load;
using tie_deps::DbsConfig;
using tie_deps::DbsLookupTable;
using tie_deps::DbsSearchTable;

// Loads search documents and checks what DbsConfig makes of them: templates, search tables, lookup
// tables, imports and error messages. Inline XML goes through the fixture's document and load
// helpers, while the first and last tests call init themselves. One db_table can yield a search
// table for a wizard purpose and a lookup table for a lookup purpose, so several tests check both
// sides of the same input. The "T:" in expected texts is the mark of the translator, and its
// absence shows that a text was taken over as written. The tool test runs a separate program on
// the shared fixture and matches its printed output.
std::vector<std::u16string> wide(std::initializer_list<const char16_t*> texts) {
  return std::vector<std::u16string>(texts.begin(), texts.end());
}

// Both name and purpose must match, as one element can give a table for each of its purposes. The
// first match is returned as a pointer into config.searchTables, so it is valid only while the
// config lives and that vector is unchanged. No match gives null, which the caller must check
// before use.
const DbsSearchTable* searchTable(const DbsConfig& config, const std::string& name, const std::u16string& purpose) {
  for (const DbsSearchTable& t : config.searchTables) {
    if (t.name == name && t.purpose == purpose) return &t;
  }
  return nullptr;
}

TEST(DbsConfig, TableMadeFromATemplateOfTwoPurposes) {
  auto config = std::make_unique<DbsConfig>();
  dbs_fixture::MarkingTranslator translator;
  config->init(atlas_fixture::wide(dbs_fixture::fixturePath()), translator, DbsConfig::standardWizardPurposes(),
               nullptr);
  // One search and one lookup template under the name; the table without
  // template or purpose adds nothing.
  ASSERT_EQ(config->searchTemplates.size(), 1u);
  // Reading with at() makes a missing template throw and fail the test, where operator[] would
  // quietly insert an empty entry.
  EXPECT_EQ(config->searchTemplates.at(u"streets_tpl").size(), 1u);
  EXPECT_EQ(config->lookupTemplates.at(u"streets_tpl").size(), 1u);
  ASSERT_EQ(config->searchTables.size(), 1u);
  ASSERT_EQ(config->lookupTables.size(), 1u);

  const DbsSearchTable& s = config->searchTables[0];
  EXPECT_EQ(s.name, "britain_streets");
  EXPECT_EQ(s.id, 1);
  EXPECT_EQ(s.models, (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_EQ(s.userName, u"T:British streets");
  EXPECT_EQ(s.group, u"T:Addresses");  // the template's
  EXPECT_EQ(s.idTexts, wide({u"1"}));
  EXPECT_EQ(s.purpose, u"street");
  EXPECT_TRUE(s.categoryEnabled);
  ASSERT_EQ(s.inputColumns.size(), 1u);
  EXPECT_EQ(s.inputColumns[0].name, u"NAME");
  EXPECT_EQ(s.inputColumns[0].userName, u"T:Street");
  ASSERT_EQ(s.outputColumns.size(), 2u);
  EXPECT_EQ(s.outputColumns[1].name, u"CITY_ID");
  EXPECT_EQ(s.outputColumns[1].tableName, "cities");
  EXPECT_EQ(s.outputColumns[1].visible, 1);

  const DbsLookupTable& l = config->lookupTables[0];
  EXPECT_EQ(l.name, u"britain_streets");
  EXPECT_EQ(l.id, 1u);
  EXPECT_EQ(l.userName, u"British streets");
  EXPECT_EQ(l.purpose, u"L");
  EXPECT_EQ(l.displayNames, wide({u"Street", u"City"}));
  // The lookup side names a foreign key by the table it refers to, "cities", whereas the search
  // output above keeps the key column CITY_ID and holds "cities" in tableName.
  EXPECT_EQ(l.columnNames, wide({u"NAME", u"cities"}));

  // The schemes read the table's relation, not the template's.
  for (const tie::scheme* scheme : {&s.beginsScheme, &s.middleScheme, &l.scheme}) {
    EXPECT_EQ(scheme->type, tie::kQueryRead);
    EXPECT_EQ(scheme->kind, tie::kJoinMajorDetail);
    // The sizes are asserted, not just expected, because the lines below index into these vectors.
    ASSERT_EQ(scheme->relations.size(), 2u);
    EXPECT_EQ(scheme->relations[0].name, "britain_streets");
    EXPECT_EQ(scheme->relations[1].name, "cities");
    ASSERT_EQ(scheme->projections.size(), 2u);
    EXPECT_EQ(scheme->projections[0].source.relation, "britain_streets");
  }
  EXPECT_EQ(s.beginsScheme.pred.names, (std::vector<std::string>{"NAME_par"}));
  // Both search schemes pass the same relation checks above, so the predicate text is what must
  // tell them apart.
  EXPECT_NE(s.beginsScheme.pred.predicate()->text(), s.middleScheme.pred.predicate()->text());
  // Making a table must leave its template untouched. If the relation were renamed in place, the
  // next table made from the same template would start from "britain_streets".
  EXPECT_EQ(config->searchTemplates.at(u"streets_tpl")[0].beginsScheme.relations[0].name, "streets_tpl");
  EXPECT_EQ(config->lookupTemplates.at(u"streets_tpl")[0].scheme.relations[0].name, "streets_tpl");
}

TEST(DbsConfig, ToolListsTheTablesOfAPurpose) {
  // The path is quoted because the command line passes through a shell.
  const std::string tool =
      std::string(AMBREL_DEV_TOOL) + " dbs --doc " + testsupport::shellQuote(dbs_fixture::fixturePath());
  auto search = testsupport::runCommand(tool + " purpose street");
  ASSERT_EQ(search.exitCode, 0);
  EXPECT_NE(search.output.find("table britain_streets id 1 user_name \"British streets\""), std::string::npos)
      << search.output;
  // The line break after the last number closes the list, so an extra model such as "1 3 5 7"
  // would not match.
  EXPECT_NE(search.output.find("  models 1 3 5\n  idTexts 1\n"), std::string::npos) << search.output;
  // The tool prints the user name without the "T:" seen in the test above, which used the marking
  // translator.
  EXPECT_NE(search.output.find("  input NAME \"Street\"\n"), std::string::npos) << search.output;
  EXPECT_NE(search.output.find("  output CITY_ID \"City\" visible 1 binding 0 table \"cities\"\n"), std::string::npos)
      << search.output;
  EXPECT_NE(search.output.find("  begins type 1 kind 5\n    relation britain_streets\n    relation cities\n"),
            std::string::npos)
      << search.output;
  EXPECT_NE(search.output.find("  middle type 1 kind 5\n    relation britain_streets\n"), std::string::npos);
  // This searches the whole output, so the word appearing anywhere in it fails the test.
  EXPECT_EQ(search.output.find("unused"), std::string::npos);

  auto lookup = testsupport::runCommand(tool + " lookup L");
  ASSERT_EQ(lookup.exitCode, 0);
  // The 65535 is 0xFFFF, the subtype index of a lookup table without a subtype column.
  EXPECT_NE(lookup.output.find("lookup britain_streets id 1 user_name \"British streets\" subtype 65535\n"
                               "  column \"Street\" NAME\n  column \"City\" cities\n"),
            std::string::npos)
      << lookup.output;

  // Leaving out the purpose must end in exit code 2, not in an empty listing with code 0.
  auto bad = testsupport::runCommand(tool + " lookup");
  EXPECT_EQ(bad.exitCode, 2);
}

// One element read for a wizard purpose and for a lookup purpose.
const char* kColumns =
    "<db_table><name>poi</name><id>+7x</id><models_id>x,3,,5, 7</models_id>"
    "<category_enabled>2</category_enabled><purpose>poi</purpose><purpose>L</purpose>"
    "<table_column><name>A</name><visible>0</visible><column_type>wchar</column_type>"
    "  <output>poi</output><output>L</output><input>poi</input><input>poi</input></table_column>"
    "<foreign_key><name>B</name><table_name>tb</table_name><substitution_column>SB</substitution_column>"
    "  <visible>0</visible><output>poi</output></foreign_key>"
    "<foreign_key><name>C</name><table_name>tc</table_name><substitution_column>SC</substitution_column>"
    "  <visible>0</visible><binding>1</binding><output>poi</output></foreign_key>"
    "<table_column><name>D</name><binding>-1</binding><user_name/><output>poi</output></table_column>"
    "<table_column><name>E</name><user_name>e</user_name><visible>2</visible><subtype>1</subtype>"
    "  <column_type>wchar</column_type><output>poi</output><output>L</output></table_column>"
    "<foreign_key><name>F</name><table_name>tf</table_name><substitution_column>SF</substitution_column>"
    "  <user_name>f</user_name><column_type>char</column_type><output>L</output></foreign_key>"
    "<table_column><name>G</name><output>other</output><input>other</input></table_column>"
    "</db_table>";

TEST(DbsConfig, SearchTableColumns) {
  auto config = load(document(kColumns));
  const DbsSearchTable* t = searchTable(*config, "poi", u"poi");
  ASSERT_NE(t, nullptr);
  // The number is scanned from the front of "+7x" and stops at the "x", while idTexts below keeps
  // the text as written.
  EXPECT_EQ(t->id, 7);
  // The list "x,3,,5, 7" also has an empty part, which is skipped, and a part with a leading
  // space, which still reads as 7.
  EXPECT_EQ(t->models, (std::vector<uint32_t>{3, 5, 7}));  // "x" begins with no number
  // A category_enabled of 2 does not switch the category on.
  EXPECT_FALSE(t->categoryEnabled);
  EXPECT_EQ(t->idTexts, wide({u"+7x"}));
  // Absent texts are translated too.
  EXPECT_EQ(t->userName, u"T:");
  EXPECT_EQ(t->group, u"T:");
  EXPECT_EQ(t->resultsGroup, u"T:");
  ASSERT_EQ(t->inputColumns.size(), 1u);  // the first matching input only
  EXPECT_EQ(t->inputColumns[0].name, u"A");
  // A hidden table column stays; a hidden foreign key only when it binds.
  ASSERT_EQ(t->outputColumns.size(), 4u);
  struct Expected {
    const char16_t* name;
    uint8_t visible;
    uint8_t binding;
    const char* tableName;
  };
  // B is missing because it is a hidden foreign key without a binding, F because it is output for
  // L only, and G because it serves another purpose. D shows the defaults: no visible element
  // gives 1, and a binding of -1 gives 0. E has a visible of 2 and reads as 0 here, yet the lookup
  // table lists it.
  const Expected expected[] = {{u"A", 0, 0, ""}, {u"C", 0, 1, "tc"}, {u"D", 1, 0, ""}, {u"E", 0, 0, ""}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t->outputColumns[i].name, expected[i].name);
    EXPECT_EQ(t->outputColumns[i].visible, expected[i].visible);
    EXPECT_EQ(t->outputColumns[i].binding, expected[i].binding);
    EXPECT_EQ(t->outputColumns[i].tableName, expected[i].tableName);
  }
  // D has an empty user_name element, which gives the same result as an absent one.
  EXPECT_EQ(t->outputColumns[2].userName, u"T:");
  EXPECT_EQ(t->outputColumns[3].userName, u"T:e");
}

TEST(DbsConfig, LookupTableColumns) {
  auto config = load(document(kColumns));
  ASSERT_EQ(config->lookupTables.size(), 1u);
  const DbsLookupTable& l = config->lookupTables[0];
  EXPECT_EQ(l.id, 7u);
  // A visible of 2 counts; user names are not translated.
  EXPECT_EQ(l.displayNames, wide({u"e", u"f"}));
  EXPECT_EQ(l.columnNames, wide({u"E", u"tf"}));

  // Outputs wide, subtype (wide), narrow: the subtype is the second text.
  auto subtype = load(document(
      "<db_table><name>t</name><id>-1</id><purpose>L</purpose>"
      "<table_column><name>W</name><column_type>wchar</column_type><output>L</output></table_column>"
      "<table_column><name>S</name><column_type>wchar</column_type><subtype>1</subtype><output>L</output>"
      "</table_column>"
      "<table_column><name>N</name><column_type>char</column_type><output>L</output></table_column>"
      "</db_table><db_table><name>u</name><purpose>L</purpose></db_table>"));
  ASSERT_EQ(subtype->lookupTables.size(), 2u);
  // Counting starts at one here: W is 1 and S is 2.
  EXPECT_EQ(subtype->lookupTables[0].subtypeIndex, 2);
  EXPECT_EQ(subtype->lookupTables[0].id, 4294967295u);  // scanned unsigned
  // Table u has no columns at all, so 0xFFFF stands for "no subtype".
  EXPECT_EQ(subtype->lookupTables[1].subtypeIndex, 0xFFFF);
  // A missing id reads as 0 in a lookup table, unlike the -1 a search table gets.
  EXPECT_EQ(subtype->lookupTables[1].id, 0u);
}

// A table of `name` and `id` for purpose P, in any element.
std::string table(const std::string& name, const std::string& id, const std::string& purpose) {
  // Nothing is escaped, so the arguments must not contain XML markup characters.
  return "<db_table><name>" + name + "</name><id>" + id + "</id><purpose>" + purpose + "</purpose></db_table>";
}

// Stands in for the slot type that lookupTablesForPurpose fills through assign. Counting the calls
// shows whether a duplicate id was delivered twice or skipped, which the final pointer alone could
// not tell. The pointer is not owned.
struct FakeSlot {
  void assign(const DbsLookupTable* t) {
    table = t;
    ++assigned;
  }
  const DbsLookupTable* table = nullptr;
  int assigned = 0;
};

TEST(DbsConfig, TablesOfAPurpose) {
  auto config = load(document((table("a", "1", "poi") + table("b", "2", "poi") + table("a", "3", "poi") +
                               table("c", "4", "street") + table("x", "5", "L") + table("y", "5", "L") +
                               table("z", "6", "T"))
                                  .c_str()));
  std::map<std::string, DbsSearchTable> tables;
  config->tablesForPurpose(tables, u"poi");
  // Table c belongs to another purpose, and the two tables named "a" share one map entry.
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables.at("a").id, 3);  // the later one
  EXPECT_EQ(tables.at("b").id, 2);

  std::map<uint32_t, FakeSlot> slots;
  // The preset 7 is a marker: any assign to this slot would change it.
  slots[9].assigned = 7;  // slots of other ids are left alone
  config->lookupTablesForPurpose(slots, u"L");
  // Only id 5 gets a new slot; z has purpose T, so no slot 6 appears.
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[5].table->name, u"y");
  // Both x and y have id 5 and are assigned in document order, so y is the one that remains.
  EXPECT_EQ(slots[5].assigned, 2);
  EXPECT_EQ(slots[9].assigned, 7);
  EXPECT_EQ(config->lookupBindCount, 0);
}

TEST(DbsConfig, ImportsMadeFromTheImportTemplates) {
  const std::string importTemplate =
      "<db_template><name>import</name><id>0</id><user_name>Imports</user_name>"
      "<purpose>import</purpose><purpose>L</purpose>"
      "<table_column><name>NAME</name><output>import</output><output>L</output></table_column></db_template>";
  std::vector<ImportCategory> accepted(3);
  accepted[0].name = u"My caf\u00e9s";
  accepted[0].categoryId = accepted[0].mapId = 255;
  // The copy shares category 255 and differs only in name, so the name that survives shows which
  // of the two was kept.
  accepted[1] = accepted[0];
  accepted[1].name = u"again";
  accepted[2].name = u"Shops";
  accepted[2].categoryId = accepted[2].mapId = 254;

  auto config = load(document((importTemplate + table("p", "1", "poi")).c_str()), &accepted);
  ASSERT_EQ(config->imports.size(), 2u);  // 255 once
  // One ordinary table plus two imports.
  ASSERT_EQ(config->searchTables.size(), 3u);
  const DbsSearchTable& s = config->searchTables[1];  // imports come last
  EXPECT_EQ(s.name, "import_0");
  // The id is the accepted category's, not the template's 0.
  EXPECT_EQ(s.id, 255);
  // An import's name is taken as given, without translation, even in a search table.
  EXPECT_EQ(s.userName, u"My caf\u00e9s");
  EXPECT_EQ(s.idTexts, wide({u"255"}));
  EXPECT_EQ(s.purpose, u"import");
  // The schemes must be renamed along with the table, or they would still read the template's
  // relation "import".
  EXPECT_EQ(s.beginsScheme.relations[0].name, "import_0");
  EXPECT_EQ(s.middleScheme.projections[0].source.relation, "import_0");
  EXPECT_EQ(config->searchTables[2].id, 254);
  ASSERT_EQ(config->lookupTables.size(), 2u);
  EXPECT_EQ(config->lookupTables[0].name, u"import_0");
  EXPECT_EQ(config->lookupTables[0].id, 255u);
  EXPECT_EQ(config->lookupTables[0].userName, u"My caf\u00e9s");
  // The template column has no user_name, so it is listed with an empty display name instead of
  // being left out.
  EXPECT_EQ(config->lookupTables[0].displayNames, wide({u""}));
  EXPECT_EQ(config->lookupTables[0].scheme.relations[0].name, "import_0");

  auto without = load(document(table("p", "1", "poi").c_str()), &accepted);
  // Duplicates are removed from the imports even when no import template exists to make tables
  // from them.
  EXPECT_EQ(without->imports.size(), 2u);
  EXPECT_EQ(without->searchTables.size(), 1u);
  EXPECT_TRUE(without->lookupTables.empty());
}

TEST(DbsConfig, TemplateWithoutIdGivesItsTablesTheirOwnId) {
  auto config = load(document(
      "<db_template><name>t</name><models_id>2</models_id><purpose>poi</purpose></db_template>"
      "<db_table><template>t</template><name>a</name><id>12</id><models_id>z9,4</models_id></db_table>"
      "<db_table><template>t</template><name>b</name></db_table>"));
  ASSERT_EQ(config->searchTables.size(), 2u);
  EXPECT_EQ(config->searchTables[0].idTexts, wide({u"12"}));
  // The template's models come first and the table's own follow: 2, then 4 from "z9,4", where "z9"
  // is skipped because it does not begin with a number.
  EXPECT_EQ(config->searchTables[0].models, (std::vector<uint32_t>{2, 4}));
  // A table without any id still gets one id text, matching its numeric id of -1.
  EXPECT_EQ(config->searchTables[1].idTexts, wide({u"-1"}));
  EXPECT_EQ(config->searchTables[1].id, -1);
  // The template's list stays empty after two tables were made from it; otherwise b would have
  // inherited the "12" of a.
  EXPECT_TRUE(config->searchTemplates.at(u"t")[0].idTexts.empty());
}

TEST(DbsConfig, Failures) {
  const std::string prefix = "brastovel exception: ";
  struct Case {
    const char* dbsearch;
    std::string error;
  } cases[] = {
      {"<db_template><name>a</name><template>x</template><purpose>poi</purpose></db_template>",
       "DbsConfig::init - no template 'x' spec here, please"},
      {"<db_template><name>a</name></db_template>", "DbsConfig::init - no purpose specified in template"},
      {"<db_table><template>y</template><name>a</name></db_table>", "DbsConfig::init (1) - no template 'y' found"},
      {"<db_template><purpose>poi</purpose></db_template>", "Can't read."},
      {"<db_template><name>a</name><purpose/></db_template>", "Can't read."},
      {"<db_table><purpose>L</purpose></db_table>", "Can't read."},
      {"<db_table><name>a</name><purpose>poi</purpose><table_column><input/></table_column></db_table>",
       "Can't read."},
      {"<db_table><name>a</name><purpose>L</purpose><foreign_key><output/></foreign_key></db_table>",
       "Can't read."},
      // The scheme reader's own failures pass through.
      {"<db_table><name>a</name><purpose>L</purpose><foreign_key><name>k</name><table_name>t</table_name>"
       "<output>L</output></foreign_key></db_table>",
       "Can't read."},
  };
  // The cases separate absent from empty: a template without a purpose has its own message, while
  // an empty purpose element is a read failure. Each load must throw nolt::exception, and a
  // mismatch prints the XML that caused it.
  for (const Case& c : cases) {
    EXPECT_EQ(testsupport::errorOf<nolt::exception>([&] { load(document(c.dbsearch)); }), prefix + c.error)
        << c.dbsearch;
  }
  DbsConfig config;
  dbs_fixture::MarkingTranslator translator;
  // The lambda delays the call until errorOf runs it, so the exception is caught there.
  auto open = [&] { config.init(u"/nonexistent/dbs.xml", translator, DbsConfig::standardWizardPurposes(), nullptr); };
  EXPECT_EQ(testsupport::errorOf<nolt::exception>(open), prefix + "Can't open file '/nonexistent/dbs.xml'");
}

}  // namespace
