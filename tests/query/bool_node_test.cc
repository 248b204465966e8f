/*
 * Tests the and, or and not nodes of a condition tree: evaluation, printing, pattern matching,
 * substitution, copying and the passing of arguments to nested nodes. Trees are mostly built from
 * short texts by parseTree, where A reads as (A == 1), and compared through textOf. Matching fills
 * a list of label and node pairs, and substitution takes such a list to fill in the labelled
 * places of another tree. Nodes own their children, so the pointers in a binding list are valid
 * only while the matched tree lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "support/error_text.h"
#include "tree_builders.h"

namespace {

using querytest::errorOf;

using querytest::parseTree;
using querytest::textOf;

// Fails the test if evaluated.
class failingNode : public tie::predicate {
 public:
  int typeCode() const override { return 10; }  // clones as a true node; never cloned here
  // ADD_FAILURE records the failure and lets the function go on, so a value still has to be
  // returned.
  bool eval() override {
    ADD_FAILURE() << "evaluated";
    return false;
  }
};

// parseTree returns a plain node, and the cast to predicate is unchecked: n must really be a
// predicate.
bool evalPredicate(tie::node& n) { return static_cast<tie::predicate&>(n).eval(); }

TEST(BoolNode, ShortCircuitErrorsAndTexts) {
  tie::andNode conjunction;
  conjunction.addChild(std::make_unique<tie::trueNode>());
  conjunction.addChild(std::make_unique<tie::falseNode>());
  // The false child before it already decides the conjunction, so this one must not be reached.
  // The disjunction below does the same with a true child.
  conjunction.addChild(std::make_unique<failingNode>());
  EXPECT_FALSE(conjunction.eval());
  tie::orNode disjunction;
  disjunction.addChild(std::make_unique<tie::falseNode>());
  disjunction.addChild(std::make_unique<tie::trueNode>());
  disjunction.addChild(std::make_unique<failingNode>());
  EXPECT_TRUE(disjunction.eval());

  // An empty and or or has no default truth value; evaluating it is an error.
  EXPECT_EQ(errorOf([] { tie::andNode().eval(); }), "andNode::eval cannot evaluate with empty arguments");
  EXPECT_EQ(errorOf([] { tie::orNode().eval(); }), "orNode::eval cannot evaluate with empty arguments");
  EXPECT_EQ(errorOf([] { tie::notNode().eval(); }), "notNode::eval cannot evaluate with empty arguments");
  EXPECT_EQ(errorOf([] { tie::boolNode().eval(); }), "boolNode::eval cannot evaluate directly boolNode superclass");
  // Leaf nodes such as trueNode do not take children and end up in the base class method, which
  // throws.
  EXPECT_EQ(errorOf([] { tie::trueNode().addChild(std::make_unique<tie::falseNode>()); }),
            "node::addChild cannot call virtual node::addChild directly");

  EXPECT_EQ(textOf(*parseTree("and(A,B,C)")), "((A == 1) and (B == 1) and (C == 1))");
  EXPECT_EQ(textOf(tie::andNode()), "(and)");
  EXPECT_EQ(textOf(*parseTree("not(A)")), "not( (A == 1) )");
  EXPECT_EQ(textOf(tie::notNode()), "not()");
  EXPECT_EQ(textOf(*parseTree("not(false)")), "not( false )");
  EXPECT_FALSE(evalPredicate(*parseTree("not(true)")));

  // An empty conjunction does not count as constant, and a single child that depends on an
  // attribute is enough to make the whole one non-constant.
  EXPECT_FALSE(tie::andNode().isConstant());
  EXPECT_TRUE(parseTree("and(true)")->isConstant());
  EXPECT_FALSE(parseTree("and(true,A)")->isConstant());
}

TEST(BoolNode, MatchingWithWildcards) {
  std::unique_ptr<tie::node> abc = parseTree("and(A,B,C)");
  // These are borrowed pointers into abc, used below to check that bindings refer to the matched
  // nodes themselves and not to copies.
  std::vector<tie::node*> children = abc->children();

  tie::andNode wildPattern;
  // A single wildcard takes all three children, giving three bindings with the same label 7 in
  // child order.
  wildPattern.addChild(std::make_unique<tie_engine::wildcard>(7));
  tie::Bindings bindings;
  ASSERT_TRUE(abc->match(wildPattern, bindings));
  ASSERT_EQ(bindings.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bindings[i], std::make_pair(7, children[i]));

  tie::andNode twoPattern;
  twoPattern.addChild(std::make_unique<tie::predicate>());
  twoPattern.addChild(std::make_unique<tie::predicate>());
  bindings.clear();
  // Without a wildcard each pattern child accounts for one child, so two of them leave one of the
  // three over and the match fails.
  EXPECT_FALSE(abc->match(twoPattern, bindings));

  // Pattern children match in any order, each taking the first free child
  // that fits; a disjunction pattern does not match a conjunction.
  std::unique_ptr<tie::node> mixed = parseTree("and(A,or(B),true)");
  tie::andNode pattern;
  pattern.addChild(std::make_unique<tie::trueNode>());
  pattern.addChild(std::make_unique<tie::orNode>());
  // The label makes the matched node appear in the bindings. The true pattern has none, so it uses
  // up its child without leaving an entry.
  pattern.children()[1]->label = 4;
  pattern.addChild(std::make_unique<tie_engine::wildcard>(5));
  bindings.clear();
  ASSERT_TRUE(mixed->match(pattern, bindings));
  // The true pattern takes the third child and the or pattern the second, recorded under 4; the
  // wildcard gets what is left, A, under 5.
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0], std::make_pair(4, mixed->children()[1]));
  EXPECT_EQ(bindings[1], std::make_pair(5, mixed->children()[0]));
  EXPECT_FALSE(parseTree("or(A,B)")->match(pattern, bindings));

  // A negation matches through its child.
  tie::notNode notPattern;
  notPattern.addChild(std::make_unique<tie::trueNode>());
  bindings.clear();
  EXPECT_TRUE(parseTree("not(true)")->match(notPattern, bindings));
  EXPECT_FALSE(parseTree("not(A)")->match(notPattern, bindings));
  // A negation without a child does not match a pattern that has one, and this is a plain false,
  // not an error.
  EXPECT_FALSE(tie::notNode().match(notPattern, bindings));
}

TEST(BoolNode, SubstitutionAndCopy) {
  std::unique_ptr<tie::node> a = parseTree("A"), b = parseTree("B");
  tie::andNode target;
  target.addChild(std::make_unique<tie_engine::wildcard>(7));
  target.addChild(parseTree("X"));
  target.substitute({{7, a.get()}, {7, b.get()}});
  // The wildcard is removed and everything bound to its label is appended after the remaining
  // children, so X moves to the front although it was added second.
  EXPECT_EQ(textOf(target), "((X == 1) and (A == 1) and (B == 1))");
  std::vector<tie::node*> children = target.children();
  // The inserted nodes are copies. The originals still belong to a and b, and sharing them would
  // give them two owners.
  EXPECT_NE(children[1], a.get());
  EXPECT_NE(children[2], b.get());

  // A negation takes the first binding of its child's label.
  tie::notNode negation;
  negation.addChild(std::make_unique<tie::predicate>(7));
  negation.substitute({{7, a.get()}, {7, b.get()}});
  EXPECT_EQ(textOf(negation), "not( (A == 1) )");

  tie::andNode conjunction;
  // andNode insists on a source of its own kind, whereas orNode below accepts a conjunction and
  // takes over just its children, printing them with "or".
  EXPECT_EQ(errorOf([&] { conjunction.copy(*parseTree("or(A)")); }),
            "andNode::copy -- the source is not of the '_and' type");
  tie::orNode disjunction;
  disjunction.copy(*parseTree("and(A,B)"));
  EXPECT_EQ(textOf(disjunction), "((A == 1) or (B == 1))");
  // Copying replaces the old children, so an empty source leaves the target empty.
  disjunction.copy(tie::andNode());
  EXPECT_TRUE(disjunction.children().empty());

  std::unique_ptr<tie::node> tree = parseTree("or(and(A,not(B)),C,true)");
  tree->label = 9;
  std::unique_ptr<tie::node> copy = tie::deepCopyNode(*tree);
  EXPECT_EQ(textOf(*copy), textOf(*tree));
  EXPECT_EQ(copy->label, 9);
  // The node compared is the not(B) two levels down, which shows that the copy shares nothing
  // there with the source, while the label set on the root is carried over.
  EXPECT_NE(copy->children()[0]->children()[1], tree->children()[0]->children()[1]);
}

TEST(BoolNode, ArgumentsReachEveryChild) {
  std::unique_ptr<tie::node> tree = parseTree("and(x1,or(x1,not(x1)),x2)");
  // The result tells whether the name occurs anywhere in the tree: x1 does, x3 does not.
  EXPECT_TRUE(tree->assignArgument(attrName("x1"), tie::atom(1, tie::_int)));
  EXPECT_FALSE(tree->assignArgument(attrName("x3"), tie::atom(1, tie::_int)));
  std::vector<tie::argNode*> found;
  tree->collectIfReferenced(attrName("x1"), found);
  // x1 occurs directly, inside the or and inside the nested not. All three hold the value 1, so
  // assignment did not stop at the first hit.
  EXPECT_EQ(found.size(), 3u);
  for (tie::argNode* n : found) EXPECT_EQ(n->value().lo, 1);

  tie::andNode join;
  join.addChild(parseTree("A"));
  join.addChild(std::make_unique<tie::cmpNode>(13, tie::argNode("R", "A"), tie::argNode("S", "B")));
  // The conjunction looks through its children for a comparison that ties R.A to another attribute
  // and returns the other side, S.B; the unrelated child A is passed over.
  EXPECT_EQ(join.joinPartner(attrName("R", "A")), attrName("S", "B"));
  tie::notNode negation;
  negation.addChild(std::make_unique<tie::cmpNode>(13, tie::argNode("R", "A"), tie::argNode("S", "B")));
  // The same comparison under a negation does not join the two attributes, so the returned name is
  // empty.
  EXPECT_TRUE(negation.joinPartner(attrName("R", "A")).empty());
}

}  // namespace
