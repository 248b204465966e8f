// Schemes from XML relation descriptions: the relations, outputs, parameters
// and both predicates that description variants give, and the refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_from_xml.h"
#include "query_core/node.h"
#include "query_core/tie_error.h"
#include "scheme_summary.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

// Runs small XML descriptions through fromXml::parseSchemeByOperator and compares the two schemes
// it fills with one-line summaries. parse() wraps a body into a document, writes it to disk, opens
// it and fills begins_ and middle_; parseError() does the same and hands back the text of the
// exception. Both schemes live as long as the test, so a later parse meets the results of an
// earlier one. The table of variants needs those results replaced, while the table of refusals
// needs them kept.
class SchemeFromXmlTest : public ::testing::Test {
 protected:
  // Parses `body` as the children of a description element below
  // /dbsearch/db_table, for `purpose`, into begins_ and middle_.
  void parse(const std::string& body, const std::string& purpose = "street") {
    // The file name is the same on each call, so a test that parses in a loop depends on writeFile
    // replacing the previous body.
    std::string path = dir_.file("description.xml");
    // The body is pasted in unescaped and has to be a well-formed run of elements. A stray tag
    // would spoil the whole document instead of testing the scheme parser.
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch><db_table>" + body +
                                     "</db_table></dbsearch></config>");
    doc_ = beacon::createDoc(1);
    // A failed ASSERT_TRUE leaves only parse(), not the test that called it. The caller then goes
    // on and compares whatever begins_ and middle_ held before.
    ASSERT_TRUE(doc_->open(platform::utf8ToUtf16(path)));
    beacon::ROperator description(*doc_, u"/dbsearch/db_table");
    ASSERT_TRUE(description.isValid());
    // The last argument is the join kind that both schemes take over; the street example checks it
    // as s->kind.
    fromXml::parseSchemeByOperator(purpose, description, begins_, middle_, tie::kJoinMajorDetail);
  }

  // Catches by nolt::exception, while the last check of the refusals catches the purpose error as
  // tie::tieError. That one exception therefore has to fit both types.
  std::string parseError(const std::string& body, const std::string& purpose = "street") {
    return testsupport::errorOf<nolt::exception>([&] { parse(body, purpose); });
  }

  // Members are destroyed in reverse order, so doc_ goes before the directory that holds the file
  // it was opened from.
  testsupport::TempDir dir_;
  std::unique_ptr<beacon::Doc> doc_;
  tie::scheme begins_;
  tie::scheme middle_;
};

// Holds no column, so that a test can append the ones it needs. More purpose elements may follow
// as well, which is how the refusal rows add purpose x.
const char kStreet[] = "<name>STREETS</name><purpose>street</purpose>";
// One column is both output and search input. Its parameter is the column name plus _par, and
// wchar selects the wide matches: word in begins_, like in middle_.
const char kNameInOut[] =
    "<table_column><name>NAME</name><column_type>wchar</column_type>"
    "<output>street</output><input>street</input></table_column>";
// The name element is the key column on the describing relation's side and column_name is its
// partner in table_name, which gives CITIES.ID == STREETS.CITY_ID. The output is the substitution
// column CITY_NAME, not the key itself.
const char kCityOutput[] =
    "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><column_name>ID</column_name>"
    "<substitution_column>CITY_NAME</substitution_column><output>street</output></foreign_key>";

TEST_F(SchemeFromXmlTest, TheStreetExampleGivesBeginsAndMiddleSchemes) {
  parse(std::string(kStreet) + kNameInOut + kCityOutput);
  // The join leads the conjunction although the NAME column precedes the foreign key in the XML:
  // the conditions of inputs come after the joins.
  EXPECT_EQ(schemeSummary(begins_),
            "relations STREETS CITIES | outputs (NAME,STREETS) (CITY_NAME,CITIES) | [NAME_par] "
            "((CITIES.ID == STREETS.CITY_ID) and (STREETS.NAME word NAME_par))");
  EXPECT_EQ(schemeSummary(middle_),
            "relations STREETS CITIES | outputs (NAME,STREETS) (CITY_NAME,CITIES) | [NAME_par] "
            "((CITIES.ID == STREETS.CITY_ID) and (STREETS.NAME like NAME_par))");
  for (const tie::scheme* s : {&begins_, &middle_}) {
    EXPECT_EQ(s->type, tie::kQueryRead);
    EXPECT_EQ(s->kind, tie::kJoinMajorDetail);
    EXPECT_TRUE(s->valueItems.empty());
    EXPECT_TRUE(s->valid());
  }
  // Index 1 is the match because the join takes index 0. This is the one place where the two
  // schemes differ.
  EXPECT_EQ(begins_.pred.predicate()->children()[1]->typeCode(), 67);  // word begins
  EXPECT_EQ(middle_.pred.predicate()->children()[1]->typeCode(), 66);  // middle, wide
}

