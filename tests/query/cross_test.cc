// Queries over several relations through recording relations that filter:
// dealing the conjuncts, the major-detail order, the cross, master/detail and
// union executors, the cross writes, and their refusal texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "query/engine/exec_cross.h"
#include "query/engine/exec_runion.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "recording_relation.h"
#include "storage_fakes.h"
#include "support/error_text.h"

namespace {

using querytest::errorOf;
using querytest::int32;
using querytest::item;

using querytest::RecordingRelation;
using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;
using Rows = std::vector<std::vector<int>>;

tie::argNode arg(const std::string& relation, const std::string& attribute) {
  return tie::argNode(relation, attribute);
}

// Code 13 is equality of two 32-bit integers, which fits because the fixture makes integer columns
// throughout.
std::unique_ptr<tie::cmpNode> eq(const tie::valueNode& left, const tie::valueNode& right) {
  return std::make_unique<tie::cmpNode>(13, left, right);
}

std::unique_ptr<tie::cmpNode> eqConst(const std::string& relation, const std::string& attribute, int value) {
  return eq(arg(relation, attribute), tie::constNode(int32(value)));
}

// Takes the comparisons over and keeps their order, which the order of the hidden attributes and
// conditions checked below depends on.
std::unique_ptr<tie::andNode> conjunction(std::vector<std::unique_ptr<tie::cmpNode>> parts) {
  auto all = std::make_unique<tie::andNode>();
  for (auto& p : parts) all->addChild(std::move(p));
  return all;
}

// Gives each test a base whose one driver finds relations by name in a map. Queries run through
// the planner against these recording relations, which keep their rows, the requests made to them
// and a journal of calls, so a test can check both the result and how it was reached.
class CrossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ON_CALL(driver_, getRelation(::testing::_)).WillByDefault([this](const std::string& name) {
      // The lookup runs at each call, so a relation added after a failed execution is found by the
      // next one. An unknown name gives null.
      auto found = relations_.find(name);
      return found == relations_.end() ? nullptr : static_cast<tie_engine::relation*>(found->second.get());
    });
    db_.registerDriver(driver_);
  }

  // A relation of integer columns with the rows given.
  RecordingRelation& relation(const std::string& name, std::vector<std::string> columns, Rows rows) {
    tie_engine::AttrInfoList attributes;
    for (const std::string& c : columns) attributes.emplace_back(c, tie::_int32);
    auto r = std::make_unique<RecordingRelation>(name, attributes);
    r->rows = std::move(rows);
    RecordingRelation& made = *r;
    // Reusing a name destroys the relation that had it. Queries on the old one must be gone by
    // then, while a test that keeps its query alive changes the rows in place instead.
    relations_[name] = std::move(r);
    return made;
  }

  // The a1/a2/a3 example: a1 has two matches in B, a2 none, a3 one.
  void example() {
    // Keys 10, 20 and 30 meet B's 10, 10 and 30, so the join has the combinations (1, 11), (1, 12)
    // and (3, 13).
    relation("A", {"id", "k"}, {{1, 10}, {2, 20}, {3, 30}});
    relation("B", {"id", "k"}, {{11, 10}, {12, 10}, {13, 30}});
  }

  scheme join(std::vector<projItem> outputs, const tie::node& pred, int kind = tie::kJoinCross,
              std::vector<relItem> items = {relItem("A"), relItem("B")}) {
    // The order of the items counts: the cross reads them as outer to inner loops, and the writing
    // forms change the first one.
    return scheme(std::move(items), std::move(outputs), predItem(pred), kind);
  }

  // Runs the query to its end and keeps the low word of each value, which is enough for integer
  // columns. The first fetch after exec delivers the first row, not the second. An exec that finds
  // nothing returns false and gives an empty list.
  static Rows all(query& q) {
    Rows rows;
    if (!q.exec()) return rows;
    while (q.fetch()) {
      std::vector<int> r;
      for (const tie::atom& a : q.row()) r.push_back(a.lo);
      rows.push_back(r);
    }
    return rows;
  }

  ::testing::NiceMock<querytest::FakeDriver> driver_{"mem1"};
  std::map<std::string, std::unique_ptr<RecordingRelation>> relations_;
  tie::base db_;
};

