// A scheme as one line of text, for tables of expected schemes: relation
// items (with ":alias" when set), outputs as (attribute,relation) with
// "=alias-attribute/alias-relation" when the alias is not the plain
// (attribute, no relation) form and "#kind" when not 0, the parameter names
// and the predicate's text.
#ifndef AMBREL_TESTS_QUERY_SCHEME_SUMMARY_H_
#define AMBREL_TESTS_QUERY_SCHEME_SUMMARY_H_

#include <string>

namespace tie {
class scheme;
}

std::string schemeSummary(const tie::scheme& s);

#endif  // AMBREL_TESTS_QUERY_SCHEME_SUMMARY_H_
