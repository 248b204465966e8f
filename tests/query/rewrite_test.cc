/*
 * Checks the built-in rewrite rules in two ways: small trees must give an exact result, and
 * generated trees must keep their truth value for each setting of five variables. Both tests take
 * the rules from the fixture, whose constructor fills them in. Trees are written as text, which
 * parseTree turns into nodes and textOf prints again.
 */
#include "query_core/rewrite.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "query_core/node_bool.h"
#include "query_core/node_operand.h"
#include "support/test_support.h"
#include "tree_builders.h"

namespace {

using querytest::parseTree;
using querytest::textOf;

class RewriteTest : public ::testing::Test {
 protected:
  RewriteTest() { tie_engine::addBuiltinRules(rules_); }

  std::string rewritten(const std::string& tree) {
    std::unique_ptr<tie::node> source = parseTree(tree);
    std::string before = textOf(*source);
    std::string result = textOf(*rules_.apply(*source));
    EXPECT_EQ(textOf(*source), before) << "the argument changed";
    return result;
  }

  tie_engine::rewrite rules_;
};

TEST_F(RewriteTest, BuiltinRules) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"and(A,true,B)", "and(A,B)"},
      {"or(false,A,B)", "or(A,B)"},
      {"and(true)", "and(true)"},
      {"or(false)", "or(false)"},
      {"and(and(A,B),C)", "and(A,B,C)"},
      {"and(C,and(A,B))", "and(A,B,C)"},
      {"and(and(A))", "and(A)"},
      {"and(or(A,B),C)", "or(and(C,A),and(C,B))"},
      {"and(and(or(A,B),C))", "and(or(and(C,A),and(C,B)))"},
      {"and(and(and(or(A,B)),C))", "or(and(C,A),and(C,B))"},
      {"and(or(A,B,C),D)", "or(and(D,A),and(D,B),and(D,C))"},
      {"and(or(A,B),C,D)", "or(and(C,D,A),and(C,D,B))"},
      {"or(and(A),B)", "or(A,B)"},
      {"or(or(A,B),C)", "or(A,B,C)"},
      {"or(or(A))", "or(A)"},
      {"not(and(and(A,B),C))", "not(and(A,B,C))"},
      {"A", "A"},
  };
  // Stops the test before the cases run when the number of built-in rules changes.
  ASSERT_EQ(rules_.size(), 9u);
  // The expected text is parsed and printed too, so differences in notation do not count.
  for (const Case& c : cases) EXPECT_EQ(rewritten(c.input), textOf(*parseTree(c.expected))) << c.input;
}

TEST_F(RewriteTest, TruthTablesOfRandomTreesSurvive) {
  std::istringstream lines(testsupport::runPython(
      testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/bool_trees.py")));
  std::string tree, table;
  int trees = 0;
  while (lines >> tree >> table) {
    std::unique_ptr<tie::node> result = rules_.apply(*parseTree(tree));
    std::string got;
    for (int bits = 0; bits < 32; ++bits) {
      for (int i = 0; i < 5; ++i) {
        // Bit i of bits is the value of the variable x<i>: character 5 of the table, counted from
        // 0, is the result for x0 and x2 true and the rest false.
        result->assignArgument(attrName("x" + std::to_string(i)), tie::atom((bits >> i) & 1, tie::_int));
      }
      got += static_cast<tie::predicate&>(*result).eval() ? '1' : '0';
    }
    EXPECT_EQ(got, table) << tree << " -> " << textOf(*result);
    ++trees;
  }
  // Without this count, a script that printed nothing would pass with no tree compared.
  EXPECT_EQ(trees, 500);
}

}  // namespace
