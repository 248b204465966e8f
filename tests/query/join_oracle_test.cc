// Joins over in-memory relations against sqlite3: cross reads over two and
// three relations, a disjunction across both relations of a join, and
// master/detail reads with one and two details.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_helpers.h"
#include "storage/driver_mem1.h"
#include "support/test_support.h"

namespace {

using querytest::int32;
using querytest::split;

using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;

constexpr int kEqual = 13, kLess = 15, kGreater = 16;

// The left side is an attribute; the right side may be another attribute, a constant or a
// parameter. An argNode with two names is an attribute, with one name a parameter.
std::unique_ptr<tie::cmpNode> cmp(int code, const std::string& relation, const std::string& attribute,
                                  const tie::valueNode& right) {
  return std::make_unique<tie::cmpNode>(code, tie::argNode(relation, attribute), right);
}

// With `other` left empty both sides use the same attribute name: join("A", "B", "k") gives A.k =
// B.k.
std::unique_ptr<tie::cmpNode> join(const std::string& a, const std::string& b, const std::string& attribute,
                                   const std::string& other = "") {
  return cmp(kEqual, a, attribute, tie::argNode(b, other.empty() ? attribute : other));
}

class JoinOracleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.registerDriver(mem1_);
    // The script has to run before the loads: it writes the CSV files they read into dir_, and its
    // output is the list of cases.
    cases_ = testsupport::runPython(
        testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/join_cases.py"), dir_.path());
    for (const char* name : {"A", "B", "C", "M", "D", "E"}) load(name);
  }

  // Creates the relation from its CSV file and fills it through an insert query.
  void load(const std::string& name) {
    // The first line holds the column names and the others one row each. The same header order
    // makes both the relation's columns and the insert's values, so fields are matched by
    // position.
    std::vector<std::string> lines = split(testsupport::readFile(dir_.file(name + ".csv")), '\n');
    std::vector<tie::attrInfo> columns;
    std::vector<projItem> values;
    for (const std::string& column : split(lines[0], ',')) {
      columns.emplace_back(column, tie::_int32);
      values.emplace_back(attrName(name, column));
    }
    db_.createRelation("mem1", name, columns, u"");
    query insert(&db_, scheme(tie::kQueryInsert, values, predItem()));
    ASSERT_TRUE(insert.exec());
    for (size_t i = 1; i < lines.size(); ++i) {
      std::vector<tie::atom> row;
      for (const std::string& field : split(lines[i], ',')) row.push_back(int32(std::stoi(field)));
      insert.seek(row);
    }
    insert.reset(true, true);
  }

  // The scheme of a case kind (see join_cases.py).
  static scheme schemeOf(const std::string& kind) {
    // The conditions of every kind are joined by AND; only the disjunction and the negation sit
    // one level deeper.
    auto all = std::make_unique<tie::andNode>();
    std::vector<relItem> relations;
    std::vector<std::string> outputs;
    int joinKind = tie::kJoinCross;
    if (kind == "cross2") {
      relations = {relItem("A"), relItem("B")};
      outputs = {"A", "B"};
      all->addChild(join("A", "B", "k"));
      all->addChild(cmp(kLess, "A", "x", tie::argNode("p1")));
      all->addChild(cmp(kGreater, "B", "y", tie::argNode("p2")));
    } else if (kind == "cross3") {
      relations = {relItem("A"), relItem("B"), relItem("C")};
      outputs = {"A", "B", "C"};
      all->addChild(join("A", "B", "k"));
      all->addChild(join("B", "C", "j"));
      all->addChild(cmp(kLess, "A", "x", tie::argNode("p1")));
    } else if (kind == "orjoin") {
      relations = {relItem("A"), relItem("B")};
      outputs = {"A", "B"};
      // Both sides take the same parameter p1 and lie in different relations, so neither relation
      // alone can rule out a row. With p1 = 5, a pair with equal k counts if A.x is 5, B.y is 5,
      // or both.
      auto either = std::make_unique<tie::orNode>();
      either->addChild(cmp(kEqual, "A", "x", tie::argNode("p1")));
      either->addChild(cmp(kEqual, "B", "y", tie::argNode("p1")));
      all->addChild(std::move(either));
      all->addChild(join("A", "B", "k"));
    } else {
      // Every kind not named above lands here as a master/detail read of M and D; "md2" and
      // "mdnot" only add to it.
      joinKind = tie::kJoinMajorDetail;
      relations = {relItem("M"), relItem("D")};
      outputs = {"M", "D"};
      all->addChild(join("M", "D", "k"));
      all->addChild(cmp(kGreater, "D", "z", tie::argNode("p1")));
      if (kind == "md2") {
        relations.emplace_back("E");
        outputs.emplace_back("E");
        // The second detail hangs on D, not on M.
        all->addChild(join("D", "E", "e"));
      }
      if (kind == "mdnot") {
        auto negation = std::make_unique<tie::notNode>();
        negation->addChild(cmp(kEqual, "M", "x", tie::constNode(int32(1))));
        all->addChild(std::move(negation));
      }
    }
    std::vector<projItem> projections;
    // One id per relation, in the order of `outputs`, so a result row shows which rows were
    // combined.
    for (const std::string& r : outputs) projections.emplace_back(attrName(r, "id"));
    return scheme(relations, projections, predItem(*all), joinKind);
  }

