// Copies of schemes with prefixed or renamed relations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "query/engine/scheme.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/node_bool.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "scheme_summary.h"
#include "support/error_text.h"

namespace {

// Checks prefixRelations and renameRelation, which return a changed copy of a scheme and leave the
// source as it was. The helpers build a streets scheme by hand: equal() and wordBegins() make the
// conditions, output() the projections, and withPredicate() swaps in another condition. The tests
// then compare summaries of the copies with expected text, and the last one covers the predicate
// shape that both functions refuse.
std::unique_ptr<tie::node> equal(const attrName& left, const attrName& right) {
  return std::make_unique<tie::cmpNode>(13, tie::argNode(left), tie::argNode(right));
}

// The order of the children matters: column first, then parameter, which the text shows as
// STREETS.NAME word NAME_par. An argNode built from a bare string has no relation and so stands
// for a parameter.
std::unique_ptr<tie::node> wordBegins(const attrName& column, const std::string& parameter) {
  auto match = std::make_unique<tie::WordsBeginWstringNode>();
  match->addChild(std::make_unique<tie::argNode>(column));
  match->addChild(std::make_unique<tie::argNode>(parameter));
  return match;
}

// An alias with the same attribute and no relation is the plain form, which schemeSummary prints
// without the = part.
tie::projItem output(const std::string& relation, const std::string& attribute) {
  tie::projItem item(attrName(relation, attribute));
  item.alias = attrName(std::string(), attribute);
  return item;
}

// The streets scheme: STREETS and CITIES, outputs NAME and CITY_NAME, the
// join and a word match of NAME against NAME_par, join kind 5.
tie::scheme streets(std::vector<tie::relItem> relations = {tie::relItem("STREETS"), tie::relItem("CITIES")}) {
  // This tree dies with the call, so the returned scheme relies on predItem keeping its own copy.
  tie::andNode conjunction;
  conjunction.addChild(equal(attrName("CITIES", "ID"), attrName("STREETS", "CITY_ID")));
  conjunction.addChild(wordBegins(attrName("STREETS", "NAME"), "NAME_par"));
  return tie::scheme(std::move(relations), {output("STREETS", "NAME"), output("CITIES", "CITY_NAME")},
                     tie::predItem(conjunction, {"NAME_par"}), tie::kJoinMajorDetail);
}

// Wraps the condition in an andNode even though it is alone, because the renaming functions refuse
// any other root. The caller has to pass names that fit the parameters in the condition.
tie::scheme withPredicate(const tie::scheme& s, std::unique_ptr<tie::node> conjunct, std::vector<std::string> names) {
  tie::andNode conjunction;
  conjunction.addChild(std::move(conjunct));
  tie::scheme copy(s);
  copy.setPredicate(tie::predItem(conjunction, std::move(names)));
  return copy;
}

TEST(SchemeRenamingTest, PrefixQualifiesEveryRelationNameAndLeavesTheSourceAlone) {
  const tie::scheme source = streets();
  const std::string before = schemeSummary(source);
  tie::scheme prefixed = prefixRelations(source, "map1");
  EXPECT_EQ(schemeSummary(prefixed),
            "relations map1/STREETS map1/CITIES | outputs (NAME,map1/STREETS) (CITY_NAME,map1/CITIES) | [NAME_par] "
            "((map1/CITIES.ID == map1/STREETS.CITY_ID) and (map1/STREETS.NAME word NAME_par))");
  EXPECT_EQ(prefixed.type, tie::kQueryRead);
  EXPECT_EQ(prefixed.kind, tie::kJoinMajorDetail);
  EXPECT_TRUE(prefixed.valid());
  EXPECT_EQ(prefixed.pred.predicate()->children()[1]->typeCode(), 67);
  EXPECT_EQ(schemeSummary(source), before);

  // Only the relation with the old name changes; CITIES keeps its name in the relations, the
  // outputs and the join.
  EXPECT_EQ(schemeSummary(renameRelation(source, "STREETS", "ROADS")),
            "relations ROADS CITIES | outputs (NAME,ROADS) (CITY_NAME,CITIES) | [NAME_par] "
            "((CITIES.ID == ROADS.CITY_ID) and (ROADS.NAME word NAME_par))");
  EXPECT_EQ(schemeSummary(source), before);
}

TEST(SchemeRenamingTest, NameRules) {
  tie::scheme aliased = streets();
  // Both aliases differ from their source attributes, TITLE against NAME and empty against
  // CITY_NAME. After a copy the first reads NAME/S, its relation S being kept, and the second is
  // back in the plain form with only its kind 5 showing.
  aliased.projections[0].alias = attrName("S", "TITLE");
  aliased.projections[1].alias = attrName();
  aliased.projections[1].kind = 5;
  aliased.valueItems = {output("CITIES", "ID")};

  // The condition refers to STREETS by its alias S. References in the predicate are matched by
  // relation name, so S.NAME stays while CITIES.NAME becomes map1/CITIES.NAME.
  tie::scheme byAlias = withPredicate(streets({tie::relItem("STREETS", "S"), tie::relItem("CITIES")}),
                                      equal(attrName("S", "NAME"), attrName("CITIES", "NAME")), {});
  byAlias.projections = {output("S", "NAME")};

  // Column and parameter share the attribute name ID and differ only in the relation, which the
  // parameter lacks.
  const tie::scheme parameterLikeAttribute =
      withPredicate(streets(), equal(attrName("STREETS", "ID"), attrName("ID")), {"ID"});

  struct Case {
    const char* what;
    tie::scheme result;
    std::string expected;
  };
  const Case cases[] = {
      {"alias attributes become the source attributes, alias relations and kinds stay",
       prefixRelations(aliased, "map1"),
       "relations map1/STREETS map1/CITIES | outputs (NAME,map1/STREETS)=NAME/S (CITY_NAME,map1/CITIES)#5 | "
       "[NAME_par] ((map1/CITIES.ID == map1/STREETS.CITY_ID) and (map1/STREETS.NAME word NAME_par))"},
      {"a reference by alias is not prefixed, projection sources are", prefixRelations(byAlias, "map1"),
       "relations map1/STREETS:S map1/CITIES | outputs (NAME,map1/S) | [] ((S.NAME == map1/CITIES.NAME))"},
      {"a parameter named like a rewritten attribute follows it", prefixRelations(parameterLikeAttribute, "m"),
       "relations m/STREETS m/CITIES | outputs (NAME,m/STREETS) (CITY_NAME,m/CITIES) | [ID] "
       "((m/STREETS.ID == m/STREETS.ID))"},
      {"an unknown old name changes the alias attributes only", renameRelation(aliased, "NOPE", "X"),
       "relations STREETS CITIES | outputs (NAME,STREETS)=NAME/S (CITY_NAME,CITIES)#5 | [NAME_par] "
       "((CITIES.ID == STREETS.CITY_ID) and (STREETS.NAME word NAME_par))"},
      {"renaming by alias changes the relation item but not the reference", renameRelation(byAlias, "STREETS", "R"),
       "relations R:S CITIES | outputs (NAME,S) | [] ((S.NAME == CITIES.NAME))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(schemeSummary(c.result), c.expected);
  }
  // Value items are not rewritten and do not appear in the summary, so they need a check of their
  // own.
  EXPECT_EQ(prefixRelations(aliased, "p").valueItems[0].source, attrName("CITIES", "ID"));
}

TEST(SchemeRenamingTest, APredicateThatIsNoConjunctionIsRefused) {
  tie::scheme single = streets();
  // The root is a bare comparison. The temporary tree lives until the end of this statement, long
  // enough for predItem to copy it.
  single.setPredicate(tie::predItem(*equal(attrName("CITIES", "ID"), attrName("STREETS", "CITY_ID")), {}));
  const std::string refusal = "andNode::copy -- the source is not of the '_and' type";
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { prefixRelations(single, "map1"); }), refusal);
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { renameRelation(single, "STREETS", "X"); }), refusal);
}

}  // namespace
