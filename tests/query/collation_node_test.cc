/*
 * Checks the nodes that match a row value against a folded pattern at its beginning, inside it or
 * at a word start. A node here takes its pattern from a constant or a parameter, and bind must run
 * before eval, since it supplies the collation or the table pair and folds a pattern that is
 * already known. Most tests then put one value at a time into the left operand and evaluate. The
 * fixture's driver hands out a fake relation whose attribute codec decides the table pair of the
 * narrow nodes.
 */
#include "query_core/node_collation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_core/base.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage_fakes.h"
#include "tree_builders.h"

namespace {

using querytest::FakeDriver;
using querytest::FakeRelation;
using querytest::textOf;
using ::testing::NiceMock;
using ::testing::Return;

tie::atom narrowAtom(const std::string& s) {
  tie::atom a;
  a.setString(s);
  return a;
}

// A base whose "mem1" driver knows relation R: NAME wide, N narrow with a codec.
class CollationNodeTest : public ::testing::Test {
 protected:
  // Replaces the relation, which destroys the previous one. The driver's answer captures a raw
  // pointer, so it has to be set again after each replacement.
  void useCodec(const std::string& codec) {
    tie::attrInfo name("NAME", tie::_wstring), narrow("N", tie::_string);
    narrow.codec = codec;
    relation_ = std::make_unique<FakeRelation>(&driver_, "R", tie_engine::AttrInfoList{name, narrow});
    ON_CALL(driver_, getRelation("R")).WillByDefault(Return(relation_.get()));
  }
  void SetUp() override {
    useCodec("");
    db_.registerDriver(driver_);
  }
  void TearDown() override { db_.unregisterDriver(driver_); }

  // Evaluates `n` against one row value of its left operand.
  bool row(tie::CollationNode& n, const tie::atom& value) {
    // The cast is unchecked: the left operand must be an argNode. A node with a constant on the
    // left is evaluated directly instead.
    static_cast<tie::argNode*>(n.left())->setValue(value);
    return n.eval();
  }

  // Members are destroyed in reverse order, so the base goes first and the relation goes before
  // the driver it points to.
  NiceMock<FakeDriver> driver_{"mem1"};
  std::unique_ptr<FakeRelation> relation_;
  tie::base db_;
};

// "St-Tropez" matches because the hyphen folds to a space and ST starts the first word; "Coast"
// and "Östra" hold ST inside a word, and "S" is shorter than the pattern.
TEST_F(CollationNodeTest, WideMatchesFoldBothSides) {
  tie::WordsBeginWstringNode word(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"st")));
  word.bind(db_);
  EXPECT_EQ(word.pattern(), "ST");
  const std::vector<std::pair<std::u16string, bool>> rows = {
      {u"Main Street", true}, {u"St-Tropez", true}, {u"Coast", false}, {u"Östra", false}, {u"ST", true},
      {u"S", false}};
  for (const auto& [text, expected] : rows) EXPECT_EQ(row(word, tie::atom(text)), expected);

  // An empty pattern is found in any text, even in an empty one.
  tie::MiddleLikeWstringNode middle(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"")));
  middle.bind(db_);
  EXPECT_TRUE(row(middle, tie::atom(u"")));
  tie::MiddleLikeWstringNode inside(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"oas")));
  inside.bind(db_);
  EXPECT_TRUE(row(inside, tie::atom(u"Coast")));

  tie::BeginLikeWstringNode begins;
  begins.addChild(std::make_unique<tie::argNode>("R", "NAME"));
  begins.addChild(std::make_unique<tie::constNode>(tie::atom(u"ceske")));
  begins.bind(db_);
  EXPECT_TRUE(row(begins, tie::atom(u"České Budějovice")));
  // "Čes" folds to three letters and cannot begin with the five of CESKE.
  EXPECT_FALSE(row(begins, tie::atom(u"Čes")));
  // The null flag is not consulted: the node folds the string the value holds
  // (a null value assigned over it keeps the string).
  EXPECT_TRUE(row(begins, tie::atom(u"Ceske")));
  // The result rests on the row before it: "Ceske" is still the string held when the null arrives,
  // so these two checks must stay in this order.
  tie::atom nullRow;
  nullRow.setNull(tie::_wstring);
  EXPECT_TRUE(row(begins, nullRow));

  // A code beyond the table is a word separator in the row and ends the pattern.
  tie::WordsBeginWstringNode beyond(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"ab\u0531cd")));
  beyond.bind(db_);
  EXPECT_EQ(beyond.pattern(), "AB");
  EXPECT_TRUE(row(beyond, tie::atom(u"x\u0531ab")));
}

