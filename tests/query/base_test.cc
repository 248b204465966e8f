/*
 * Tests the database object tie::base against mock storage drivers, and the bind step that
 * prepares condition trees for it. The base holds one driver per kind name, asks its drivers in
 * turn for a relation, and maps index names to relations. Registering a driver calls its setup;
 * unregistering it or destroying the base calls closeAll. The drivers belong to the caller and
 * must outlive their registration. The last two tests need no driver: they check that bind
 * replaces parameters and constant comparisons, and reports whether it changed anything.
 */
#include "query_core/base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/rewrite.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "storage_fakes.h"
#include "support/error_text.h"
#include "tree_builders.h"

namespace {

using querytest::errorOf;

using querytest::FakeDriver;
using querytest::FakeRelation;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// The relations take the address of their driver, so the drivers are declared first. Each test
// body creates its own base, which is destroyed before these members, so the closeAll calls from
// its destructor still reach live drivers.
class BaseTest : public ::testing::Test {
 protected:
  NiceMock<FakeDriver> mem1_{"mem1"};
  NiceMock<FakeDriver> ttr_{"ttr"};
  FakeRelation memR_{&mem1_, "R", {}};
  FakeRelation ttrR_{&ttr_, "R", {}};
  FakeRelation ttrS_{&ttr_, "S", {}};
};

TEST_F(BaseTest, RegistersDriversAndFindsRelationsInKindOrder) {
  tie::base db;
  EXPECT_CALL(ttr_, setup(::testing::Ref(db)));
  EXPECT_CALL(mem1_, setup(::testing::Ref(db)));
  // ttr is registered first on purpose: the lookups below must still prefer mem1, which shows that
  // registration order does not matter.
  db.registerDriver(ttr_);
  db.registerDriver(mem1_);
  EXPECT_EQ(ttr_.base(), &db);
  EXPECT_EQ(db.driverByName("mem1"), &mem1_);
  EXPECT_EQ(db.driverByName("x"), nullptr);

  ON_CALL(mem1_, getRelation("R")).WillByDefault(Return(&memR_));
  ON_CALL(ttr_, getRelation("R")).WillByDefault(Return(&ttrR_));
  ON_CALL(ttr_, getRelation("S")).WillByDefault(Return(&ttrS_));
  // Both drivers know "R" and mem1 wins. "S" is unknown to mem1, whose mock returns null by
  // default, so the search moves on to ttr; "T" is found in neither.
  EXPECT_EQ(db.findInRelations("R"), &memR_);
  EXPECT_EQ(db.findInRelations("S"), &ttrS_);
  EXPECT_EQ(db.findInRelations("T"), nullptr);

  // A second driver of the same kind replaces the first, which is not closed.
  NiceMock<FakeDriver> otherMem1("mem1");
  FakeRelation otherR(&otherMem1, "R", {});
  ON_CALL(otherMem1, getRelation("R")).WillByDefault(Return(&otherR));
  // This expectation stays active until the mock is verified below, so it covers both the
  // replacement and the later unregistering of mem1_.
  EXPECT_CALL(mem1_, closeAll()).Times(0);
  db.registerDriver(otherMem1);
  EXPECT_EQ(db.findInRelations("R"), &otherR);

  // Unregistering the replaced driver closes nothing and keeps the entry.
  db.unregisterDriver(mem1_);
  EXPECT_EQ(db.driverByName("mem1"), &otherMem1);
  ::testing::Mock::VerifyAndClearExpectations(&mem1_);
  db.unregisterDriver(otherMem1);  // leaves the base without "mem1" before the drivers go
}

TEST_F(BaseTest, CreatesRelationsThroughTheDriver) {
  tie::base db;
  db.registerDriver(mem1_);
  std::vector<tie::attrInfo> duplicates = {tie::attrInfo("a", 1), tie::attrInfo("A", 1), tie::attrInfo("b", 1),
                                           tie::attrInfo("A", 5)};
  // Both kinds of failure must be detected before the driver is asked to create anything.
  EXPECT_CALL(mem1_, createRelation(_, _, _)).Times(0);
  EXPECT_EQ(errorOf([&] { db.createRelation("x", "R", {}, u""); }), "base::createRelation cannot find driver name='x'");
  // The list has a duplicate too, but the unknown driver is reported first.
  EXPECT_EQ(errorOf([&] { db.createRelation("x", "R", duplicates, u""); }),
            "base::createRelation cannot find driver name='x'");
  // Names are compared with case: "a" and "A" are different, and the clash is between the second
  // and fourth entries, even though their types differ.
  EXPECT_EQ(errorOf([&] { db.createRelation("mem1", "R", duplicates, u""); }),
            "base::createRelation attribute 'A' detected twice in relation 'R'");
  ::testing::Mock::VerifyAndClearExpectations(&mem1_);

  std::vector<tie::attrInfo> attributes = {tie::attrInfo("a", 1), tie::attrInfo("A", 1)};
  std::u16string userName = u"Towns";
  // The driver receives the user name through a pointer, and the relation it returns is passed on
  // unchanged.
  EXPECT_CALL(mem1_, createRelation("R", _, ::testing::Pointee(userName))).WillOnce(Return(&memR_));
  EXPECT_EQ(db.createRelation("mem1", "R", attributes, userName), &memR_);
}

TEST_F(BaseTest, IndexRegisterAndUnregistering) {
  tie::base db;
  db.registerDriver(mem1_);
  db.registerDriver(ttr_);
  db.createIndex(ttrR_, "i");
  db.createIndex(ttrS_, "j");
  db.createIndex(memR_, "k");
  // Index names are unique across the whole base: "i" belongs to a ttr relation, yet it is refused
  // for a mem1 one, and the existing entry stays as it was.
  EXPECT_EQ(errorOf([&] { db.createIndex(memR_, "i"); }), "base::createIndex index name='i' already exists");
  EXPECT_EQ(db.indexes.at("i"), &ttrR_);

  EXPECT_CALL(ttr_, closeAll());
  // Removing a driver also drops the indexes on its relations: "i" and "j" go, and "k" on the mem1
  // relation stays.
  db.unregisterDriver(ttr_);
  EXPECT_EQ(db.driverByName("ttr"), nullptr);
  EXPECT_EQ(db.indexes.size(), 1u);
  EXPECT_EQ(db.indexes.at("k"), &memR_);
}

TEST_F(BaseTest, DestructionClosesEveryDriverInKindOrder) {
  {
    // The inner block ends the base's life while the mocks still exist. ttr is registered first
    // but must be closed second.
    tie::base db;
    db.registerDriver(ttr_);
    db.registerDriver(mem1_);
    ::testing::InSequence order;
    EXPECT_CALL(mem1_, closeAll());
    EXPECT_CALL(ttr_, closeAll());
  }
  // The drivers are still alive here; the base deleted none of them.
  ::testing::Mock::VerifyAndClearExpectations(&mem1_);
  EXPECT_EQ(mem1_.kindName(), "mem1");
}

TEST_F(BaseTest, OwnsTheBuiltinRules) {
  tie::base db;
  ASSERT_NE(db.rules, nullptr);
  EXPECT_EQ(db.rules->size(), 9u);
  // The collation key is upper case and spells the umlaut as two letters, so "ö" becomes "OE".
  EXPECT_EQ(db.collate.wideToKey(u"Köln"), "KOELN");
}

TEST(NodeBind, ConstantChildrenFoldToTruthNodes) {
  tie::base db;
  tie::argNode parameter("p");
  parameter.setValue(tie::atom(5, tie::_int));
  // With p set to 5 the first comparison is 5 against 5 and contains no attribute, so bind can
  // decide it and put a true node in its place. (B == 1) depends on a relation and stays.
  tie::andNode conjunction(tie::cmpNode(13, parameter, tie::constNode(tie::atom(5, tie::_int))),
                           static_cast<const tie::predicate&>(*querytest::parseTree("B")));
  EXPECT_TRUE(conjunction.bind(db));
  EXPECT_EQ(querytest::textOf(conjunction), "(true and (B == 1))");
  // Nothing is left to replace, so the second call reports no change.
  EXPECT_FALSE(conjunction.bind(db));

  tie::notNode negation;
  // addChild takes ownership, so the negation gets a deep copy and the conjunction keeps its own
  // child.
  negation.addChild(tie::deepCopyNode(*conjunction.children()[0]));
  EXPECT_FALSE(negation.bind(db));  // a truth node stays as it is
  tie::notNode falseChild;
  falseChild.addChild(std::make_unique<tie::cmpNode>(14, parameter, tie::constNode(tie::atom(5, tie::_int))));
  EXPECT_TRUE(falseChild.bind(db));
  // Only the comparison folds; the negation around it is not reduced to a true node.
  EXPECT_EQ(querytest::textOf(falseChild), "not( false )");
}

TEST(NodeBind, ParameterBecomesConstantOnce) {
  tie::base db;
  tie::argNode parameter("p");
  parameter.setValue(tie::atom(5, tie::_int));
  tie::cmpNode comparison(13, parameter, tie::argNode("R", "A"));
  EXPECT_TRUE(comparison.bind(db));
  // The parameter has been replaced by a node of type 58 holding its value, while the attribute
  // R.A on the right is still an argument node, type 59. With one side open the comparison itself
  // cannot fold.
  ASSERT_EQ(comparison.left()->typeCode(), 58);
  EXPECT_TRUE(comparison.left()->eval().equals(tie::atom(5, tie::_int)));
  EXPECT_EQ(comparison.right()->typeCode(), 59);
  EXPECT_FALSE(comparison.bind(db));
}

}  // namespace
