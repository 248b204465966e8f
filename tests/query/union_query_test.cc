// Union reads: the "#uvcs" restriction to one member, the member copies of
// the predicate with the union's references turned into each member's
// attributes, the full union's plan, and the release of what each new plan
// replaces. TextRows come from two in-memory relations; what the planner asks of
// the relations is checked through recording relations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "recording_relation.h"
#include "storage/driver_mem1.h"
#include "storage_fakes.h"
#include "support/error_text.h"

namespace {

using querytest::errorOf;
using querytest::kEqualInt;
using querytest::int32;

using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;
using TextRows = std::vector<std::string>;

// Builds predicate trees from small helpers, wraps them with outputs into a union scheme and hands
// that to a query. The plan is made by exec, so the tests read queryPlanner only after running the
// query. One fixture compares result rows as text, which shows what a restriction or a rewritten
// reference does to the data. The other sets rows and costs by hand, then checks the requests, the
// chosen descriptors and the balance of descriptors made and released.
constexpr int kEqualString = 31;
constexpr int kEqualWstring = 37;

tie::atom narrow(const std::string& text) {
  tie::atom a;
  a.setString(text);
  return a;
}

// Only the attribute part of the alias is set. Two items with the same outputName, one from each
// relation, form a single output column of the union.
projItem aliased(const std::string& relation, const std::string& attribute, const std::string& outputName) {
  projItem item{attrName(relation, attribute)};
  item.alias.attribute = outputName;
  return item;
}

// Comparisons built from operands; a null pointer stands for a missing conjunct.
using Tree = std::unique_ptr<tie::node>;
Tree cmp(int code, const tie::valueNode& left, const tie::valueNode& right) {
  return std::make_unique<tie::cmpNode>(code, left, right);
}
// Member names are compared as narrow strings with kEqualString, while titles and names stored in
// the relations are wide and need kEqualWstring.
Tree uvcsName(const std::string& member) {
  return cmp(kEqualString, tie::argNode("#uvcs", "name"), tie::constNode(narrow(member)));
}
Tree uvcsId(int id) { return cmp(kEqualInt, tie::argNode("#uvcs", "id"), tie::constNode(int32(id))); }
// The order of the arguments is the order of the conjuncts, which the expected predicate lists and
// texts further down rely on.
Tree both(Tree a, Tree b) {
  auto all = std::make_unique<tie::andNode>();
  all->addChild(std::move(a));
  all->addChild(std::move(b));
  return all;
}
// An empty tree must not be dereferenced, so it becomes a default predItem, meaning no predicate
// at all.
predItem pred(const Tree& tree) { return tree ? predItem(*tree) : predItem(); }

// Relation a (title, city) and relation b (name, city) in memory; the union's
// output n is a.title in a and b.name in b.
class UnionTest : public ::testing::Test {
 protected:
  // The driver has to be registered before createRelation can name it as "mem1", and both
  // relations must exist before fill inserts into them.
  void SetUp() override {
    db_.registerDriver(mem1_);
    db_.createRelation("mem1", "a", {tie::attrInfo("title", tie::_wstring), tie::attrInfo("city", tie::_int32)}, u"");
    db_.createRelation("mem1", "b", {tie::attrInfo("name", tie::_wstring), tie::attrInfo("city", tie::_int32)}, u"");
    fill("a", "title", {{u"Alpha", 1}, {u"Beta", 3}});
    fill("b", "name", {{u"Gamma", 3}, {u"Delta", 2}});
  }

  // Inserts through a query of its own: exec opens the insert, each seek hands over one row, and
  // reset ends it. The values in seek follow the order of the projItems, text first and city
  // second. ASSERT_TRUE leaves only this helper, not the calling test.
  void fill(const std::string& relation, const std::string& text,
            const std::vector<std::pair<std::u16string, int>>& rows) {
    query insert(&db_, scheme(tie::kQueryInsert, {projItem(attrName(relation, text)),
                                                  projItem(attrName(relation, "city"))}, predItem()));
    ASSERT_TRUE(insert.exec());
    for (const auto& [title, city] : rows) insert.seek({tie::atom(title), int32(city)});
    insert.reset(true, true);
  }

  // The default outputs give both members a value for n. Passing another list lets a test leave a
  // member without some or all outputs.
  static scheme unionOf(const predItem& p, std::vector<projItem> outputs = {aliased("a", "title", "n"),
                                                                           aliased("b", "name", "n")}) {
    return scheme({relItem("a"), relItem("b")}, std::move(outputs), p, tie::kJoinUnion);
  }

