// tie::query and its planner over a recording relation: the state machine
// with its refusal texts, the descriptor requests, the cost rule, the kept
// plan, and the release of executors and descriptors.
#include "query/engine/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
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

// x of the relation compared with parameter p.
predItem xEqualsP(const std::string& relation, std::vector<std::string> names = {"p"}) {
  // 13 is the code of ==. The names list gives the parameters their positions, so a name may occur
  // in it more than once.
  return predItem(tie::cmpNode(13, tie::argNode(relation, "x"), tie::argNode("p")), std::move(names));
}

// Runs real queries over a mocked driver and a recording relation, whose rows and costs a test
// sets before exec and whose requests, descriptors and journal it reads afterwards.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only T is known; for other names the mock returns its default, a null pointer, which the
    // planner has to report as a relation that cannot be found.
    ON_CALL(driver_, getRelation("T")).WillByDefault(::testing::Return(&t_));
    db_.registerDriver(driver_);
  }

  // The projection uses the query name, so a relation read under the alias X is asked for X.x.
  scheme read(const relItem& r = relItem("T"), predItem pred = predItem()) {
    return scheme({r}, {item(r.queryName(), "x")}, pred, tie::kJoinCross);
  }
  scheme readOfP() { return read(relItem("T"), xEqualsP("T")); }

  // The offered values of every descriptor made so far that was not given back.
  std::vector<int> lastOfferedP() {
    std::vector<int> values;
    for (querytest::RecordingInfo* d : t_.made) {
      if (std::find(t_.released.begin(), t_.released.end(), d) != t_.released.end()) continue;
      // -1 marks a descriptor that was offered nothing; otherwise the last offer counts.
      values.push_back(d->offered.empty() ? -1 : d->offered.back().second);
    }
    return values;
  }

  ::testing::NiceMock<querytest::FakeDriver> driver_{"mem1"};
  // Declared before db_ and therefore destroyed after it, as is the driver above.
  RecordingRelation t_{"T", {tie::attrInfo("x", tie::_int32), tie::attrInfo("y", tie::_int32)}};
  tie::base db_;
};

TEST_F(QueryTest, FreshQueryRefusesEverything) {
  query q;
  EXPECT_EQ(q.state(), query::_before_init);
  EXPECT_EQ(errorOf([&] { q.exec(); }), "query::exec cannot call exec() when its state is _before_init");
  EXPECT_EQ(errorOf([&] { q.fetch(); }), "query::exec cannot call fetch() -- incorrect query state");
  EXPECT_EQ(errorOf([&] { q.row(); }), "execNull::output cannot call output before query initialisation");
  EXPECT_EQ(errorOf([&] { q.seek({}); }), "execNull::input cannot call input before query initialisation");
  EXPECT_EQ(errorOf([&] { q.init(nullptr); }), "query::init cannot set 0 as base pointer");
  EXPECT_EQ(errorOf([&] { q.parameters({}); }),
            "query::parameters cannot call parameters() before scheme initialisation");
  EXPECT_EQ(errorOf([&] { query(&db_, scheme()); }), "query::query cannot create query from an invalid scheme");
  // A base alone does not make the query ready, so init returns false; setting a scheme completes
  // it.
  EXPECT_FALSE(q.init(&db_));
  EXPECT_EQ(q.state(), query::_before_init);
  q.setScheme(read());
  EXPECT_EQ(q.state(), query::_ready);
  EXPECT_EQ(errorOf([&] { q.parameter("x", int32(1)); }), "query::parameter param name x not found");
}