// The first relation drives the loop, so both partners of A's row 1 come before row 3, and row 2
// adds nothing.
TEST_F(CrossTest, NestedLoopReadInOrder) {
  example();
  auto on = eq(arg("A", "k"), arg("B", "k"));
  query q(&db_, join({item("A", "id"), item("B", "id")}, *on));
  EXPECT_EQ(all(q), (Rows{{1, 11}, {1, 12}, {3, 13}}));
  EXPECT_EQ(q.queryPlanner().executorKind(), 7);
  EXPECT_EQ(q.state(), query::_exhausted);

  // The same query runs again on rows changed in place. Key 20 has no partner in B, so exec
  // already reports that there is no row; an empty outer relation does the same.
  relations_["A"]->rows = {{2, 20}};
  EXPECT_FALSE(q.exec());
  relations_["A"]->rows.clear();
  EXPECT_FALSE(q.exec());
}

// The innermost relation has to start over for each new row above it: 21 and 23 appear under B's
// row 11 and again under 13, while 12 with j = 8 in between leads to 22.
TEST_F(CrossTest, ThreeLevelsStepAndReopen) {
  relation("A", {"id", "k"}, {{1, 1}, {2, 2}});
  relation("B", {"id", "k", "j"}, {{11, 1, 7}, {12, 1, 8}, {13, 2, 7}});
  relation("C", {"id", "j"}, {{21, 7}, {22, 8}, {23, 7}});
  std::vector<std::unique_ptr<tie::cmpNode>> parts;
  parts.push_back(eq(arg("A", "k"), arg("B", "k")));
  parts.push_back(eq(arg("B", "j"), arg("C", "j")));
  auto pred = conjunction(std::move(parts));
  query q(&db_, join({item("A", "id"), item("B", "id"), item("C", "id")}, *pred, tie::kJoinCross,
                     {relItem("A"), relItem("B"), relItem("C")}));
  EXPECT_EQ(all(q), (Rows{{1, 11, 21}, {1, 11, 23}, {1, 12, 22}, {2, 13, 21}, {2, 13, 23}}));
}

TEST_F(CrossTest, ParameterInAJoinConditionKeepsItsValue) {
  relation("A", {"x", "k"}, {{5, 1}, {0, 2}, {0, 3}});
  relation("B", {"y", "k"}, {{0, 1}, {5, 2}, {0, 3}, {5, 3}});
  // and(or(A.x == p, B.y == p), A.k == B.k): the disjunction links both
  // relations and becomes B's join condition with the parameter in it.
  auto either = std::make_unique<tie::orNode>();
  either->addChild(eq(arg("A", "x"), tie::argNode("p")));
  either->addChild(eq(arg("B", "y"), tie::argNode("p")));
  tie::andNode pred;
  pred.addChild(std::move(either));
  pred.addChild(eq(arg("A", "k"), arg("B", "k")));
  query q(&db_, join({item("A", "k"), item("B", "y")}, pred));
  q.parameter("p", int32(5));
  // Key 1 passes because A.x is 5, key 2 because B.y is 5. Key 3 has A.x = 0, so its B row with y
  // = 0 fails and the one with y = 5 passes.
  EXPECT_EQ(all(q), (Rows{{1, 0}, {2, 5}, {3, 5}}));
  ASSERT_EQ(q.queryPlanner().levels().size(), 2u);
  // The rewritten root is one disjunction linking both relations.
  EXPECT_EQ(q.queryPlanner().levels()[0].conditions.size(), 0u);
  // Both conjuncts mention B, so nothing can be tested at A's level, and together they count as
  // one condition here.
  EXPECT_EQ(q.queryPlanner().levels()[1].conditions.size(), 1u);
}

