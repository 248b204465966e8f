// Schemes from a relation description, end to end: the ambrel-dev "scheme"
// command on the streets description, and the begins and middle schemes run
// as queries over in-memory relations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_from_xml.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_helpers.h"
#include "storage/driver_mem1.h"
#include "support/test_support.h"

namespace {

using querytest::int32;

using testsupport::shellQuote;

std::string fixture() { return std::string(AMBREL_TEST_DATA_DIR) + "/street_description.xml"; }

// The words go into the command unquoted, so the shell splits them: "street --prefix map1" becomes
// three arguments. The error stream is merged into the output, which lets the tests read refusals
// and makes an exact match fail if any error text is printed.
testsupport::CommandResult runSchemeTool(const std::string& words) {
  return testsupport::runCommand(shellQuote(AMBREL_DEV_TOOL) + " scheme --doc " + shellQuote(fixture()) +
                                 " --path /dbsearch/db_table " + words + " 2>&1");
}

TEST(SchemeCommandTest, PrintsTheStreetSchemes) {
  // A malformed description stops the test here, before it can look like a wrong answer from the
  // tool. This needs xmllint on the machine.
  ASSERT_EQ(testsupport::runCommand("xmllint --noout " + shellQuote(fixture()) + " 2>&1").exitCode, 0);
  testsupport::CommandResult r = runSchemeTool("street");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output,
            "relations: STREETS CITIES\n"
            "outputs: (NAME,STREETS) (CITY_NAME,CITIES)\n"
            "parameters: [NAME_par]\n"
            "begins: ((CITIES.ID == STREETS.CITY_ID) and (STREETS.NAME word NAME_par))\n"
            "middle: ((CITIES.ID == STREETS.CITY_ID) and (STREETS.NAME like NAME_par))\n");
}

TEST(SchemeCommandTest, PrefixRenameAndRefusals) {
  // The prefix is put before relation names only; attributes and NAME_par stay as they are.
  testsupport::CommandResult prefixed = runSchemeTool("street --prefix map1");
  EXPECT_EQ(prefixed.exitCode, 0);
  EXPECT_EQ(prefixed.output,
            "relations: map1/STREETS map1/CITIES\n"
            "outputs: (NAME,map1/STREETS) (CITY_NAME,map1/CITIES)\n"
            "parameters: [NAME_par]\n"
            "begins: ((map1/CITIES.ID == map1/STREETS.CITY_ID) and (map1/STREETS.NAME word NAME_par))\n"
            "middle: ((map1/CITIES.ID == map1/STREETS.CITY_ID) and (map1/STREETS.NAME like NAME_par))\n");

  // Here the option comes before the purpose word, and only STREETS changes: CITIES keeps its
  // name.
  testsupport::CommandResult renamed = runSchemeTool("--rename STREETS ROADS street");
  EXPECT_EQ(renamed.exitCode, 0);
  EXPECT_NE(renamed.output.find("relations: ROADS CITIES\n"), std::string::npos) << renamed.output;
  EXPECT_NE(renamed.output.find("begins: ((CITIES.ID == ROADS.CITY_ID) and (ROADS.NAME word NAME_par))\n"),
            std::string::npos)
      << renamed.output;

  // The refusals differ by exit code: 1 when the description lacks the purpose or the path, 2 when
  // the arguments themselves do not fit, as with both options at once or no purpose.
  testsupport::CommandResult missing = runSchemeTool("poi");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("scheme: fromXml::parseSchemeByOperator cannot find purpose 'poi' in relation "
                                "'STREETS'\n"),
            std::string::npos)
      << missing.output;
  EXPECT_EQ(runSchemeTool("street --prefix a --rename b c").exitCode, 2);
  EXPECT_EQ(runSchemeTool("").exitCode, 2);
  // Written out in full because runSchemeTool fixes the --path.
  EXPECT_EQ(testsupport::runCommand(shellQuote(AMBREL_DEV_TOOL) + " scheme --doc " + shellQuote(fixture()) +
                                    " --path /dbsearch/nothing street 2>&1")
                .exitCode,
            1);
}