TEST_F(QueryTest, FetchesRowsUntilExhausted) {
  t_.rows = {{1, 0}, {2, 0}};
  query q(&db_, read());
  // exec reports that there is a row but does not use it up: the first fetch still delivers row 1.
  EXPECT_TRUE(q.exec());
  EXPECT_EQ(q.state(), query::_executed);
  EXPECT_TRUE(q.fetch());
  EXPECT_EQ(q.row()[0].lo, 1);
  EXPECT_TRUE(q.fetch());
  EXPECT_EQ(q.row()[0].lo, 2);
  // The end is reported once as false and moves the query to _exhausted; another fetch is then an
  // error, not a second false.
  EXPECT_FALSE(q.fetch());
  EXPECT_EQ(q.state(), query::_exhausted);
  EXPECT_EQ(errorOf([&] { q.fetch(); }), "query::exec cannot call fetch() -- incorrect query state");
  // Executed again: a fresh executor starts the rows again.
  EXPECT_TRUE(q.exec());
  EXPECT_TRUE(q.fetch());
  EXPECT_EQ(q.row()[0].lo, 1);

  t_.rows.clear();
  // Without rows exec goes straight to _exhausted, so callers must not fetch after a false exec.
  EXPECT_FALSE(q.exec());
  EXPECT_EQ(q.state(), query::_exhausted);
  EXPECT_EQ(errorOf([&] { q.fetch(); }), "query::exec cannot call fetch() -- incorrect query state");
}

TEST_F(QueryTest, ParametersByNameAndBySchemeChange) {
  predItem twice(tie::cmpNode(13, tie::argNode("T", "x"), tie::argNode("p")), {"p", "p"});
  query q(&db_, read(relItem("T"), twice));
  // Setting by name fills only the first position with that name. The second p stays null.
  q.parameter("p", int32(5));
  ASSERT_EQ(q.parameterValues().size(), 2u);
  EXPECT_EQ(q.parameterValues()[0].lo, 5);
  EXPECT_TRUE(q.parameterValues()[1].isNull);

  tie::andNode three;
  for (const char* name : {"a", "b", "c"}) {
    three.addChild(std::make_unique<tie::cmpNode>(13, tie::argNode("T", "x"), tie::argNode(name)));
  }
  // Values are kept by position, not by name: the 5 given for p now belongs to a. The list grows
  // to three, and the new last value is a null without a type.
  q.setScheme(read(relItem("T"), predItem(three)));
  ASSERT_EQ(q.parameterValues().size(), 3u);
  EXPECT_EQ(q.parameterValues()[0].lo, 5);
  EXPECT_EQ(q.parameterValues()[2].type, tie::_notype);
  EXPECT_TRUE(q.parameterValues()[2].isNull);
}

TEST_F(QueryTest, AssignedCopyIsReadyAndHoldsNoExecutor) {
  t_.rows = {{1, 0}};
  query q(&db_, read());
  ASSERT_TRUE(q.exec());
  query copy;
  // Scheme and base are taken over but not the running executor, so the copy has to be executed
  // before row works, whatever state the source is in.
  copy = q;
  EXPECT_EQ(copy.state(), query::_ready);
  EXPECT_EQ(errorOf([&] { copy.row(); }), "execNull::output cannot call output before query initialisation");
  query constructed(q);
  EXPECT_EQ(constructed.state(), query::_ready);
  EXPECT_TRUE(copy.exec());
  EXPECT_TRUE(copy.fetch());
}

TEST_F(QueryTest, KeptPlanReceivesNewValues) {
  // Each entry makes the relation offer one descriptor per request, so this plan has two to keep
  // supplied with values.
  t_.costs = {{}, {}};
  query q(&db_, readOfP());
  q.parameter("p", int32(3));
  q.exec();
  q.parameter("p", int32(4));
  q.exec();
  // Two execs but one request: the plan was kept, so the new value must reach the existing
  // descriptors and the working predicate, not just the query.
  EXPECT_EQ(t_.requests.size(), 1u);
  EXPECT_EQ(lastOfferedP(), (std::vector<int>{4, 4}));
  const tie::node* working = q.queryPlanner().workingPredicate();
  std::vector<tie::argNode*> found;
  // collectIfReferenced is not const, hence the cast; the nodes are only read here.
  const_cast<tie::node*>(working)->collectIfReferenced(attrName("p"), found);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(found.empty());
  for (tie::argNode* a : found) EXPECT_EQ(a->value().lo, 4);

  // After reset every descriptor went back, and the next exec prepares again.
  q.reset(true, false);
  EXPECT_EQ(t_.released.size(), 2u);
  q.setScheme(readOfP());
  q.parameter("p", int32(1));
  q.exec();
  EXPECT_EQ(t_.requests.size(), 2u);
}