TEST_F(CollationNodeTest, NarrowMatchesChooseTheirTablePairInBind) {
  struct Case {
    std::string codec;
    int begins;
    int middle;
  };
  // The two node kinds do not accept the same codec spellings: CP1250 gives pair 0 for begins but
  // 2 for middle, and lower-case iso-8859-2 gives 0 and 1. A name neither knows falls back to 0.
  const std::vector<Case> cases = {{"CP1250", 0, 2}, {"ISO-8859-2", 1, 1}, {"latin9", 0, 0}, {"iso-8859-2", 0, 1}};
  for (const Case& c : cases) {
    // The codec must be in place before bind, which reads it and fixes the pair for the node.
    useCodec(c.codec);
    tie::BeginLikeStringNode begins(tie::argNode("R", "N"), tie::constNode(tie::atom(u"s")));
    tie::MiddleLikeStringNode middle(tie::argNode("R", "N"), tie::constNode(tie::atom(u"s")));
    begins.bind(db_);
    middle.bind(db_);
    EXPECT_EQ(begins.charset(), c.begins) << c.codec;
    EXPECT_EQ(middle.charset(), c.middle) << c.codec;
  }
  // Byte 0x8A is Š in Windows-1250 (pair 2) and a control code in pair 0.
  useCodec("CP1250");
  tie::MiddleLikeStringNode middle(tie::argNode("R", "N"), tie::constNode(tie::atom(u"so")));
  tie::BeginLikeStringNode begins(tie::argNode("R", "N"), tie::constNode(tie::atom(u"so")));
  middle.bind(db_);
  begins.bind(db_);
  // With pair 2 the bytes 8A 6F fold to SO, the pattern; begins stays on pair 0 for the same codec
  // and finds no S there.
  EXPECT_TRUE(row(middle, narrowAtom("\x8Ao")));
  EXPECT_FALSE(row(begins, narrowAtom("\x8Ao")));

  // No attribute, or one the base does not know: pair 0.
  tie::MiddleLikeStringNode unknown(tie::argNode("S", "N"), tie::constNode(tie::atom(u"x")));
  unknown.bind(db_);
  EXPECT_EQ(unknown.charset(), 0);
  // A constant on the left names no attribute, so there is no codec to look up.
  tie::MiddleLikeStringNode constant(tie::constNode(narrowAtom("x")), tie::constNode(tie::atom(u"x")));
  constant.bind(db_);
  EXPECT_EQ(constant.charset(), 0);
  EXPECT_TRUE(constant.eval());
}

TEST_F(CollationNodeTest, PatternArrivesWithTheParameter) {
  // An argNode with one name stands for a parameter; it prints without a relation and has no value
  // until assignArgument supplies one.
  tie::WordsBeginWstringNode word(tie::argNode("R", "NAME"), tie::argNode("NAME_par"));
  EXPECT_EQ(textOf(word), "(R.NAME word NAME_par)");
  word.bind(db_);
  EXPECT_EQ(word.pattern(), "");
  EXPECT_TRUE(row(word, tie::atom(u"Nová Ves")));
  // The node is bound already, so the assignment folds the new value at once: ves becomes VES.
  EXPECT_TRUE(word.assignArgument(attrName("NAME_par"), tie::atom(u"ves")));
  EXPECT_EQ(word.pattern(), "VES");
  EXPECT_TRUE(row(word, tie::atom(u"Nová Ves")));
  EXPECT_FALSE(row(word, tie::atom(u"Nová")));

  // A narrow parameter gives the empty pattern, which matches all.
  EXPECT_TRUE(word.assignArgument(attrName("NAME_par"), narrowAtom("zzz")));
  EXPECT_EQ(word.pattern(), "");

  // Without a collation the pattern waits for the next bind.
  tie::WordsBeginWstringNode unbound(tie::argNode("R", "NAME"), tie::argNode("NAME_par"));
  // The assignment reports success although the pattern stays empty: the value is kept in the
  // operand, and bind folds it later.
  EXPECT_TRUE(unbound.assignArgument(attrName("NAME_par"), tie::atom(u"ves")));
  EXPECT_EQ(unbound.pattern(), "");
  unbound.bind(db_);
  EXPECT_EQ(unbound.pattern(), "VES");
}

