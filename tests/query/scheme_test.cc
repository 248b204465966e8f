/*
 * Covers the scheme type itself: when valid() accepts a scheme, how projections compare, that
 * copies share no tree, and how a predicate finds the names and types of its parameters. Most
 * tests start from readOfAlias(), a valid read when it projects A, and change one thing to see
 * validity flip. The parameter type tests add a fake driver and relation registered in a
 * tie::base.
 */
#include "query/engine/scheme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "storage_fakes.h"

namespace {

using tie::predItem;
using tie::projItem;
using tie::relItem;
using tie::scheme;

tie::cmpNode equal(const tie::valueNode& left, const tie::valueNode& right) { return tie::cmpNode(13, left, right); }

// Relation and attribute together name a column; param() below passes a single name, which makes a
// parameter.
tie::argNode arg(const std::string& relation, const std::string& attribute) {
  return tie::argNode(relation, attribute);
}

tie::argNode param(const std::string& name) { return tie::argNode(name); }

projItem item(const std::string& relation, const std::string& attribute) {
  return projItem(attrName(relation, attribute));
}

// A read of R alias A projecting the given relation's x.
scheme readOfAlias(const std::string& projected, const predItem& pred) {
  // The relation is R with alias A, so the projected name decides validity: x of A resolves, x of
  // R does not, as the alias hides the name.
  return scheme({relItem("R", "A")}, {item(projected, "x")}, pred, tie::kJoinCross);
}

TEST(SchemeTest, QueryNameIsTheAliasWhenSet) {
  EXPECT_FALSE(readOfAlias("R", predItem()).valid());
  EXPECT_TRUE(readOfAlias("A", predItem()).valid());
  std::vector<relItem> items = {relItem("R"), relItem("S", "B")};
  // The search compares query names. X with alias B finds S with alias B although the names
  // differ, and a plain S finds nothing, because that item answers only to B.
  EXPECT_EQ(tie::findRelItemByName(items.begin(), items.end(), relItem("X", "B")), items.begin() + 1);
  EXPECT_EQ(tie::findRelItemByName(items.begin(), items.end(), relItem("S")), items.end());
}

TEST(SchemeTest, ParameterNamesMustMatchTheTreeAsSets) {
  tie::cmpNode tree = equal(arg("A", "x"), param("p"));
  struct Case {
    std::vector<std::string> names;
    bool valid;
  } cases[] = {{{"p"}, true}, {{"p", "p"}, true}, {{"p", "q"}, false}, {{}, false}};
  // The tree holds just p. Listing p twice is accepted, but an extra q or a missing p is not.
  for (const Case& c : cases) {
    EXPECT_EQ(readOfAlias("A", predItem(tree, c.names)).valid(), c.valid) << c.names.size();
  }
}

TEST(SchemeTest, UnionPseudoRelationsNeedNoRelationItem) {
  for (const char* pseudo : {"#union", "#uvcs"}) {
    tie::cmpNode tree = equal(arg(pseudo, "member"), tie::constNode(tie::atom(1, tie::_int32)));
    EXPECT_TRUE(readOfAlias("A", predItem(tree)).valid()) << pseudo;
  }
  // The counterpart of the loop above: an ordinary relation name with no relation item makes the
  // scheme invalid.
  tie::cmpNode unknown = equal(arg("Z", "x"), tie::constNode(tie::atom(1, tie::_int32)));
  EXPECT_FALSE(readOfAlias("A", predItem(unknown)).valid());
}

TEST(SchemeTest, ValidityByQueryTypeAndJoinKind) {
  // This constructor derives the relations from the value items; two items of R give a single
  // relation R.
  scheme insert(tie::kQueryInsert, {item("R", "x"), item("R", "y")}, predItem());
  ASSERT_EQ(insert.relations.size(), 1u);
  EXPECT_EQ(insert.relations[0].name, "R");
  EXPECT_EQ(insert.kind, tie::kJoinCross);
  EXPECT_TRUE(insert.valid());

  scheme withProjection = insert;
  withProjection.setProjections({item("R", "x")});
  EXPECT_FALSE(withProjection.valid());

  scheme noValues(tie::kQueryInsert, {}, predItem());
  EXPECT_TRUE(noValues.relations.empty());
  EXPECT_FALSE(noValues.valid());

  // Listing both relations is not enough, since the value items of an update have to belong to one
  // relation. With x and y both of R it becomes valid, even though S is still listed.
  scheme update(tie::kQueryUpdate, {item("R", "x"), item("S", "y")}, predItem());
  update.setRelations({relItem("R"), relItem("S")});
  EXPECT_FALSE(update.valid());
  update.setValueItems({item("R", "x"), item("R", "y")});
  EXPECT_TRUE(update.valid());

  scheme remove = readOfAlias("A", predItem());
  remove.type = tie::kQueryDelete;
  EXPECT_TRUE(remove.valid());
  // A delete takes no value items, so adding one is enough to make it invalid.
  remove.setValueItems({item("A", "x")});
  EXPECT_FALSE(remove.valid());

  scheme joinKind3 = readOfAlias("A", predItem());
  joinKind3.kind = 3;
  EXPECT_FALSE(joinKind3.valid());
  for (int kind : {tie::kJoinUnion, tie::kJoinMajorDetail}) {
    joinKind3.kind = kind;
    EXPECT_TRUE(joinKind3.valid());
  }

  EXPECT_FALSE(scheme().valid());
  scheme otherType = readOfAlias("A", predItem());
  otherType.type = 7;
  EXPECT_FALSE(otherType.valid());
}

TEST(SchemeTest, ProjectionEqualityUsesTheEffectiveRelation) {
  // The source relation is R but the alias relation S takes precedence, so the item equals x of S
  // and not x of R. The alias attribute is ignored in the comparison, while the kind counts.
  projItem aliased(attrName("R", "x"), "S");
  EXPECT_TRUE(aliased.equals(item("S", "x")));
  EXPECT_FALSE(aliased.equals(item("R", "x")));
  projItem renamed = item("S", "x");
  renamed.alias.attribute = "shown";
  EXPECT_TRUE(renamed.equals(item("S", "x")));
  renamed.kind = 5;
  EXPECT_FALSE(renamed.equals(item("S", "x")));

  std::vector<projItem> list =
      projItem::listFromAttributes("R", {tie::attrInfo("a", tie::_int32), tie::attrInfo("b", tie::_wstring)}, "Q");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].source, attrName("R", "b"));
  // The third argument becomes the alias relation of each item, and the alias attribute stays
  // empty.
  EXPECT_EQ(list[1].alias, attrName("Q", ""));
  EXPECT_EQ(list[1].kind, 0);
}

