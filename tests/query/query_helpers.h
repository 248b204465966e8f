// Builders and checks shared by the query engine's tests.
#ifndef AMBREL_TESTS_QUERY_QUERY_HELPERS_H_
#define AMBREL_TESTS_QUERY_QUERY_HELPERS_H_

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "query/engine/query.h"
#include "query_core/attr_name.h"
#include "query_core/tie_error.h"
#include "support/error_text.h"

namespace querytest {

// The comparison code of "==".
constexpr int kEqualInt = 13;

using Row = std::vector<tie::atom>;

// what() of the tieError that `action` throws, or "no error".
inline std::string errorOf(const std::function<void()>& action) {
  return testsupport::errorOf<tie::tieError>(action);
}

inline tie::atom int32(int value) { return tie::atom(value, tie::_int32); }

inline tie::projItem item(const std::string& relation, const std::string& attribute) {
  return tie::projItem(attrName(relation, attribute));
}

// Appends rows through an insert query over the value items.
inline void insertRows(tie::base& db, const std::vector<tie::projItem>& values, const std::vector<Row>& rows) {
  tie::query q(&db, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
  ASSERT_TRUE(q.exec());
  for (const Row& r : rows) q.seek(r);
  q.reset(true, true);
}

// `text` cut at each `separator`; a trailing separator adds no empty part.
inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

}  // namespace querytest

#endif  // AMBREL_TESTS_QUERY_QUERY_HELPERS_H_