TEST_F(CrossTest, DealingRestrictionsAndJoinConditions) {
  relation("a", {"x", "k", "z"}, {{1, 1, 1}, {1, 2, 3}});
  relation("b", {"y", "k"}, {{2, 1}, {2, 2}, {3, 2}});
  std::vector<std::unique_ptr<tie::cmpNode>> parts;
  parts.push_back(eqConst("a", "x", 1));
  parts.push_back(eq(arg("a", "k"), arg("b", "k")));
  parts.push_back(eqConst("b", "y", 2));
  // This compares two attributes of one relation. It is not a restriction against a constant, so
  // it becomes a condition of a's own level: row (1, 1, 1) passes, and (1, 2, 3) fails because 1
  // is not 3.
  parts.push_back(eq(arg("a", "x"), arg("a", "z")));
  auto pred = conjunction(std::move(parts));
  query q(&db_, join({item("a", "k"), item("b", "k")}, *pred, tie::kJoinCross, {relItem("a"), relItem("b")}));
  EXPECT_EQ(all(q), (Rows{{1, 1}}));
  const auto& levels = q.queryPlanner().levels();
  ASSERT_EQ(levels.size(), 2u);
  ASSERT_EQ(levels[0].conditions.size(), 1u);  // a.x == a.z joins a itself
  EXPECT_EQ(levels[0].conditions[0]->text(), u"(a.x == a.z)");
  ASSERT_EQ(levels[1].conditions.size(), 1u);
  EXPECT_EQ(levels[1].conditions[0]->text(), u"(a.k == b.k)");
  // Comparisons with a constant travel to the relation in its request, and the level conditions
  // above do not repeat them.
  EXPECT_EQ(relations_["a"]->requests.back().predicates, (std::vector<std::string>{"(a.x == 1)"}));
  EXPECT_EQ(relations_["b"]->requests.back().predicates, (std::vector<std::string>{"(b.y == 2)"}));
  // The predicate's attributes that no projection carries.
  EXPECT_EQ(q.queryPlanner().hiddenAttributes(),
            (tie_engine::AttrNameList{attrName("a", "x"), attrName("a", "z"), attrName("b", "y")}));
}

TEST_F(CrossTest, UndealtConjunctStillFilters) {
  example();
  std::vector<std::unique_ptr<tie::cmpNode>> parts;
  parts.push_back(eq(arg("A", "k"), arg("B", "k")));
  // This conjunct names no relation, so no level can take it. It has to be tested on the finished
  // combination, or the second execution would still give three rows.
  parts.push_back(eq(tie::argNode("p"), tie::constNode(int32(5))));
  auto pred = conjunction(std::move(parts));
  query q(&db_, join({item("A", "id"), item("B", "id")}, *pred));
  q.parameter("p", int32(5));
  EXPECT_EQ(all(q).size(), 3u);
  q.parameter("p", int32(4));
  EXPECT_EQ(all(q).size(), 0u);
  // The parameter is listed among the hidden attributes too, since the remaining test needs its
  // value.
  EXPECT_EQ(q.queryPlanner().hiddenAttributes(), (tie_engine::AttrNameList{attrName("p"), attrName("A", "k"),
                                                                           attrName("B", "k")}));
}