TEST(SchemeTest, CopiesAreDeep) {
  tie::andNode tree(equal(arg("A", "x"), param("p")));
  scheme original = readOfAlias("A", predItem(tree));
  scheme copy = original;
  EXPECT_NE(copy.pred.predicate(), original.pred.predicate());
  // Order matters: the copy exists before the value is assigned and the original replaced, so a
  // shared tree would show the 3 or be gone.
  original.pred.predicate()->assignArgument(attrName("p"), tie::atom(3, tie::_int32));
  original = scheme();
  // The copy's tree survives its source and took no value from it.
  EXPECT_EQ(copy.pred.predicate()->text(), tree.text());
  EXPECT_TRUE(copy.valid());
}

TEST(SchemeTest, PredicateFromATreeListsParametersInOrder) {
  tie::andNode tree;
  tree.addChild(std::make_unique<tie::cmpNode>(13, arg("R", "x"), param("b")));
  tree.addChild(std::make_unique<tie::cmpNode>(13, param("a"), arg("R", "y")));
  tree.addChild(std::make_unique<tie::cmpNode>(13, param("b"), tie::constNode(tie::atom(1, tie::_int32))));
  predItem pred(tree);
  // The tree mentions b, a, b from left to right; the list is sorted and names each parameter
  // once.
  EXPECT_EQ(pred.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pred.namesMatch());
  EXPECT_EQ(predItem().predicate()->typeCode(), 10);
}

// Registers a driver that knows one relation, R with x and NAME, and asks for the type of
// parameter p compared with various partners. The member order counts: r_ keeps the address of
// mem1_, and db_, which is given the driver by reference, is destroyed first.
class ParameterTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // For other names the mock falls back to the default for a pointer, null, which is how U comes
    // to be an unknown relation.
    ON_CALL(mem1_, getRelation("R")).WillByDefault(::testing::Return(&r_));
    db_.registerDriver(mem1_);
  }

  int typeOf(const tie::valueNode& partner) const {
    tie::cmpNode tree(13, param("p"), partner);
    return predItem(tree).parameterType("p", db_);
  }

  ::testing::NiceMock<querytest::FakeDriver> mem1_{"mem1"};
  querytest::FakeRelation r_{&mem1_, "R", {tie::attrInfo("x", tie::_int32), tie::attrInfo("NAME", tie::_wstring)}};
  tie::base db_;
};

TEST_F(ParameterTypeTest, AnswersTheTypeOfTheComparedAttribute) {
  EXPECT_EQ(typeOf(arg("R", "x")), tie::_int32);
  EXPECT_EQ(typeOf(arg("R", "NAME")), tie::_wstring);
  // The answer is 0 whenever no attribute can be found: a partner without relation, an unknown
  // relation, or a known relation without that attribute.
  EXPECT_EQ(typeOf(tie::argNode("x")), 0);
  EXPECT_EQ(typeOf(arg("U", "x")), 0);
  EXPECT_EQ(typeOf(arg("R", "missing")), 0);
}

}  // namespace