TEST_F(CollationNodeTest, KindsFactoryCopiesAndUnboundNodes) {
  // The order is part of the test: position i must hold the node with type code 63 + i, and the
  // operators below follow the same order. Codes 63 and 65 are the narrow nodes, which read N; the
  // others read NAME.
  std::vector<std::unique_ptr<tie::CollationNode>> nodes;
  nodes.push_back(std::make_unique<tie::BeginLikeStringNode>(tie::argNode("R", "N"), tie::constNode(tie::atom(u"a"))));
  nodes.push_back(std::make_unique<tie::BeginLikeWstringNode>(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"a"))));
  nodes.push_back(std::make_unique<tie::MiddleLikeStringNode>(tie::argNode("R", "N"), tie::constNode(tie::atom(u"a"))));
  nodes.push_back(std::make_unique<tie::MiddleLikeWstringNode>(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"a"))));
  nodes.push_back(std::make_unique<tie::WordsBeginWstringNode>(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"a"))));
  const char* operators[] = {"beginlike", "like", "middlelike", "like", "word"};
  for (size_t i = 0; i < nodes.size(); ++i) {
    tie::CollationNode& n = *nodes[i];
    int code = 63 + static_cast<int>(i);
    EXPECT_EQ(n.typeCode(), code);
    for (int kind : {0, 1, 2, 12, code}) EXPECT_TRUE(n.isKindOf(kind)) << code << " " << kind;
    EXPECT_FALSE(n.isKindOf(62));
    EXPECT_EQ(textOf(n), std::string("(R.") + (code == 63 || code == 65 ? "N " : "NAME ") + operators[i] + " 'a')");
    EXPECT_THROW(n.eval(), tie::tieError) << code;  // never bound

    // Bind comes before the copies because it computes the pattern and the charset they are
    // expected to carry.
    n.bind(db_);
    std::unique_ptr<tie::node> clone = tie::cloneNodeByType(n);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->typeCode(), code);
    std::unique_ptr<tie::node> copy = tie::deepCopyNode(n);
    auto& copied = static_cast<tie::CollationNode&>(*copy);
    EXPECT_EQ(copied.pattern(), "A");
    // The copy has its own left operand, which needs a value of the width its node compares.
    static_cast<tie::argNode*>(copied.left())->setValue(code == 63 || code == 65 ? narrowAtom("ab") : tie::atom(u"ab"));
    if (code == 63 || code == 65) {
      // The charset comes along with clones and copies.
      EXPECT_EQ(static_cast<tie::CollationStringNode&>(*clone).charset(), 0);
      EXPECT_TRUE(copied.eval());
    } else {
      // The pattern survives the copy, but a wide node also needs the collation to fold its row
      // value, so a copy must be bound again before eval.
      EXPECT_THROW(copied.eval(), tie::tieError);  // copies lose the collation
    }
  }
  // The base class has no operator of its own: the factory gives null for it and eval throws.
  EXPECT_EQ(tie::cloneNodeByType(tie::CollationNode()), nullptr);
  EXPECT_THROW(tie::CollationNode().eval(), tie::tieError);
  EXPECT_EQ(textOf(tie::CollationNode()), "(cmpColl)");
}

}  // namespace