TEST_F(CrossTest, MajorDetailOrderAndRows) {
  relation("m", {"id", "k1", "k2"}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  relation("d1", {"id", "k"}, {{11, 1}, {12, 1}, {13, 3}});
  relation("d2", {"id", "k"}, {{21, 1}, {22, 2}, {23, 3}});
  relation("u", {"id"}, {{0}});
  std::vector<std::unique_ptr<tie::cmpNode>> parts;
  parts.push_back(eq(arg("m", "k1"), arg("d1", "k")));
  parts.push_back(eq(arg("m", "k2"), arg("d2", "k")));
  auto pred = conjunction(std::move(parts));
  // The first relation is the master. Each master row yields at most one row, with the first match
  // from each detail, and is dropped when a detail has none.
  query q(&db_, join({item("m", "id"), item("d1", "id"), item("d2", "id")}, *pred, tie::kJoinMajorDetail,
                     {relItem("m"), relItem("d1"), relItem("d2"), relItem("u")}));
  // m2 has no d1 row; m1's second d1 row never shows.
  EXPECT_EQ(all(q), (Rows{{1, 11, 21}, {3, 13, 23}}));
  EXPECT_EQ(q.queryPlanner().executorKind(), 12);
  const auto& levels = q.queryPlanner().levels();
  ASSERT_EQ(levels.size(), 3u);  // u is linked to nothing and left out
  // The details are opened in the reverse of their listed order, d2 before d1, yet the output
  // columns above keep the order of the projections.
  EXPECT_EQ(levels[1].descriptor->relationName(), "d2");
  EXPECT_EQ(levels[2].descriptor->relationName(), "d1");
  EXPECT_EQ(levels[1].conditions[0]->text(), u"(m.k2 == d2.k)");
  EXPECT_TRUE(relations_["u"]->requests.empty());

  // With d1 empty no master row can be completed, so exec finds no first row.
  relations_["d1"]->rows.clear();
  EXPECT_FALSE(q.exec());
}

TEST_F(CrossTest, MajorDetailOpensADetailOncePerBoundValue) {
  relation("m", {"id", "k"}, {{1, 1}, {2, 2}, {3, 1}, {4, 9}, {5, 2}, {6, 9}, {7, 1}});
  relation("d", {"id", "k"}, {{11, 1}, {12, 2}, {13, 1}});
  auto on = eq(arg("m", "k"), arg("d", "k"));
  query q(&db_, join({item("m", "id"), item("d", "id")}, *on, tie::kJoinMajorDetail, {relItem("m"), relItem("d")}));
  // Counts the cursor starts on d from its journal. The journal is not cleared between executions,
  // so the count adds up.
  auto opened = [&] {
    const std::vector<std::string>& journal = relations_["d"]->journal;
    return std::count(journal.begin(), journal.end(), "first");
  };
  // Masters with a key seen before take its detail row, or its lack of one.
  EXPECT_EQ(all(q), (Rows{{1, 11}, {2, 12}, {3, 11}, {5, 12}, {7, 11}}));
  // Seven masters share the keys 1, 2 and 9, so three openings are enough; the missing partner of
  // 9 is remembered as well.
  EXPECT_EQ(opened(), 3);
  // The next execution reads the details as they are then.
  relations_["d"]->rows = {{14, 9}, {15, 1}};
  // Now 9 has a partner and 2 has none: masters 4 and 6 appear, and 2 and 5 drop out.
  EXPECT_EQ(all(q), (Rows{{1, 15}, {3, 15}, {4, 14}, {6, 14}, {7, 15}}));
  // Three more openings show that what was remembered in the first execution is not used in the
  // second. Otherwise the old detail rows would come back.
  EXPECT_EQ(opened(), 6);
}

TEST_F(CrossTest, MajorDetailFiltersByAnUndealtNegation) {
  relation("M", {"x", "k"}, {{1, 1}, {2, 2}, {3, 3}});
  relation("D", {"k"}, {{1}, {2}, {3}});
  // The negation is not handed to M as a restriction. The join alone would give all three masters,
  // and the filter on the finished row removes x = 1.
  auto negation = std::make_unique<tie::notNode>();
  negation->addChild(eqConst("M", "x", 1));
  tie::andNode pred;
  pred.addChild(eq(arg("M", "k"), arg("D", "k")));
  pred.addChild(std::move(negation));
  query q(&db_, join({item("M", "x")}, pred, tie::kJoinMajorDetail, {relItem("M"), relItem("D")}));
  EXPECT_EQ(all(q), (Rows{{2}, {3}}));
}

TEST_F(CrossTest, FirstDescriptorsAndTheRowMultiplier) {
  example();
  // Each cost entry makes one descriptor, so A offers two equal ones, and equal costs leave the
  // choice with the first.
  relations_["A"]->costs = {{}, {}};
  auto& b = *relations_["B"];
  std::array<std::int32_t, 8> cheap{}, dear{};
  dear[1] = 5;  // fixed cost 5, but multiplied by A's row count 0
  // The dear descriptor stands first on purpose. Its 5 times 0 rows is 0, which ties with the
  // cheap one, and the first is kept; without the multiplier made[1] would win.
  b.costs = {dear, cheap};
  auto on = eq(arg("A", "k"), arg("B", "k"));
  query q(&db_, join({item("A", "id")}, *on));
  q.exec();
  ASSERT_EQ(q.queryPlanner().levels().size(), 2u);
  EXPECT_EQ(q.queryPlanner().levels()[0].descriptor, relations_["A"]->made[0]);
  EXPECT_EQ(q.queryPlanner().levels()[1].descriptor, b.made[0]);
  // Two descriptors from each relation were considered.
  EXPECT_EQ(q.queryPlanner().candidates().size(), 4u);
}

TEST_F(CrossTest, UnknownRelations) {
  relation("A", {"k"}, {});
  auto on = eq(arg("A", "k"), arg("x", "k"));
  // Building a query on an unknown relation succeeds, and the name is looked up in exec. The two
  // join kinds report it with different texts because major-detail looks relations up while it
  // orders them.
  query cross(&db_, join({item("A", "k")}, *on, tie::kJoinCross, {relItem("A"), relItem("x")}));
  EXPECT_EQ(errorOf([&] { cross.exec(); }), "planner::makeRelationPrep cannot find relation 'x'");
  query reorder(&db_, join({item("A", "k")}, *on, tie::kJoinMajorDetail, {relItem("A"), relItem("x")}));
  EXPECT_EQ(errorOf([&] { reorder.exec(); }), "planner::predicateDealReorder cannot find relation 'x'");
  // With x present, the same query gets past the lookup and fails at the next step: clearing the
  // costs leaves A without a descriptor.
  relation("x", {"k"}, {});
  relations_["A"]->costs.clear();
  EXPECT_EQ(errorOf([&] { cross.exec(); }),
            "planner::createExecReadCross cannot prepare apropriate cursor for relation A");
}

TEST_F(CrossTest, DeleteUpdateAndInsertForms) {
  example();
  auto on = eq(arg("A", "k"), arg("B", "k"));
  {
    // Each form runs in its own block so that its query is gone before the rows are compared and
    // before example() replaces the relations.
    scheme remove = join({item("A", "id"), item("B", "id")}, *on);
    remove.type = tie::kQueryDelete;
    query q(&db_, remove);
    EXPECT_EQ(all(q), (Rows{{1, 11}, {1, 12}, {3, 13}}));
    EXPECT_EQ(q.queryPlanner().executorKind(), 9);
  }
  // A's row 1 took part in two combinations and is still delivered twice, but removed once. Row 2
  // never matched and stays.
  EXPECT_EQ(relations_["A"]->rows, (Rows{{2, 20}}));

  example();
  {
    scheme update = join({item("A", "id"), item("B", "id")}, *on);
    update.type = tie::kQueryUpdate;
    update.valueItems = {item("A", "id")};
    query q(&db_, update);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.fetch());
    ASSERT_TRUE(q.fetch());
    // Two fetches stand on the combination (1, 12), so 100 + 12 goes into the column named by
    // valueItems, in the A row that belongs to it.
    q.seek({int32(100 + q.row()[1].lo)});
  }
  EXPECT_EQ(relations_["A"]->rows, (Rows{{112, 10}, {2, 20}, {3, 30}}));

  example();
  relation("t", {"a", "b"}, {});
  {
    scheme insert(tie::kQueryInsert, {item("t", "a"), item("t", "b")}, predItem(*on));
    // The target leads the list, and the relations to read follow it.
    insert.setRelations({relItem("t"), relItem("A"), relItem("B")});
    insert.setProjections({item("A", "id"), item("B", "id")});
    query q(&db_, insert);
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(q.queryPlanner().executorKind(), 10);
    EXPECT_TRUE(relations_["t"]->requests.back().access.insert);
    // The first combination is current right after exec, so the loop writes before it fetches; a
    // fetch first would risk passing it over.
    do {
      q.seek({q.row()[0], q.row()[1]});
    } while (q.fetch());
    q.reset(true, true);
  }
  EXPECT_EQ(relations_["t"]->rows, (Rows{{1, 11}, {1, 12}, {3, 13}}));
  EXPECT_EQ(relations_["t"]->journal.back(), "last");  // close completes the target
}