  // Writes the ids of a row with commas and the rows with semicolons, as in "1,11;1,12". A false
  // exec() gives an empty string, the same as a read without rows.
  static std::string rowsOf(query& q) {
    std::string rows;
    if (!q.exec()) return rows;
    while (q.fetch()) {
      std::string row;
      for (const tie::atom& a : q.row()) row += (row.empty() ? "" : ",") + std::to_string(a.lo);
      rows += (rows.empty() ? "" : ";") + row;
    }
    return rows;
  }

  testsupport::TempDir dir_;
  // The driver is declared before the base it is registered with, so it is destroyed after it.
  tie_engine::driverMem1 mem1_;
  tie::base db_;
  std::string cases_;
};

// A case line holds the kind, the parameter values and the expected rows, split by tabs. The rows
// are compared as one string, so their order counts as well.
TEST_F(JoinOracleTest, RowsAndOrderMatchSqlite) {
  std::map<std::string, int> checked;
  for (const std::string& line : split(cases_, '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    // Stops the test before fields[1] is read from a line that is too short.
    ASSERT_GE(fields.size(), 2u) << line;
    query q(&db_, schemeOf(fields[0]));
    std::vector<std::string> values = split(fields[1], ',');
    // Values are numbered from 1: the first one becomes p1, the second p2.
    for (size_t i = 0; i < values.size(); ++i) q.parameter("p" + std::to_string(i + 1), int32(std::stoi(values[i])));
    // A line without a third field expects no rows.
    EXPECT_EQ(rowsOf(q), fields.size() > 2 ? fields[2] : "") << fields[0] << " " << fields[1];
    ++checked[fields[0]];
  }
  // Guards against a case list that lacks a kind, which would otherwise pass unnoticed.
  EXPECT_EQ(checked.size(), 6u);
}

TEST_F(JoinOracleTest, ExampleRowsComeFirstAndEnd) {
  // Only the example rows: a1 with two matches, a2 none, a3 one.
  scheme s = schemeOf("cross2");
  // Replaces the whole predicate of "cross2", and with it p1 and p2, so the query runs without any
  // parameter. Relations and outputs stay as they were.
  auto all = std::make_unique<tie::andNode>();
  all->addChild(join("A", "B", "k"));
  all->addChild(cmp(kLess, "A", "id", tie::constNode(int32(4))));
  s.setPredicate(predItem(*all));
  query q(&db_, s);
  EXPECT_EQ(rowsOf(q), "1,11;1,12;3,13");
  // The fetch that returned false inside rowsOf leaves the query in this state.
  EXPECT_EQ(q.state(), query::_exhausted);
}

}  // namespace