  // Every row, its atoms' texts joined by blanks.
  static TextRows rowsOf(query& q) {
    // A failed exec and a result without rows both come back as an empty list. Wide strings appear
    // in quotes, integers bare and missing values as null, so a row of two outputs reads 'Beta' 3.
    TextRows rows;
    if (!q.exec()) return rows;
    while (q.fetch()) {
      std::string text;
      for (const tie::atom& a : q.row()) text += (text.empty() ? "" : " ") + platform::utf16ToUtf8(a.text());
      rows.push_back(text);
    }
    return rows;
  }

  // Declared before db_, so that the base is destroyed first and the driver outlives it.
  tie_engine::driverMem1 mem1_;
  tie::base db_;
};

TEST_F(UnionTest, UvcsRestrictsTheUnionToOneMember) {
  const std::optional<std::int32_t> none;
  // In this table kind 2 goes with a restriction to an existing member and 11 with everything
  // else. The member is the position in the relation list: "b" gives 1. An unknown name gives 2,
  // one past the last position, whereas an id is reported as written, even 5 or -1. When name and
  // id disagree, the id wins.
  struct Case {
    const char* what;
    std::function<Tree()> tree;
    std::int32_t kind;
    std::optional<std::int32_t> member;
    TextRows rows;
  } cases[] = {
      {"name b", [] { return uvcsName("b"); }, 2, 1, {"'Gamma'", "'Delta'"}},
      {"id 0", [] { return uvcsId(0); }, 2, 0, {"'Alpha'", "'Beta'"}},
      {"id decides", [] { return both(uvcsName("b"), uvcsId(0)); }, 2, 0, {"'Alpha'", "'Beta'"}},
      {"name of no member", [] { return uvcsName("c"); }, 11, 2, {}},
      {"id past the members", [] { return uvcsId(5); }, 11, 5, {}},
      {"negative id", [] { return uvcsId(-1); }, 11, -1, {}},
      {"no restriction", [] { return Tree(); }, 11, none, {"'Alpha'", "'Beta'", "'Gamma'", "'Delta'"}},
  };
  for (const Case& c : cases) {
    // The tree is a temporary that is gone at the end of this statement, so the query must run
    // without it from here on.
    query q(&db_, unionOf(pred(c.tree())));
    EXPECT_EQ(rowsOf(q), c.rows) << c.what;
    const tie_engine::planner& p = q.queryPlanner();
    EXPECT_EQ(p.executorKind(), c.kind) << c.what;
    EXPECT_EQ(p.unionMember(), c.member) << c.what;
    // A restriction outside the members plans a union of no member; the
    // same query executed again plans again and still finds nothing.
    if (c.kind == 11) {
      // Without a restriction there is one descriptor for each of the two relations.
      EXPECT_EQ(p.unionDescriptors().size(), c.member ? 0u : 2u) << c.what;
    }
    EXPECT_EQ(rowsOf(q), c.rows) << c.what << ", again";
  }
}

TEST_F(UnionTest, UnionReferencesBecomeEachMembersAttributes) {
  auto outputN = [](const std::u16string& text) {
    return cmp(kEqualWstring, tie::argNode("n"), tie::constNode(tie::atom(text)));
  };
  // Both relations have a city of their own, so this reference must turn into a.city in one copy
  // and b.city in the other. Value 3 picks Beta from a and Gamma from b.
  auto unionCity = [] { return cmp(kEqualInt, tie::argNode("#union", "city"), tie::constNode(int32(3))); };
  const std::vector<projItem> cityOfAOnly = {aliased("a", "title", "n"), projItem(attrName("a", "city"))};
  // An empty outputs list stands for the default pair of unionOf.
  struct Case {
    const char* what;
    Tree tree;
    std::vector<projItem> outputs;
    TextRows rows;
  };
  // Filled by push_back because a Case owns its tree and can only be moved, which a braced list of
  // cases would not allow.
  std::vector<Case> cases;
  cases.push_back({"n in a", outputN(u"Beta"), {}, {"'Beta'"}});
  cases.push_back({"n in b", outputN(u"Gamma"), {}, {"'Gamma'"}});
  cases.push_back({"#union.city", unionCity(), {}, {"'Beta'", "'Gamma'"}});
  // city is an output of a alone: b supplies no value for it, so b has no
  // row where it must equal 3, although b has an attribute city of its own.
  cases.push_back({"output of one member",
                   cmp(kEqualInt, tie::argNode("city"), tie::constNode(int32(3))),
                   cityOfAOnly,
                   {"'Beta' 3"}});
  // An output name that b's relation does not know is no failure in b.
  cases.push_back({"output c of one member",
                   cmp(kEqualInt, tie::argNode("c"), tie::constNode(int32(1))),
                   {aliased("a", "title", "n"), aliased("a", "city", "c"), aliased("b", "name", "n")},
                   {"'Alpha' 1"}});
  // b supplies no output at all, and its rows are still filtered.
  cases.push_back({"member without outputs", unionCity(), {aliased("a", "title", "n")}, {"'Beta'", "null"}});
  for (Case& c : cases) {
    // In the last case only a supplies n. Of b's rows Gamma has city 3 and passes as a null, while
    // Delta with city 2 is filtered out, hence exactly one null row.
    query q(&db_, c.outputs.empty() ? unionOf(predItem(*c.tree)) : unionOf(predItem(*c.tree), c.outputs));
    EXPECT_EQ(rowsOf(q), c.rows) << c.what;
  }
}

TEST_F(UnionTest, KeptPlanTakesNewParameterValues) {
  tie::cmpNode byParameter(kEqualWstring, tie::argNode("n"), tie::argNode("p"));
  query q(&db_, unionOf(predItem(byParameter)));
  q.parameter("p", tie::atom(u"Delta"));
  EXPECT_EQ(rowsOf(q), TextRows{"'Delta'"});
  // A copy of the descriptor pointers from the first run. Finding the same pointers after the
  // second run shows that a changed parameter value did not lead to new descriptors.
  std::vector<tie_engine::curInfo*> planned = q.queryPlanner().unionDescriptors();
  q.parameter("p", tie::atom(u"Alpha"));
  EXPECT_EQ(rowsOf(q), TextRows{"'Alpha'"});
  EXPECT_EQ(q.queryPlanner().unionDescriptors(), planned);
}

// The member has to be known while the plan is made. Giving p a value before exec does not help:
// exec still fails, with the message of argNode::eval.
TEST_F(UnionTest, UvcsComparedWithAParameterCannotBePrepared) {
  tie::cmpNode byParameter(kEqualString, tie::argNode("#uvcs", "name"), tie::argNode("p"));
  query q(&db_, unionOf(predItem(byParameter, {"p"})));
  q.parameter("p", narrow("b"));
  EXPECT_EQ(errorOf([&] { q.exec(); }),
            "argNode::eval cannot evaluate undefined reference 'p' (missing attribute from relation?)");
}

// Only names qualified by #uvcs select a member. A bare id or name is an ordinary parameter, both
// in a read of one relation and in a union.
TEST_F(UnionTest, ParametersCalledNameOrIdAreNoRestriction) {
  tie::cmpNode byId(kEqualInt, tie::argNode("a", "city"), tie::argNode("id"));
  query single(&db_, scheme({relItem("a")}, {projItem(attrName("a", "title"))}, predItem(byId), tie::kJoinCross));
  single.parameter("id", int32(3));
  EXPECT_EQ(rowsOf(single), TextRows{"'Beta'"});

  tie::cmpNode byName(kEqualWstring, tie::argNode("n"), tie::argNode("name"));
  // This local variable hides the helper function both for the rest of the test.
  query both(&db_, unionOf(predItem(byName)));
  both.parameter("name", tie::atom(u"Gamma"));
  EXPECT_EQ(rowsOf(both), TextRows{"'Gamma'"});
  EXPECT_EQ(both.queryPlanner().unionMember(), std::nullopt);
}

// The same union over recording relations, which tell what the planner asked.
class UnionPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers with the fixture's own relations, so the tests can set rows and costs on them
    // beforehand and read the recorded calls afterwards. Other names yield a null pointer.
    ON_CALL(driver_, getRelation(::testing::_)).WillByDefault([this](const std::string& name) {
      return name == "a" ? &a_ : name == "b" ? &b_ : nullptr;
    });
    db_.registerDriver(driver_);
    // Values follow the attribute order of the relation, so {2, 30} is t 2 and city 30.
    a_.rows = {{1, 10}, {2, 30}};
    b_.rows = {{3, 30}};
  }

  static scheme unionOf(const tie::node& tree) {
    return scheme({relItem("a"), relItem("b")}, {aliased("a", "t", "n"), aliased("b", "u", "n")}, predItem(tree),
                  tie::kJoinUnion);
  }

  ::testing::NiceMock<querytest::FakeDriver> driver_{"mem1"};
  querytest::RecordingRelation a_{"a", {tie::attrInfo("t", tie::_int32), tie::attrInfo("city", tie::_int32)}};
  querytest::RecordingRelation b_{"b", {tie::attrInfo("u", tie::_int32), tie::attrInfo("city", tie::_int32)}};
  tie::base db_;
};