// Key 20 lies between two matches and key 40 after the last one. Both rows are read on the way but
// form no combination, so neither may be removed.
TEST_F(CrossTest, DeletePassesOverRowsWithoutCombination) {
  relation("A", {"id", "k"}, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
  relation("B", {"id", "k"}, {{11, 10}, {13, 30}});
  auto on = eq(arg("A", "k"), arg("B", "k"));
  scheme remove = join({item("A", "id"), item("B", "id")}, *on);
  remove.type = tie::kQueryDelete;
  {
    query q(&db_, remove);
    EXPECT_EQ(all(q), (Rows{{1, 11}, {3, 13}}));
  }
  EXPECT_EQ(relations_["A"]->rows, (Rows{{2, 20}, {4, 40}}));
}

TEST_F(CrossTest, RefusalTexts) {
  example();
  relation("t", {"a"}, {});
  auto on = eq(arg("A", "k"), arg("B", "k"));
  std::vector<tie_engine::crossLevel> levels;
  // Asks a relation for its cursor descriptors and returns the last. The local list holds plain
  // pointers, so the descriptor outlives it.
  auto descriptor = [&](const std::string& name, tie_engine::AttrNameList out) {
    std::vector<tie_engine::curInfo*> list;
    relations_[name]->createCursorInfo(list, name, {}, {}, out, {});
    return list.back();
  };
  tie_engine::AttrNameList out{attrName("A", "id"), attrName("B", "id")};
  tie_engine::AttrNameList hidden{attrName("A", "k"), attrName("B", "k")};
  // Both descriptors get the same request, the outputs followed by the hidden attributes, matching
  // the two lists the executors are given.
  tie_engine::AttrNameList request{out[0], out[1], hidden[0], hidden[1]};
  levels.push_back({descriptor("A", request), {}});
  // The level keeps a plain pointer to the condition, so the comparison must live as long as the
  // executors.
  levels.push_back({descriptor("B", request), {on.get()}});
  std::vector<tie_engine::curInfo*> targetList;
  relations_["t"]->createCursorInfo(targetList, "t", {}, {}, {}, {attrName("t", "a")});

  tie_engine::execReadCross read(levels, out, hidden, {});
  tie_engine::execInsertCross insert(levels, out, hidden, {}, *targetList[0]);
  tie_engine::ExecReadMajorDetail master(levels, out, hidden, {});
  EXPECT_EQ(errorOf([&] { read.output(); }), "joinExecutor::output cannot be called when no row is current");
  // The first exec of each executor has to succeed, because the second one is what is refused
  // below.
  read.exec();
  insert.exec();
  master.exec();
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { read.exec(); }, "execReadCross::exec cannot call exec twice"},
      {[&] { insert.exec(); }, "execInsertSingle::exec cannot call exec twice"},
      {[&] { read.input({}); }, "execReadCross::input cannot call input in non-modifying query"},
      {[&] { read.inputArray({}); }, "execReadCross::inputArray cannot call input in cross operations"},
      {[&] { insert.inputArray({}); }, "execReadCross::inputArray cannot call input in cross operations"},
      {[&] { master.exec(); }, "ExecReadMajorDetail::exec cannot call exec twice"},
      {[&] { master.input({}); }, "ExecReadMajorDetail::input cannot call input in non-modifying query"},
      {[&] { master.inputArray({}); }, "ExecReadMajorDetail::inputArray cannot call input in cross operations"},
  };
  // The whole text is compared, prefix included, and the prefix need not name the class that was
  // called: insert.exec() answers as execInsertSingle.
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.text);
  for (const char* name : {"A", "B", "t"}) {
    std::vector<tie_engine::curInfo*> list;
    EXPECT_EQ(errorOf([&] {
                scheme s(tie::kQueryInsert, {item("t", "a")}, predItem(*on));
                s.setRelations({relItem("t"), relItem("A"), relItem("B")});
                // One relation at a time loses its descriptors, so the refusal must name that one,
                // be it the target or a source. The costs are put back afterwards so that the next
                // pass does not stop at this relation.
                relations_[name]->costs.clear();
                query q(&db_, s);
                q.exec();
              }),
              std::string("planner::createExecInsertCross cannot prepare apropriate cursor for relation ") + name);
    relations_[name]->costs = {{}};
  }
}