// STREETS (ID, NAME, CITY_ID) and CITIES (ID, CITY_NAME) in "mem1", and the
// two schemes of the streets description.
class StreetSchemeQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.registerDriver(mem1_);
    db_.createRelation("mem1", "STREETS",
                       {tie::attrInfo("ID", tie::_int32), tie::attrInfo("NAME", tie::_wstring),
                        tie::attrInfo("CITY_ID", tie::_int32)},
                       u"");
    db_.createRelation("mem1", "CITIES", {tie::attrInfo("ID", tie::_int32), tie::attrInfo("CITY_NAME", tie::_wstring)},
                       u"");
    // Each name plays its own part in the search for "ves": row 1 has it at the start of the
    // second word, row 2 at the start of the first, row 3 inside a word and row 4 not at all.
    insert("STREETS", {"ID", "NAME", "CITY_ID"},
           {{int32(1), tie::atom(u"Nová Ves"), int32(20)},
            {int32(2), tie::atom(u"Vesnická"), int32(10)},
            {int32(3), tie::atom(u"Kovesná"), int32(10)},
            {int32(4), tie::atom(u"Hlavní"), int32(20)}});
    insert("CITIES", {"ID", "CITY_NAME"}, {{int32(10), tie::atom(u"Brno")}, {int32(20), tie::atom(u"Praha")}});

    std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
    // A fatal failure in SetUp keeps the test body from running, so no test uses schemes that were
    // not filled.
    ASSERT_TRUE(doc->open(platform::utf8ToUtf16(fixture())));
    // One call fills both schemes. The document goes away when SetUp returns, so the schemes have
    // to work without it.
    fromXml::parseSchemeByOperator("street", beacon::ROperator(*doc, u"/dbsearch/db_table"), begins_, middle_,
                                   tie::kJoinMajorDetail);
  }

  // Has to return void, because ASSERT_TRUE leaves the function with a plain return.
  void insert(const std::string& relation, const std::vector<std::string>& attributes,
              const std::vector<std::vector<tie::atom>>& rows) {
    std::vector<tie::projItem> values;
    // The order of the attributes sets the order in which each row must give its atoms.
    for (const std::string& a : attributes) values.emplace_back(attrName(relation, a));
    tie::query q(&db_, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
    ASSERT_TRUE(q.exec());
    for (const auto& row : rows) q.seek(row);
    q.reset(true, true);
  }

  // Every row as "street/city", joined by "; ".
  static std::string rows(tie::query& q, const std::string& name) {
    q.parameter("NAME_par", tie::atom(platform::utf8ToUtf16(name)));
    std::string text;
    // A false exec and a search without matches both give an empty string.
    if (!q.exec()) return text;
    while (q.fetch()) {
      text += (text.empty() ? "" : "; ") + platform::utf16ToUtf8(q.row().at(0).wstr) + "/" +
              platform::utf16ToUtf8(q.row().at(1).wstr);
    }
    return text;
  }

  // Declared before db_, and so destroyed after it.
  tie_engine::driverMem1 mem1_;
  tie::base db_;
  tie::scheme begins_;
  tie::scheme middle_;
};

TEST_F(StreetSchemeQueryTest, BeginsMatchWordStartsMiddleMatchesAnywhere) {
  tie::query begins(&db_, begins_);
  EXPECT_EQ(rows(begins, "ves"), "Nová Ves/Praha; Vesnická/Brno");
  EXPECT_TRUE(begins.queryPlanner().prepared());
  EXPECT_EQ(rows(begins, "hlav"), "Hlavní/Praha");  // the kept plan with a new value

  tie::query middle(&db_, middle_);
  // Kovesná is added because the middle scheme compares with "like" where the begins scheme uses
  // "word". The rows are expected in the order in which the streets were inserted.
  EXPECT_EQ(rows(middle, "ves"), "Nová Ves/Praha; Vesnická/Brno; Kovesná/Brno");
  EXPECT_EQ(rows(middle, "xyz"), "");
}

}  // namespace