TEST_F(UnionPlanTest, EachMemberIsAskedWithItsOwnCopy) {
  auto tree = both(cmp(kEqualInt, tie::argNode("#union", "city"), tie::constNode(int32(30))),
                   cmp(kEqualInt, tie::argNode("n"), tie::constNode(int32(2))));
  query q(&db_, unionOf(*tree));
  ASSERT_TRUE(q.exec());
  // Exactly one request per member is expected; the assertion also guards the index 0 used below.
  ASSERT_EQ(a_.requests.size(), 1u);
  ASSERT_EQ(b_.requests.size(), 1u);
  // The conjunction arrives split into its two comparisons, and n has become a.t here and b.u in
  // the other member.
  EXPECT_EQ(a_.requests[0].predicates, (std::vector<std::string>{"(a.city == 30)", "(a.t == 2)"}));
  EXPECT_EQ(b_.requests[0].predicates, (std::vector<std::string>{"(b.city == 30)", "(b.u == 2)"}));
  EXPECT_EQ(a_.requests[0].outputs, (tie_engine::AttrNameList{attrName("a", "t")}));
  EXPECT_EQ(b_.requests[0].outputs, (tie_engine::AttrNameList{attrName("b", "u")}));
  EXPECT_TRUE(a_.requests[0].access.read && !a_.requests[0].access.update);
  EXPECT_EQ(q.queryPlanner().memberPredicates().size(), 2u);
  // The working predicate itself is not rewritten for a member.
  EXPECT_EQ(platform::utf16ToUtf8(q.queryPlanner().workingPredicate()->text()),
            "((#union.city == 30) and (n == 2))");
}