TEST_F(SchemeFromXmlTest, DescriptionVariants) {
  struct Case {
    const char* what;
    std::string body;
    std::string begins;
    std::string middle;  // empty: as begins
  };
  // Input stands before output here, and the order shows: this single key yields its join twice,
  // while the row that writes output first yields it once. Without a column_type the match is the
  // wide one, as for wchar. The parameter takes the foreign relation's name, CITIES_par, and not
  // that of the substitution column.
  const std::string cityInput =
      "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><column_name>ID</column_name>"
      "<substitution_column>CITY_NAME</substitution_column><input>street</input><output>street</output>"
      "</foreign_key>";
  // The describing relation comes first even without outputs, and the others follow in byte order,
  // so b, Z, a are listed as Z a b because capitals sort before small letters. Outputs keep
  // document order, (X,b) (X,Z) (X,a). In the row with table_name_ext and column_name_ext, these
  // two take the place of the describing relation and its key column in the join: CITIES.ID ==
  // AREAS.CITY instead of STREETS.CITY_ID.
  const Case cases[] = {
      {"no input, no keyed output", std::string(kStreet) + "<table_column><name>NAME</name><output>street</output>"
                                                           "<input>city</input></table_column>",
       "relations STREETS | outputs (NAME,STREETS) | [] (true)", ""},
      {"the example without its input",
       std::string(kStreet) + "<table_column><name>NAME</name><output>street</output></table_column>" + kCityOutput,
       "relations STREETS CITIES | outputs (NAME,STREETS) (CITY_NAME,CITIES) | [] ((CITIES.ID == STREETS.CITY_ID))",
       ""},
      {"a foreign key without column_name adds its relation only",
       std::string(kStreet) + "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name>"
                              "<substitution_column>CITY_NAME</substitution_column><output>street</output>"
                              "</foreign_key>",
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [] (true)", ""},
      {"input before output of one key joins twice", std::string(kStreet) + cityInput,
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [CITIES_par] ((CITIES.ID == STREETS.CITY_ID) and "
       "(CITIES.ID == STREETS.CITY_ID) and (CITIES.CITY_NAME word CITIES_par))",
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [CITIES_par] ((CITIES.ID == STREETS.CITY_ID) and "
       "(CITIES.ID == STREETS.CITY_ID) and (CITIES.CITY_NAME like CITIES_par))"},
      {"output before input of one key joins once",
       std::string(kStreet) +
           "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><column_name>ID</column_name>"
           "<substitution_column>CITY_NAME</substitution_column><output>street</output><input>street</input>"
           "</foreign_key>",
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [CITIES_par] ((CITIES.ID == STREETS.CITY_ID) and "
       "(CITIES.CITY_NAME word CITIES_par))",
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [CITIES_par] ((CITIES.ID == STREETS.CITY_ID) and "
       "(CITIES.CITY_NAME like CITIES_par))"},
      {"two inputs of one foreign relation share a name",
       std::string(kStreet) +
           "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><substitution_column>CITY_NAME"
           "</substitution_column><column_type>int</column_type><input>street</input></foreign_key>"
           "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><substitution_column>ZIP"
           "</substitution_column><column_type>int</column_type><input>street</input></foreign_key>",
       "relations STREETS CITIES | outputs | [CITIES_par,CITIES_par] ((CITIES.CITY_NAME == CITIES_par) and "
       "(CITIES.ZIP == CITIES_par))",
       ""},
      {"other relations in bytewise order, R first without outputs",
       "<name>m</name><purpose>street</purpose>"
       "<foreign_key><name>K</name><table_name>b</table_name><substitution_column>X</substitution_column>"
       "<output>street</output></foreign_key>"
       "<foreign_key><name>K</name><table_name>Z</table_name><substitution_column>X</substitution_column>"
       "<output>street</output></foreign_key>"
       "<foreign_key><name>K</name><table_name>a</table_name><substitution_column>X</substitution_column>"
       "<output>street</output></foreign_key>",
       "relations m Z a b | outputs (X,b) (X,Z) (X,a) | [] (true)", ""},
      {"char inputs match narrow text",
       std::string(kStreet) + "<table_column><name>CODE</name><column_type>char</column_type>"
                              "<input>street</input></table_column>",
       "relations STREETS | outputs | [CODE_par] ((STREETS.CODE beginlike CODE_par))",
       "relations STREETS | outputs | [CODE_par] ((STREETS.CODE middlelike CODE_par))"},
      {"varchar as char",
       std::string(kStreet) + "<table_column><name>CODE</name><column_type>varchar</column_type>"
                              "<input>street</input></table_column>",
       "relations STREETS | outputs | [CODE_par] ((STREETS.CODE beginlike CODE_par))",
       "relations STREETS | outputs | [CODE_par] ((STREETS.CODE middlelike CODE_par))"},
      {"any other type is an integer equality",
       std::string(kStreet) + "<table_column><name>ID</name><column_type>int</column_type>"
                              "<input>street</input></table_column>",
       "relations STREETS | outputs | [ID_par] ((STREETS.ID == ID_par))", ""},
      {"an empty purpose after the matching one is not read",
       std::string(kStreet) + "<purpose></purpose>" + kNameInOut,
       "relations STREETS | outputs (NAME,STREETS) | [NAME_par] ((STREETS.NAME word NAME_par))",
       "relations STREETS | outputs (NAME,STREETS) | [NAME_par] ((STREETS.NAME like NAME_par))"},
      {"outputs and inputs of other purposes are left out",
       "<name>STREETS</name><purpose>city</purpose><purpose>street</purpose>"
       "<table_column><name>NAME</name><output>city</output><input>city</input></table_column>" +
           std::string(kCityOutput),
       "relations STREETS CITIES | outputs (CITY_NAME,CITIES) | [] ((CITIES.ID == STREETS.CITY_ID))", ""},
      {"a joining relation of its own",
       std::string(kStreet) +
           "<foreign_key><name>CITY_ID</name><table_name>CITIES</table_name><column_name>ID</column_name>"
           "<table_name_ext>AREAS</table_name_ext><column_name_ext>CITY</column_name_ext>"
           "<substitution_column>CITY_NAME</substitution_column><output>street</output></foreign_key>",
       "relations STREETS AREAS CITIES | outputs (CITY_NAME,CITIES) | [] ((CITIES.ID == AREAS.CITY))", ""},
      {"children of other names define no column",
       std::string(kStreet) + "<comment><output>street</output><input>street</input></comment>",
       "relations STREETS | outputs | [] (true)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row parses into the same two schemes, so a parser that appended instead of replacing
    // would show the relations of earlier rows from the second row on.
    parse(c.body);
    EXPECT_EQ(schemeSummary(begins_), c.begins);
    // Rows without a text match leave middle empty because the two schemes agree there; an int
    // input, for example, is an equality in both.
    EXPECT_EQ(schemeSummary(middle_), c.middle.empty() ? c.begins : c.middle);
    // Holds for the row with CITIES_par listed twice too, since parameter names are compared with
    // the tree as sets.
    EXPECT_TRUE(begins_.valid());
  }
}

TEST_F(SchemeFromXmlTest, RefusalsLeaveTheSchemesAsTheyWere) {
  // Fills both schemes first, so that a refusal which cleared them would be noticed as well as one
  // which filled them halfway.
  parse(std::string(kStreet) + kNameInOut + kCityOutput);
  const std::string before = schemeSummary(begins_) + "\n" + schemeSummary(middle_);
  struct Case {
    const char* what;
    std::string body;
    std::string error;
  };
  const std::string cantRead = "brastovel exception: Can't read.";
  // Apart from the first two rows, the bodies carry purpose x, so that the missing purpose does
  // not hide the read error. Purposes are read in order up to the match: an empty one before x is
  // refused here, whereas an empty one after the match passes in the variants.
  const Case cases[] = {
      {"missing purpose", std::string(kStreet) + kNameInOut,
       "fromXml::parseSchemeByOperator cannot find purpose 'x' in relation 'STREETS'"},
      {"no purpose child at all", "<name>STREETS</name>" + std::string(kNameInOut),
       "fromXml::parseSchemeByOperator cannot find purpose 'x' in relation 'STREETS'"},
      {"missing name", "<purpose>x</purpose>", cantRead},
      {"empty output", std::string(kStreet) + "<purpose>x</purpose><table_column><name>N</name><output/>"
                                                "</table_column>",
       cantRead},
      {"empty input", std::string(kStreet) + "<purpose>x</purpose><table_column><name>N</name><input></input>"
                                               "</table_column>",
       cantRead},
      {"empty purpose before the match", "<name>STREETS</name><purpose/><purpose>x</purpose>", cantRead},
      {"column without name", std::string(kStreet) + "<purpose>x</purpose><table_column><output>x</output>"
                                                       "</table_column>",
       cantRead},
      {"foreign key without substitution column",
       std::string(kStreet) + "<purpose>x</purpose><foreign_key><name>K</name><table_name>C</table_name>"
                              "</foreign_key>",
       cantRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parseError(c.body, "x"), c.error);
    // Compared after each row. A column without a name fails only once the relation name and
    // purpose have been read, so results may reach the schemes only when the whole description has
    // been accepted.
    EXPECT_EQ(schemeSummary(begins_) + "\n" + schemeSummary(middle_), before);
  }
  // The purpose is the tie::tieError of the engine.
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { parse(kStreet, "Street"); }),
            "fromXml::parseSchemeByOperator cannot find purpose 'Street' in relation 'STREETS'");
}

}  // namespace