TEST_F(QueryTest, ChoosesTheCheapestDescriptor) {
  // Fills the three words these cases vary. The cost is row count times read cost plus fixed cost,
  // in 32-bit arithmetic: words(2, 1, 3) gives 2 * 3 + 1 = 7. The lowest cost wins, and a tie goes
  // to the earlier descriptor.
  auto words = [](int rowCount, int fixedCost, int readCost) {
    std::array<std::int32_t, 8> w{};
    w[0] = rowCount;
    w[1] = fixedCost;
    w[3] = readCost;
    return w;
  };
  struct Case {
    std::vector<std::array<std::int32_t, 8>> costs;
    size_t chosen;
  } cases[] = {
      {{words(0, 5, 0), words(0, 3, 0), words(0, 3, 0)}, 1},
      {{words(0, 0, 0), words(0, 0, 0)}, 0},
      {{words(0, 5, 0), words(65536, 1, 65536)}, 1},  // 2^32 + 1 wraps to 1
      {{words(2, 1, 3), words(1, 6, 1)}, 0},          // 7 against 7 keeps the first
  };
  for (const Case& c : cases) {
    RecordingRelation r("T", {});
    r.costs = c.costs;
    ON_CALL(driver_, getRelation("T")).WillByDefault(::testing::Return(&r));
    // Declared after r, so it is destroyed first and can still give its descriptors back to r.
    query q(&db_, read());
    q.exec();
    ASSERT_EQ(r.made.size(), c.costs.size());
    EXPECT_EQ(q.queryPlanner().chosen(), r.made[c.chosen]) << c.costs.size();
  }
}

TEST_F(QueryTest, RequestsByQueryType) {
  // The query type alone does not fix the executor: update and delete have a second kind for a
  // scheme without projections, which delivers no rows and so asks for no outputs.
  struct Case {
    int type;
    bool projections;
    int kind;
    tie_engine::AccessFlags access;
    size_t outputs, inputs;
  } cases[] = {
      {tie::kQueryRead, true, 2, {true, false, false, false}, 1, 0},
      {tie::kQueryInsert, false, 1, {false, false, true, false}, 0, 2},
      {tie::kQueryUpdate, true, 5, {true, true, false, false}, 1, 2},
      {tie::kQueryUpdate, false, 6, {false, true, false, false}, 0, 2},
      {tie::kQueryDelete, true, 3, {true, false, false, true}, 1, 0},
      {tie::kQueryDelete, false, 4, {true, false, false, true}, 0, 0},
  };
  for (const Case& c : cases) {
    // T is read under the alias X, and the request and descriptor must carry X, since the
    // predicates and items of the query use that name.
    scheme s = read(relItem("T", "X"));
    s.type = c.type;
    if (!c.projections) s.projections.clear();
    if (c.type == tie::kQueryInsert || c.type == tie::kQueryUpdate) s.valueItems = {item("X", "x"), item("X", "y")};
    query q(&db_, s);
    q.exec();
    EXPECT_EQ(q.queryPlanner().executorKind(), c.kind);
    // t_ collects requests over all the cases, so the last one belongs to the query just executed.
    const querytest::InfoRequest& r = t_.requests.back();
    EXPECT_EQ(r.name, "X");
    EXPECT_EQ(t_.made.back()->relationName(), "X");
    EXPECT_EQ((std::vector<bool>{r.access.read, r.access.update, r.access.insert, r.access.remove}),
              (std::vector<bool>{c.access.read, c.access.update, c.access.insert, c.access.remove}))
        << c.kind;
    EXPECT_EQ(r.outputs.size(), c.outputs) << c.kind;
    ASSERT_EQ(r.inputs.size(), c.inputs) << c.kind;
    if (c.inputs > 0) {
      EXPECT_EQ(r.inputs[1], attrName("X", "y"));
    }
    if (c.outputs > 0) {
      EXPECT_EQ(r.outputs[0], attrName("X", "x"));
    }
  }
}