TEST_F(UnionPlanTest, MembersChooseByCostTimesThePreviousRowCount) {
  // b's second descriptor is cheaper, unless a's choice reports no rows.
  struct Case {
    std::int32_t aRows;
    size_t bChoice;
  } cases[] = {{2, 1}, {0, 0}};
  for (const Case& c : cases) {
    // The first value is the row count reported for a's descriptor. The two descriptors of b
    // differ only in the fourth value, 2 against 1. With 2 rows from a the second stays cheaper;
    // with 0 rows both products are 0 and the first one is kept.
    a_.costs = {{c.aRows, 0, 0, 1, 0, 0, 0, 0}};
    b_.costs = {{5, 0, 0, 2, 0, 0, 0, 0}, {5, 0, 0, 1, 0, 0, 0, 0}};
    query q(&db_, unionOf(tie::trueNode()));
    q.exec();
    const std::vector<tie_engine::curInfo*>& chosen = q.queryPlanner().unionDescriptors();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], a_.made.back());
    // made keeps growing over the cases, so b's two newest descriptors are counted from its end:
    // size - 2 is the first, size - 1 the second.
    EXPECT_EQ(chosen[1], b_.made[b_.made.size() - 2 + c.bChoice]) << c.aRows;
  }
}

TEST_F(UnionPlanTest, MemberWithoutDescriptorFailsWithThePlannersMessage) {
  // Without costs b offers no descriptor. The full and the restricted union fail in different
  // planner functions, and the messages, matched to the letter, tell them apart.
  b_.costs.clear();
  query full(&db_, unionOf(tie::trueNode()));
  EXPECT_EQ(errorOf([&] { full.exec(); }), "planner::createExecReadCross cannot prepare apropriate cursor for relation b");
  query restricted(&db_, unionOf(*uvcsName("b")));
  EXPECT_EQ(errorOf([&] { restricted.exec(); }),
            "planner::createExecReadUnionSingle cannot prepare apropriate cursor for relation b");
}

TEST_F(UnionPlanTest, RepeatedRestrictedExecutionsGiveBackWhatTheyReplace) {
  {
    // The inner block ends the query's life before the final counts, which include the descriptor
    // of the last plan and the cursors.
    query q(&db_, unionOf(*uvcsId(1)));
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(q.exec());
      ASSERT_TRUE(q.fetch());
      EXPECT_EQ(q.row().at(0).lo, 3);
      // Only the current plan's descriptor is still held.
      ASSERT_EQ(b_.made.size(), b_.released.size() + 1) << i;
    }
    // The restriction to member 1 keeps the planner from asking a for descriptors at all.
    EXPECT_TRUE(a_.made.empty());
    EXPECT_EQ(b_.requests.back().outputs, (tie_engine::AttrNameList{attrName("b", "u")}));
  }
  EXPECT_EQ(b_.made.size(), b_.released.size());
  EXPECT_EQ(b_.cursorsAlive, 0);
}

}  // namespace