TEST_F(CrossTest, UnionDeliversMembersInOrder) {
  auto& r1 = relation("U1", {"v"}, {{1}, {2}});
  // An empty member in the middle must be stepped over and must not end the union after the value
  // 2.
  auto& r2 = relation("U2", {"v"}, {});
  auto& r3 = relation("U3", {"v"}, {{3}});
  std::vector<tie_engine::curInfo*> descriptors;
  for (RecordingRelation* r : {&r1, &r2, &r3}) {
    r->createCursorInfo(descriptors, r->name(), {}, {}, {attrName(r->name(), "v")}, {});
  }
  tie_engine::execReadUnion u(descriptors);
  u.query = reinterpret_cast<tie::query*>(&r1);
  std::vector<int> values;
  const tie_engine::Row* first = nullptr;
  // exec already stands on the first row, so output is read before the first next.
  for (bool more = u.exec(); more; more = u.next()) {
    if (first == nullptr) first = &u.output();
    values.push_back(u.output()[0].lo);
  }
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(errorOf([&] { u.output(); }), "execReadUnion::output cannot be called when no row is current");
  EXPECT_EQ(errorOf([&] { u.exec(); }), "execReadSingle::exec cannot call exec twice");
  EXPECT_EQ(errorOf([&] { u.inputArray({}); }), "execReadUnion::inputArray  cannot call when no output is defined");
  EXPECT_EQ(errorOf([&] { u.input({}); }), "execReadUnion::input cannot call input in a union read");

  tie_engine::execReadUnion empty({});
  EXPECT_FALSE(empty.exec());
  // descriptors[1] belongs to the empty U2: a union whose members have no rows ends just like one
  // without members.
  tie_engine::execReadUnion none({descriptors[1]});
  EXPECT_FALSE(none.exec());
  u.close();
}

}  // namespace