TEST_F(QueryTest, PlanningMessages) {
  query q(&db_, readOfP());
  // parameters() accepts a wrong number of values; the mismatch with the single name p comes out
  // only at exec.
  q.parameters({int32(1), int32(2)});
  const char* countText =
      "planner::substitutePredParams different sizes of predicate param array and query input params";
  EXPECT_EQ(errorOf([&] { q.exec(); }), countText);
  q.parameters({int32(1)});
  q.exec();
  q.parameters({int32(1), int32(2)});
  EXPECT_EQ(errorOf([&] { q.exec(); }), countText);  // the kept plan checks too

  // The driver does not know U, yet the message names the alias X.
  query unknown(&db_, read(relItem("U", "X")));
  EXPECT_EQ(errorOf([&] { unknown.exec(); }), "planner::createExecutor cannot find single relation X");

  // Without costs the relation returns no descriptors, so planning finds the relation but has
  // nothing to choose from.
  t_.costs.clear();
  query none(&db_, read(relItem("T", "X")));
  EXPECT_EQ(errorOf([&] { none.exec(); }),
            "planner::createExecReadSingle cannot prepare apropriate cursor for relation X");
}

TEST_F(QueryTest, DisjunctionAtTheRootStaysOneConjunct) {
  // and(and(or(A, B)), C) is rewritten into a disjunction; the relation must
  // get it as one conjunct, not its members as two.
  auto cmp = [](const char* attribute, int value) {
    return tie::cmpNode(13, tie::argNode("T", attribute), tie::constNode(int32(value)));
  };
  tie::andNode inner(tie::orNode(cmp("x", 1), cmp("x", 2)));
  tie::andNode tree(inner, cmp("y", 3));
  query q(&db_, read(relItem("T"), predItem(tree)));
  q.exec();
  // The size check comes first and stops the test, because the next line reads element 0.
  ASSERT_EQ(t_.requests.back().predicates.size(), 1u);
  EXPECT_THAT(t_.requests.back().predicates[0], ::testing::HasSubstr(" or "));
}

TEST_F(QueryTest, InsertClosesTheOldExecutorAndPlansAgain) {
  scheme insert(tie::kQueryInsert, {item("T", "x"), item("T", "y")}, predItem());
  query q(&db_, insert);
  EXPECT_TRUE(q.exec());
  q.seek({int32(1), int32(2)});
  EXPECT_EQ(q.state(), query::_fetching);
  // An insert does not keep its plan as a read does: the old executor is closed, which writes
  // "last", its descriptor is released, and a second request is made.
  EXPECT_TRUE(q.exec());
  EXPECT_EQ(t_.journalText(), "append last");
  EXPECT_EQ(t_.requests.size(), 2u);
  EXPECT_EQ(t_.released.size(), 1u);

  query other(&db_, read());
  q = other;  // closes the insert's executor first
  // The second executor got no row, but closing it still writes a "last" of its own.
  EXPECT_EQ(t_.journalText(), "append last last");
  q.reset(false, false);
  EXPECT_EQ(t_.cursorsAlive, 0);
  // Every descriptor made must have been given back once the query is reset, over the insert plans
  // and the read scheme alike.
  EXPECT_EQ(t_.released.size(), t_.made.size());
}

}  // namespace
