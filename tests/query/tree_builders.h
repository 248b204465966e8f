// Small predicate trees for the query tests, built from a prefix text:
//   and(A,B) or(...) not(...) true false xI (xI == 1) and capital letters
//   A..H (distinct comparisons: the letter's attribute == 1).
#ifndef AMBREL_TESTS_QUERY_TREE_BUILDERS_H_
#define AMBREL_TESTS_QUERY_TREE_BUILDERS_H_

#include <memory>
#include <string>

#include "query_core/node.h"

namespace querytest {

std::unique_ptr<tie::node> parseTree(const std::string& text);
std::string textOf(const tie::node& n);

}  // namespace querytest

#endif  // AMBREL_TESTS_QUERY_TREE_BUILDERS_H_
