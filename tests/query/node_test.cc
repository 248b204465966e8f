/*
 * Checks the node trees that predicates are made of, by themselves and without a relation behind
 * them. Operand nodes carry an attribute reference or a value, comparison nodes hold their own
 * copies of two operands, and and, or and not nodes combine them. The tests take such trees
 * through printing, cloning and deep copying, matching against patterns whose labels bind nodes,
 * substitution, and evaluation. An argument needs a value, set directly or offered through
 * assignArgument, before it can be evaluated. Numeric type codes decide which class a clone gets
 * and which patterns a node matches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "query_core/node.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "support/error_text.h"

namespace {

using querytest::errorOf;
using querytest::kEqualInt;

using tie::argNode;
using tie::atom;
using tie::cmpNode;
using tie::compareNode;
using tie::constNode;
using tie::node;

constexpr int kMiddleLikeString = 45;

std::string text(const node& n) { return platform::utf16ToUtf8(n.text()); }

// Makes a narrow string value, in contrast to atom(u"..."), which makes a wide one; the operand
// cases further down depend on the difference.
atom stringAtom(const std::string& s) {
  atom a;
  a.setString(s);
  return a;
}

// A node of a code that no class has.
class codeNode : public node {
 public:
  explicit codeNode(int code) : code_(code) {}
  int typeCode() const override { return code_; }

 private:
  int code_;
};

TEST(NodeText, Forms) {
  argNode ra("R", "A");
  constNode five(atom(5, tie::_int));
  // A comparison with one operand is a legal state while a tree is being built, and its text
  // simply leaves out the missing side.
  compareNode onlyLeft;
  onlyLeft.addChild(std::make_unique<argNode>("R", "A"));

  struct Case {
    std::string got;
    const char* expected;
  };
  // The texts are taken while the table is being built, so the temporary nodes need not outlive
  // their own entry. An argument with a relation but no attribute name prints as [arg], not as R.
  const std::vector<Case> cases = {
      {text(cmpNode(kEqualInt, ra, five)), "(R.A == 5)"},
      {text(compareNode()), "(cmp)"},
      {text(onlyLeft), "(R.A cmp)"},
      {text(argNode(attrName("R", ""))), "[arg]"},
      {text(argNode("A")), "A"},
      {text(constNode(stringAtom("ab"))), "'ab'"},
      {text(cmpNode(kMiddleLikeString, ra, constNode(stringAtom("x")))), "(R.A middlike 'x')"},
      {text(cmpNode(50, ra, ra)), "(R.A not_middlike R.A)"},
      {text(tie::predicate()), "predicate"},
      {text(tie_engine::wildcard()), "*"},
      {text(tie::valueNode()), "value"},
      {text(node()), "node"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(NodeFactory, ClonesByCodeAndCopiesDeeply) {
  std::vector<std::unique_ptr<node>> sources;
  sources.push_back(std::make_unique<tie_engine::wildcard>(3));
  sources.push_back(std::make_unique<tie::predicate>(3));
  sources.push_back(std::make_unique<compareNode>(argNode("R", "A"), argNode("S", "B")));
  // Each code from 13 to 50 needs its own entry, since one class serves them all and the clone
  // must carry the code over.
  for (int code = 13; code <= 50; ++code) sources.push_back(std::make_unique<cmpNode>(code, argNode("A"), argNode("B")));
  sources.push_back(std::make_unique<tie::valueNode>());
  sources.push_back(std::make_unique<constNode>(atom(1, tie::_int)));
  sources.push_back(std::make_unique<argNode>("R", "A"));
  for (const auto& source : sources) {
    // A label other than 0 is set first, so that the 0 expected below shows that cloning drops it.
    source->label = 3;
    std::unique_ptr<node> clone = tie::cloneNodeByType(*source);
    ASSERT_TRUE(clone) << source->typeCode();
    EXPECT_EQ(clone->typeCode(), source->typeCode());
    EXPECT_EQ(clone->label, 0);
    EXPECT_TRUE(clone->children().empty());
    // This also holds for the clone of the constant 1: a clone by type takes neither label,
    // children nor value, only the class and code.
    EXPECT_FALSE(clone->isConstant());
  }
  // A code without a class gives a null pointer here, which the caller has to check, while
  // deepCopyNode turns the same situation into a tieError.
  for (int code : {0, 7, 8, 9, 52, 53, 54, 55, 56, 57, 60, 61, 62, 99}) {
    EXPECT_EQ(tie::cloneNodeByType(codeNode(code)), nullptr) << code;
  }
  EXPECT_THROW(tie::deepCopyNode(codeNode(62)), tie::tieError);

  argNode withValue("R", "A");
  withValue.setValue(atom(7, tie::_int));
  cmpNode source(kEqualInt, withValue, constNode(atom(7, tie::_int)));
  source.label = 4;
  // Root and child get different labels, 4 and 5, so a copy that mixed them up would fail below.
  source.left()->label = 5;
  std::unique_ptr<node> copy = tie::deepCopyNode(source);
  EXPECT_EQ(text(*copy), text(source));
  EXPECT_EQ(copy->label, 4);
  std::vector<node*> copied = copy->children(), original = source.children();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0]->label, 5);
  // Equal text is not enough: the copy must have children of its own, so that changing one tree
  // leaves the other alone.
  for (node* c : copied) {
    EXPECT_NE(c, original[0]);
    EXPECT_NE(c, original[1]);
  }
  EXPECT_NE(copy.get(), &source);
  // The comparison holds only if the 7 set on the argument was copied along with its name; without
  // a value, eval would throw.
  EXPECT_TRUE(static_cast<cmpNode&>(*copy).eval());

  // A leaf comes back complete, with reference and value. For the comparison below, the same
  // function returns only an empty node of the same code, so its children have to be added by the
  // caller.
  std::unique_ptr<node> leaf = tie::deepCopyNodeIfNeeded(withValue);
  auto& leafArg = static_cast<argNode&>(*leaf);
  EXPECT_EQ(leafArg.reference(), withValue.reference());
  EXPECT_TRUE(leafArg.value().equals(withValue.value()));
  std::unique_ptr<node> inner = tie::deepCopyNodeIfNeeded(source);
  EXPECT_EQ(inner->typeCode(), kEqualInt);
  EXPECT_TRUE(inner->children().empty());
}

// childCount and child answer what the list of children holds, for nodes
// that keep their children in a list, in operand slots or in a single slot.
TEST(NodeChildren, CountAndPositionsAgreeWithTheList) {
  compareNode noOperand;
  compareNode leftOnly;
  leftOnly.addChild(std::make_unique<argNode>("R", "A"));
  cmpNode both(kEqualInt, argNode("R", "A"), constNode(atom(1, tie::_int)));
  tie::andNode noChild;
  // The same node given twice makes two children; the one added next brings the count to three.
  tie::andNode three(both, both);
  three.addChild(std::make_unique<tie::trueNode>());
  tie::notNode negation;
  negation.addChild(std::make_unique<tie::trueNode>());
  argNode leaf("R", "A");
  const std::pair<const char*, const node*> cases[] = {
      {"comparison without operands", &noOperand},
      {"comparison with one operand", &leftOnly},
      {"comparison", &both},
      {"empty conjunction", &noChild},
      {"conjunction of three", &three},
      {"negation", &negation},
      {"operand", &leaf},
  };
  for (const auto& [name, n] : cases) {
    const std::vector<node*> list = n->children();
    // Stops the test on a wrong count, so the loop below does not ask child for a position that
    // the node does not have.
    ASSERT_EQ(n->childCount(), list.size()) << name;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(n->child(i), list[i]) << name << " " << i;
  }
}

TEST(NodeJoinPartner, OtherSideOfTheMatchedReference) {
  cmpNode join(kEqualInt, argNode("R", "A"), argNode("S", "B"));
  EXPECT_EQ(join.joinPartner(attrName("R", "A")), attrName("S", "B"));
  // A name without a relation matches by attribute alone, so A finds R.A and the answer is S.B.
  EXPECT_EQ(join.joinPartner(attrName("", "A")), attrName("S", "B"));
  EXPECT_EQ(join.joinPartner(attrName("S", "B")), attrName("R", "A"));
  // An empty name is the answer when neither side matches. The same comes back when the other side
  // is a constant or when there are no operands, so callers test empty() rather than catch an
  // error.
  EXPECT_TRUE(join.joinPartner(attrName("R", "C")).empty());
  cmpNode withConstant(kEqualInt, argNode("R", "A"), constNode(atom(1, tie::_int)));
  EXPECT_TRUE(withConstant.joinPartner(attrName("R", "A")).empty());
  EXPECT_TRUE(compareNode().joinPartner(attrName("R", "A")).empty());
}

TEST(NodeMatch, PatternsLabelsAndKinds) {
  argNode a("R", "A");
  tie::Bindings bindings;
  // A pattern matches by kind. An argument answers to 0, 51 and its own 59, but not to 58, the
  // code of a constant, nor to 1, which belongs to predicates; KindMatrix lists the full sets.
  for (int code : {0, 51, 59}) {
    codeNode pattern(code);
    EXPECT_TRUE(a.match(pattern, bindings)) << code;
  }
  for (int code : {58, 1}) {
    codeNode pattern(code);
    EXPECT_FALSE(a.match(pattern, bindings)) << code;
  }
  EXPECT_TRUE(bindings.empty());  // unlabelled patterns bind nothing

  cmpNode comparison(kEqualInt, a, constNode(atom(1, tie::_int)));
  // With a label, the pattern binds the comparison as a whole and its missing operands do not
  // matter, even for code 12, the plain comparison.
  for (int code : {0, 1, 2, 12}) {
    codeNode pattern(code);
    pattern.label = 7;
    bindings.clear();
    EXPECT_TRUE(comparison.match(pattern, bindings)) << code;
    ASSERT_EQ(bindings.size(), 1u);
    // The binding points at the matched node itself, not at a copy, so it is valid only as long as
    // the comparison lives.
    EXPECT_EQ(bindings[0], std::make_pair(7, static_cast<node*>(&comparison)));
  }
  // Unlabelled, a comparison pattern needs two operands.
  bindings.clear();
  EXPECT_FALSE(comparison.match(tie::predicate(), bindings));
  compareNode oneOperand;
  oneOperand.addChild(std::make_unique<argNode>("X"));
  EXPECT_FALSE(comparison.match(oneOperand, bindings));

  // Operands without name or value stand for their kind: this pattern reads as an argument on the
  // left and a constant on the right.
  compareNode argConst;
  argConst.addChild(std::make_unique<argNode>());
  argConst.addChild(std::make_unique<constNode>());
  argConst.children()[0]->label = 1;
  EXPECT_TRUE(comparison.match(argConst, bindings));
  // Only the left operand carries a label, so matching both operands leaves a single binding.
  EXPECT_EQ(bindings.size(), 1u);
  cmpNode reversed(kEqualInt, constNode(atom(1, tie::_int)), a);
  // The left operand matched and bound before the right one failed; the binding stays.
  argConst.children()[0]->label = 0;
  argConst.children()[1]->label = 2;
  cmpNode constConst(kEqualInt, constNode(atom(1, tie::_int)), constNode(atom(2, tie::_int)));
  compareNode constArg;
  constArg.addChild(std::make_unique<constNode>());
  constArg.addChild(std::make_unique<argNode>());
  constArg.children()[0]->label = 3;
  bindings.clear();
  // Here the left operand is a constant where the pattern wants an argument, so the match fails
  // before anything is bound.
  EXPECT_FALSE(reversed.match(argConst, bindings));
  EXPECT_TRUE(bindings.empty());
  // The left constant fits and binds label 3, then the right constant fails against an argument. A
  // caller that tries several patterns has to clear the bindings itself after a failed match.
  EXPECT_FALSE(constConst.match(constArg, bindings));
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].first, 3);
}

// Compares isKindOf with an explicit set for each class over the codes 0 to 70, so a code that is
// wrongly accepted fails as well as one that is missing. The comparison of code 20, for example,
// answers to 0, 1, 2, 12 and 20, but not to 19 or 21.
TEST(NodeMatch, KindMatrix) {
  std::vector<std::pair<std::unique_ptr<node>, std::set<int>>> classes;
  classes.emplace_back(std::make_unique<node>(), std::set<int>{0});
  classes.emplace_back(std::make_unique<tie_engine::wildcard>(), std::set<int>{0, 1, 2});
  classes.emplace_back(std::make_unique<tie::predicate>(), std::set<int>{0, 1, 2});
  classes.emplace_back(std::make_unique<compareNode>(), std::set<int>{0, 1, 2, 12});
  for (int code = 13; code <= 50; ++code) {
    classes.emplace_back(std::make_unique<cmpNode>(code), std::set<int>{0, 1, 2, 12, code});
  }
  classes.emplace_back(std::make_unique<tie::valueNode>(), std::set<int>{0, 51});
  classes.emplace_back(std::make_unique<constNode>(), std::set<int>{0, 51, 58});
  classes.emplace_back(std::make_unique<argNode>(), std::set<int>{0, 51, 59});
  for (const auto& [n, kinds] : classes) {
    for (int code = 0; code <= 70; ++code) {
      EXPECT_EQ(n->isKindOf(code), kinds.count(code) == 1) << "class " << n->typeCode() << " code " << code;
    }
  }
}

TEST(NodeOperands, ValuesOffersAndEvaluation) {
  struct Offer {
    attrName reference;
    bool takenByA;
    bool takenByRA;
  };
  // An argument without a relation takes an offer from any relation, while R.A takes one from R or
  // from an unnamed relation. S.A therefore reaches A but not R.A.
  const std::vector<Offer> offers = {
      {attrName("R", "A"), true, true},
      {attrName("S", "A"), true, false},
      {attrName("", "A"), true, true},
      {attrName("R", "B"), false, false},
  };
  // Both arguments are made anew with value 1 for each offer, so a 2 afterwards can come only from
  // this offer.
  for (const Offer& offer : offers) {
    argNode a("A"), ra("R", "A");
    a.setValue(atom(1, tie::_int));
    ra.setValue(atom(1, tie::_int));
    EXPECT_EQ(a.assignArgument(offer.reference, atom(2, tie::_int)), offer.takenByA);
    EXPECT_EQ(ra.assignArgument(offer.reference, atom(2, tie::_int)), offer.takenByRA);
    EXPECT_EQ(a.value().lo, offer.takenByA ? 2 : 1);
    EXPECT_EQ(ra.value().lo, offer.takenByRA ? 2 : 1);
  }

  argNode ra("R", "A");
  atom nullString;
  // A null with a type is a real value: the argument counts as constant and evaluates to a null
  // string. A default atom has no type and makes the argument undefined again, so eval throws.
  nullString.setNull(tie::_string);
  ra.setValue(nullString);
  EXPECT_TRUE(ra.isConstant());
  EXPECT_TRUE(ra.eval().isNull);
  EXPECT_EQ(ra.eval().type, tie::_string);
  ra.setValue(atom());
  EXPECT_FALSE(ra.isConstant());
  EXPECT_EQ(errorOf([&] { ra.eval(); }),
            "argNode::eval cannot evaluate undefined reference 'R.A' (missing attribute from relation?)");

  // A constant without a value behaves differently from an argument: it is not constant either,
  // but eval returns a null without a type instead of throwing.
  constNode empty;
  EXPECT_FALSE(empty.isConstant());
  EXPECT_EQ(empty.eval().type, tie::_notype);
  EXPECT_TRUE(empty.eval().isNull);

  // Collected by reference; unnamed arguments are not collected as references.
  cmpNode comparison(kEqualInt, argNode("R", "A"), argNode(attrName("R", "")));
  std::set<attrName> references;
  comparison.collectArguments(references);
  EXPECT_EQ(references, (std::set<attrName>{attrName("R", "A")}));
  std::vector<argNode*> found;
  // The name without a relation finds R.A. The unnamed right operand is left out, and the pointer
  // returned is the comparison's own operand, so a change through it changes the tree.
  comparison.collectIfReferenced(attrName("", "A"), found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], comparison.left());
}

TEST(NodeCompare, Structure) {
  compareNode full;
  full.addChild(std::make_unique<argNode>("A"));
  full.addChild(std::make_unique<argNode>("B"));
  EXPECT_EQ(errorOf([&] { full.addChild(std::make_unique<argNode>("C")); }),
            "compareNode::addChild no more than 2 children");
  // Only operands are accepted as children; a predicate below a comparison is refused even though
  // there is still room.
  EXPECT_THROW(compareNode().addChild(std::make_unique<tie::predicate>()), tie::tieError);

  compareNode onlyLeft;
  onlyLeft.addChild(std::make_unique<argNode>("A"));
  cmpNode target(kEqualInt, argNode("X"), argNode("Y"));
  // copy replaces both sides: the right operand Y is dropped because the source has none, instead
  // of being left over from the old comparison.
  target.copy(onlyLeft);
  EXPECT_EQ(target.children().size(), 1u);
  EXPECT_NE(target.left(), nullptr);
  EXPECT_EQ(target.right(), nullptr);
  EXPECT_THROW(target.eval(), tie::tieError);  // an absent operand

  // One offer must reach both operands, as P and R.P each match R.P; stopping at the first taker
  // would leave the right side without a value.
  cmpNode both(kEqualInt, argNode("P"), argNode("R", "P"));
  EXPECT_TRUE(both.assignArgument(attrName("R", "P"), atom(3, tie::_int)));
  EXPECT_EQ(static_cast<argNode*>(both.left())->value().lo, 3);
  EXPECT_EQ(static_cast<argNode*>(both.right())->value().lo, 3);
  EXPECT_FALSE(both.assignArgument(attrName("R", "Q"), atom(4, tie::_int)));

  // Bindings are applied in order; a copy of X carries label 7 again, so Y
  // replaces it in turn.
  cmpNode subject(kEqualInt, argNode("L"), argNode("M"));
  subject.left()->label = 7;
  argNode x("X"), y("Y");
  x.label = 7;
  subject.substitute({{7, &x}, {7, &y}});
  EXPECT_EQ(text(subject), "(Y == M)");

  EXPECT_EQ(errorOf([] { compareNode().eval(); }), "predicate::eval cannot evaluate directly predicate superclass");
  EXPECT_EQ(errorOf([] { argNode("A").addChild(std::make_unique<argNode>("B")); }),
            "node::addChild cannot call virtual node::addChild directly");
  EXPECT_EQ(errorOf([] { tie::valueNode().eval(); }), "valueNode::eval cannot evaluate this node directly");

  // Nulls make every member false, the negated ones included.
  atom nullInt;
  nullInt.setNull(tie::_int);
  for (int code : {13, 14, 44, 46}) {
    EXPECT_FALSE(cmpNode(code, constNode(nullInt), constNode(atom(1, tie::_int))).eval()) << code;
  }
}

// An argument's value keeps the fields of earlier values of other types; a
// comparison reads its operands as copies would be, without them.
TEST(NodeCompare, OperandsReadAsCopiesOfTheirValues) {
  // Low word 5 and high word 7. If the 7 survived under a later int32 5, a long comparison would
  // see 7 * 2^32 + 5 = 30064771077 instead of 5.
  atom longPair;
  longPair.setPair(5, 7, tie::_longlong);
  atom wide(u"abc");
  struct Case {
    int code;
    atom earlier, value, other;
    bool expected;
  };
  // Most cases come in pairs of a comparison and its negation on the same operands, so an eval
  // stuck on one answer fails one of them.
  const Case cases[] = {
      // int32 5 over a pair with a high word 7: a long comparison reads hi 0.
      {19, longPair, atom(5, tie::_int32), [] { atom a; a.setPair(5, 0, tie::_longlong); return a; }(), true},
      {20, longPair, atom(5, tie::_int32), [] { atom a; a.setPair(5, 0, tie::_longlong); return a; }(), false},
      // A narrow string over a wide one: a wide comparison reads no units.
      {37, wide, stringAtom("x"), atom(std::u16string()), true},
      {38, wide, stringAtom("x"), atom(std::u16string()), false},
      // Of the comparison's own type, the value itself.
      {13, longPair, atom(5, tie::_int), atom(5, tie::_int), true},
      {37, stringAtom("x"), atom(u"abc"), atom(u"abc"), true},
  };
  for (const Case& c : cases) {
    // The argument is tried on both sides, so that neither operand position is left unchecked.
    for (bool argumentLeft : {true, false}) {
      cmpNode comparison = argumentLeft ? cmpNode(c.code, argNode("A"), constNode(c.other))
                                        : cmpNode(c.code, constNode(c.other), argNode("A"));
      // The order matters: the earlier value has to go in first, so that its fields are there when
      // the second value is set.
      comparison.assignArgument(attrName("A"), c.earlier);
      comparison.assignArgument(attrName("A"), c.value);
      EXPECT_EQ(comparison.eval(), c.expected) << c.code << " " << argumentLeft;
    }
  }
}

TEST(AttrNameTest, MatchAndOrder) {
  // An empty relation on either side matches any relation, but two given relations must be equal,
  // and attribute names are compared with case.
  EXPECT_TRUE(attrName("R", "A").matches(attrName("A")));
  EXPECT_TRUE(attrName("A").matches(attrName("S", "A")));
  EXPECT_FALSE(attrName("R", "A").matches(attrName("S", "A")));
  EXPECT_FALSE(attrName("R", "A").matches(attrName("R", "a")));
  // Names sort by relation first and attribute second, and an empty relation comes before the
  // named ones. B therefore precedes R.A, although its attribute is the later letter.
  std::set<attrName> ordered = {attrName("S", "A"), attrName("R", "B"), attrName("R", "A"), attrName("B")};
  std::vector<attrName> expected = {attrName("B"), attrName("R", "A"), attrName("R", "B"), attrName("S", "A")};
  EXPECT_EQ(std::vector<attrName>(ordered.begin(), ordered.end()), expected);
}

}  // namespace
