// The code tables of the search configuration.
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/mapdata_tools.h"
#include "support/error_text.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/test_support.h"

namespace {

using dbs_fixture::document;
using dbs_fixture::load;

std::string row(const std::string& id, const std::string& name) {
  return "<row><id>" + id + "</id><name>" + name + "</name></row>";
}

TEST(DbsTableContent, ContentsAndParents) {
  auto config = load(document(nullptr, ("<table_content><id>b</id><parent_table>p</parent_table>" + row("1", "x") +
                                        "</table_content>"
                                        "<table_content><id>a</id>" + row("70000", "m") + row("2", "c") +
                                        "<note>ignored</note>" + row("3", "k") + "</table_content>"
                                        "<table_content><id>b</id><parent_table>q</parent_table>" + row("5", "y") +
                                        "</table_content>")
                                           .c_str()));
  EXPECT_EQ(config->tableIds(), (std::vector<std::u16string>{u"a", u"b", u"p", u"q"}));
  tie_deps::DbsTableContent a = config->tableByName(u"a");
  ASSERT_EQ(a.rows.size(), 3u);
  EXPECT_EQ(a.rows[0].name, u"T:c");  // translated, sorted by name
  EXPECT_EQ(a.rows[0].id, 2);
  EXPECT_EQ(a.rows[1].name, u"T:k");
  EXPECT_EQ(a.rows[2].id, 4464);  // 70000 in 16 bits
  EXPECT_EQ(a.isParent, 0);
  // The later content of an id replaces the earlier one, parent included.
  tie_deps::DbsTableContent b = config->tableByName(u"b");
  ASSERT_EQ(b.rows.size(), 1u);
  EXPECT_EQ(b.rows[0].name, u"T:y");
  EXPECT_EQ(b.parentTable, u"q");
  // Every parent named is marked, with an empty entry when it has no
  // content (the replaced content's parent too).
  for (const char16_t* parent : {u"p", u"q"}) {
    tie_deps::DbsTableContent c = config->tableByName(parent);
    EXPECT_EQ(c.isParent, 1);
    EXPECT_TRUE(c.rows.empty());
    EXPECT_EQ(c.parentTable, u"");
  }
  tie_deps::DbsTableContent none = config->tableByName(u"zz");
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.isParent, 0);
}

// A group (a row of a parent table) stands for the first kind, by name, of
// its child table; a kind for itself; a group without kinds for none.
TEST(DbsTableContent, SymbolKinds) {
  auto config = load(document(nullptr, ("<table_content><id>g</id>" + row("1", "Car") + row("2", "Empty") +
                                        "</table_content>"
                                        "<table_content><id>g_1</id><parent_table>g</parent_table>" +
                                        row("2", "Parking") + row("1", "Fuel") + "</table_content>"
                                        "<table_content><id>g_2</id><parent_table>g</parent_table>"
                                        "</table_content>")
                                           .c_str()));
  EXPECT_EQ(config->symbolKind(u"g", 1), 1);
  EXPECT_EQ(config->symbolKind(u"g", 2), tie_deps::DbsConfig::kNoSymbolKind);
  EXPECT_EQ(config->symbolKind(u"g", 9), tie_deps::DbsConfig::kNoSymbolKind);
  EXPECT_EQ(config->symbolKind(u"g_1", 2), 2);
}

TEST(DbsTableContent, NoTableData) {
  EXPECT_TRUE(load(document(""))->tableIds().empty());
  EXPECT_TRUE(load(document("", ""))->tableIds().empty());
}

TEST(DbsTableContent, RequiredValues) {
  for (const char* data : {"<table_content><row><id>1</id><name>a</name></row></table_content>",
                           "<table_content><id>a</id><row><id>1</id></row></table_content>",
                           "<table_content><id>a</id><row><name>a</name></row></table_content>"}) {
    EXPECT_EQ(testsupport::errorOf<nolt::exception>([&] { load(document(nullptr, data)); }),
              "brastovel exception: Can't read.")
        << data;
  }
}

// The rows of the fixture's table "poinames" in the order of the tool and of
// python's locale.strxfrm, both under en_US.UTF-8.
TEST(DbsTableContent, RowsFollowTheLocaleOrder) {
  auto listed = testsupport::runCommand("LC_ALL=en_US.UTF-8 " + std::string(AMBREL_DEV_TOOL) + " dbs --doc " +
                                        testsupport::shellQuote(dbs_fixture::fixturePath()) + " table poinames");
  ASSERT_EQ(listed.exitCode, 0);
  std::string names;
  size_t lines = 0;
  for (size_t at = listed.output.find('\n') + 1; at < listed.output.size(); ++lines) {
    size_t end = listed.output.find('\n', at);
    names += listed.output.substr(listed.output.find('\t', at) + 1, end - listed.output.find('\t', at));
    at = end + 1;
  }
  EXPECT_EQ(lines, 21u);
  const char* script = R"(
import locale, sys, xml.etree.ElementTree as ET
locale.setlocale(locale.LC_COLLATE, "en_US.UTF-8")
root = ET.parse(sys.stdin.readline().strip()).getroot()
names = [r.findtext("name") for r in root.find("table_data/table_content").findall("row")]
sys.stdout.write("".join(n + "\n" for n in sorted(names, key=locale.strxfrm)))
)";
  std::string expected = testsupport::runPython(script, dbs_fixture::fixturePath() + "\n");
  EXPECT_EQ(names, expected);
  // The locale's order is not the code order.
  EXPECT_NE(expected.find("Apotheke\n\xc3\x84rzte\nB\xc3\xa4" "ckerei\nBahnhof\n"), std::string::npos) << expected;
}

// The "C" collation, and the one used when the environment names a locale
// that is not installed, is code point order: a character beyond 16 bits
// sorts after every 16-bit one.
TEST(DbsTableContent, WithoutTheLocaleRowsFollowCodePoints) {
  testsupport::TempDir dir;
  atlas_fixture::writeXml(dir.file("dbs.xml"),
                          document(nullptr, ("<table_content><id>t</id>" + row("1", "\xf0\x9f\x98\x80") +
                                             row("2", "\xef\xbf\xbd") + row("3", "\xc3\xa9") + row("4", "b") +
                                             row("5", "a") + "</table_content>")
                                                .c_str()));
  for (const char* locale : {"C", "xx_NONE.UTF-8"}) {
    auto listed = testsupport::runCommand(std::string("LC_ALL=") + locale + " " + AMBREL_DEV_TOOL + " dbs --doc " +
                                          testsupport::shellQuote(dir.file("dbs.xml")) + " table t");
    EXPECT_EQ(listed.output, "parent \"\" isParent 0\n5\ta\n4\tb\n3\t\xc3\xa9\n2\t\xef\xbf\xbd\n1\t\xf0\x9f\x98\x80\n")
        << locale;
  }
}

}  // namespace
