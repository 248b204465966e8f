// A read over one relation executed again keeps its executor and cursor: each
// execution must still see its own parameter values and the rows as they are
// then, and whatever a relation keeps for one execution only must still go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "storage/driver_mem1.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "support/test_support.h"
#include "support/transient_index.h"

namespace {

using querytest::kEqualInt;
using querytest::int32;
using querytest::Row;

using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;
using Pairs = std::vector<std::pair<int, int>>;

projItem item(const std::string& attribute) { return projItem(attrName("R", attribute)); }

tie::attrInfo attribute(const std::string& name) {
  tie::attrInfo a(name, tie::_int32);
  a.notNull = true;
  return a;
}

void insertAB(tie::base& db, const std::vector<Row>& rows) {
  query q(&db, scheme(tie::kQueryInsert, {item("A"), item("B")}, predItem()));
  ASSERT_TRUE(q.exec());
  for (const Row& r : rows) q.seek(r);
  q.reset(true, true);
}

// SELECT A, B FROM R WHERE A = p, over the relation named `name`.
scheme byA(const std::string& name) {
  tie::cmpNode equal(kEqualInt, tie::argNode("R", "A"), tie::argNode("p"));
  return scheme({relItem(name, "R")}, {item("A"), item("B")}, predItem(equal), tie::kJoinCross);
}

Pairs run(query& q, int key) {
  q.parameter("p", int32(key));
  Pairs found;
  if (!q.exec()) return found;
  while (q.fetch()) found.emplace_back(q.row()[0].lo, q.row()[1].lo);
  return found;
}

const std::vector<Row> kRows = {{int32(1), int32(10)}, {int32(2), int32(20)}, {int32(3), int32(30)},
                                {int32(2), int32(21)}};

using QueryIndex = testsupport::TransientIndex;

// Relation R written with kRows (indexed on A when asked), read through a
// second driver over the folder, which knows it by its file name "r".
class KeptFileReadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    {
      tie_engine::driverTtr writer(folder(), true, false);
      tie::base db;
      db.registerDriver(writer);
      tie_engine::relation* r = db.createRelation("ttr", "R", {attribute("A"), attribute("B")}, u"");
      insertAB(db, kRows);
      if (GetParam()) r->createIndex("r_a", {"A"}, "");
    }
    reader_ = std::make_unique<tie_engine::driverTtr>(folder(), true, false);
    db_.registerDriver(*reader_);
  }
  void TearDown() override {
    if (reader_) reader_->openRelationsWithPrefix("", false);
  }

  std::u16string folder() const { return platform::utf8ToUtf16(dir_.path() + "/"); }
  tie_engine::relationTtr2& relation() { return static_cast<tie_engine::relationTtr2&>(*reader_->getRelation("r")); }

  testsupport::TempDir dir_;
  std::unique_ptr<tie_engine::driverTtr> reader_;
  tie::base db_;
};

TEST_P(KeptFileReadTest, EachExecutionFindsItsOwnKey) {
  reader_->openRelationsWithPrefix("", true);
  query q(&db_, byA("r"));
  const std::vector<std::pair<int, Pairs>> cases = {
      {2, {{2, 20}, {2, 21}}}, {9, {}}, {1, {{1, 10}}}, {3, {{3, 30}}}, {2, {{2, 20}, {2, 21}}}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(run(q, key), expected) << "A = " << key;
  // Executed again before the rows were fetched, and in the middle of them.
  q.parameter("p", int32(2));
  ASSERT_TRUE(q.exec());
  ASSERT_TRUE(q.exec());
  ASSERT_TRUE(q.fetch());
  EXPECT_EQ(run(q, 3), (Pairs{{3, 30}}));
  q.reset(false, false);
}

TEST_P(KeptFileReadTest, AQuerysTransientIndexServesOneExecution) {
  reader_->openRelationsWithPrefix("", true);
  query q(&db_, byA("r"));
  relation().takeIndex("mure1", std::make_unique<QueryIndex>(&q));
  EXPECT_EQ(run(q, 1), (Pairs{{1, 10}}));
  EXPECT_TRUE(relation().hasIndex("mure1"));
  EXPECT_EQ(run(q, 3), (Pairs{{3, 30}}));
  EXPECT_FALSE(relation().hasIndex("mure1"));
  q.reset(false, false);
}

TEST_P(KeptFileReadTest, OnlyCursorsOverTheKeptFileRestart) {
  tie_engine::relationTtr2& r = relation();
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags read;
  read.read = true;
  r.createCursorInfo(infos, "r", read, {}, {}, {});
  int owner = 0;
  auto restarts = [&] {
    std::unique_ptr<tie_engine::cursor> c = r.createCursor(*infos[0], {}, {});
    c->setOwnerTag(&owner);
    const bool answer = r.restartsCursor(*c);
    r.releaseCursor(std::move(c));
    return answer;
  };
  // A cursor with a file of its own: the relation's file may be replaced
  // before the next execution.
  EXPECT_FALSE(restarts());
  r.setPersistent(true);
  EXPECT_TRUE(restarts());
  int otherOwner = 0;
  r.takeIndex("mure1", std::make_unique<QueryIndex>(&otherOwner));
  EXPECT_TRUE(restarts());
  r.takeIndex("mure2", std::make_unique<QueryIndex>(&owner));
  EXPECT_FALSE(restarts());
  r.setPersistent(false);
  r.releaseCursorInfo(infos[0]);
}

INSTANTIATE_TEST_SUITE_P(ScanAndIndex, KeptFileReadTest, ::testing::Bool());

// Relation R written by this process (indexed on A when asked) and read
// through the driver that wrote it, with no persistent opening.
class WrittenReadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    db_.registerDriver(driver_);
    relation_ = db_.createRelation("ttr", "R", {attribute("A"), attribute("B")}, u"");
    insertAB(db_, kRows);
    if (GetParam()) relation_->createIndex("r_a", {"A"}, "");
  }

  testsupport::TempDir dir_;
  tie_engine::driverTtr driver_{platform::utf8ToUtf16(dir_.path() + "/"), true, false};
  tie::base db_;
  tie_engine::relation* relation_ = nullptr;
};

TEST_P(WrittenReadTest, ReadsTheFilesItWroteWhateverThePathsNameLater) {
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags read;
  read.read = true;
  relation_->createCursorInfo(infos, "R", read, {}, {}, {});
  std::unique_ptr<tie_engine::cursor> c = relation_->createCursor(*infos[0], {}, {});
  EXPECT_TRUE(relation_->restartsCursor(*c));
  relation_->releaseCursor(std::move(c));
  relation_->releaseCursorInfo(infos[0]);

  query q(&db_, byA("R"));
  EXPECT_EQ(run(q, 2), (Pairs{{2, 20}, {2, 21}}));
  // The paths now name files that are neither a relation nor an index.
  for (const char* name : {"r.ttr", "r_A.thn"}) {
    const std::string other = dir_.file("other");
    testsupport::writeFile(other, "not a file of this engine");
    std::filesystem::rename(other, dir_.file(name));
  }
  const std::vector<std::pair<int, Pairs>> cases = {{1, {{1, 10}}}, {9, {}}, {2, {{2, 20}, {2, 21}}}, {3, {{3, 30}}}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(run(q, key), expected) << "A = " << key;
  query fresh(&db_, byA("R"));
  EXPECT_EQ(run(fresh, 3), (Pairs{{3, 30}}));
  fresh.reset(false, false);
  q.reset(false, false);
}

// The indexes a kept read found its rows through may go, or others come,
// between its executions; an index on B stays throughout.
TEST_P(WrittenReadTest, KeptReadFollowsTheIndexesOfTheRelation) {
  relation_->createIndex("r_b", {"B"}, "");
  query q(&db_, byA("R"));
  EXPECT_EQ(run(q, 2), (Pairs{{2, 20}, {2, 21}}));
  if (GetParam()) {
    relation_->dropIndex("r_a");
  } else {
    relation_->createIndex("r_a", {"A"}, "");
  }
  const std::vector<std::pair<int, Pairs>> cases = {{1, {{1, 10}}}, {9, {}}, {2, {{2, 20}, {2, 21}}}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(run(q, key), expected) << "A = " << key;
  q.reset(false, false);
}

INSTANTIATE_TEST_SUITE_P(ScanAndIndex, WrittenReadTest, ::testing::Bool());

tie::attrInfo textAttribute(const std::string& name) {
  tie::attrInfo a(name, tie::_wstring);
  a.notNull = true;
  return a;
}

// Relation T of `columns` holding `rows`, written into `folder` by a driver
// of its own, with the index `indexName` on `key`.
void writeT(const std::u16string& folder, const std::vector<tie::attrInfo>& columns, const std::vector<Row>& rows,
            const std::string& indexName, const std::string& key) {
  tie_engine::driverTtr writer(folder, true, false);
  tie::base db;
  db.registerDriver(writer);
  tie_engine::relation* r = db.createRelation("ttr", "T", columns, u"");
  std::vector<projItem> values;
  for (const tie::attrInfo& column : columns) values.push_back(projItem(attrName("T", column.name)));
  querytest::insertRows(db, values, rows);
  r->createIndex(indexName, {key}, "");
}

// A kept cursor's predicate takes each execution's text, whose collation key
// its binding derives, also where the comparison lies below another node.
TEST(KeptTextReadTest, EachExecutionMatchesItsOwnText) {
  constexpr int kEqualWstring = 37;
  testsupport::TempDir dir;
  const std::u16string folder = platform::utf8ToUtf16(dir.path() + "/");
  std::vector<Row> rows;
  int a = 0;
  for (const char16_t* text : {u"Alder", u"alder", u"Aldwick", u"Birch", u"Beech"}) {
    rows.push_back({int32(a++), tie::atom(std::u16string(text))});
  }
  writeT(folder, {attribute("A"), textAttribute("N")}, rows, "t_n", "N");
  tie_engine::driverTtr reader(folder, true, false);
  tie::base db;
  db.registerDriver(reader);
  reader.openRelationsWithPrefix("", true);
  auto rowsOf = [&](query& q, const char16_t* text) {
    q.parameter("p", tie::atom(std::u16string(text)));
    std::vector<int> found;
    if (q.exec()) {
      while (q.fetch()) found.push_back(q.row()[0].lo);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<projItem> columns = {projItem(attrName("T", "A"))};
  auto byEqual = [&] {
    return scheme({relItem("t", "T")}, columns,
                  predItem(tie::cmpNode(kEqualWstring, tie::argNode("T", "N"), tie::argNode("p"))), tie::kJoinCross);
  };
  auto byPrefix = [&] {
    return scheme({relItem("t", "T")}, columns,
                  predItem(tie::BeginLikeWstringNode(tie::argNode("T", "N"), tie::argNode("p"))), tie::kJoinCross);
  };
  auto byOtherPrefix = [&] {
    tie::notNode outside;
    outside.addChild(std::make_unique<tie::BeginLikeWstringNode>(tie::argNode("T", "N"), tie::argNode("p")));
    return scheme({relItem("t", "T")}, columns, predItem(outside), tie::kJoinCross);
  };
  enum Kind { kEqual, kPrefix, kOtherPrefix };
  auto schemeOf = [&](Kind kind) {
    return kind == kEqual ? byEqual() : kind == kPrefix ? byPrefix() : byOtherPrefix();
  };
  query kept[] = {query(&db, byEqual()), query(&db, byPrefix()), query(&db, byOtherPrefix())};
  // Each kept query's rows against those of a query made for the one text.
  struct Case {
    Kind kind;
    const char16_t* text;
    std::size_t atLeast;  // rows
  };
  const Case cases[] = {
      {kEqual, u"Birch", 1},     {kEqual, u"Alder", 1},     {kEqual, u"Oak", 0},       {kEqual, u"Beech", 1},
      {kPrefix, u"Ald", 2},      {kPrefix, u"B", 2},        {kPrefix, u"Bi", 1},       {kPrefix, u"x", 0},
      {kPrefix, u"Aldw", 1},     {kOtherPrefix, u"Ald", 2}, {kOtherPrefix, u"B", 3},   {kOtherPrefix, u"x", 5},
      {kOtherPrefix, u"Bi", 4},
  };
  for (const Case& c : cases) {
    query fresh(&db, schemeOf(c.kind));
    const std::vector<int> want = rowsOf(fresh, c.text);
    fresh.reset(false, false);
    EXPECT_EQ(rowsOf(kept[c.kind], c.text), want) << platform::utf16ToUtf8(c.text);
    EXPECT_GE(want.size(), c.atLeast) << platform::utf16ToUtf8(c.text);
  }
  for (query& q : kept) q.reset(false, false);
  reader.openRelationsWithPrefix("", false);
}

// A kept read executed with one value after another answers each as a query
// made for that value does: through the hash lists of either entry width,
// each refilled from one execution to the next, and through a scan; a null
// value finds nothing, and a parameter left without a value fails each time
// as a new query fails, the values after it finding their rows again.
TEST(KeptReadValuesTest, EachValueIsAnsweredAsANewQueryAnswersIt) {
  tie::atom null;
  null.setNull(tie::_int32);
  // No value: the error; else the rows.
  using Outcome = std::optional<Pairs>;
  const std::vector<std::pair<tie::atom, Outcome>> cases = {
      {int32(2), Pairs{{2, 20}, {2, 21}}}, {int32(1), Pairs{{1, 10}}}, {null, Pairs{}},
      {int32(9), Pairs{}},                 {tie::atom(), std::nullopt}, {int32(2), Pairs{{2, 20}, {2, 21}}},
      {tie::atom(), std::nullopt},         {int32(3), Pairs{{3, 30}}},  {int32(2), Pairs{{2, 20}, {2, 21}}}};
  auto outcome = [](query& q, const tie::atom& value) -> Outcome {
    q.parameter("p", value);
    Pairs found;
    try {
      if (!q.exec()) return found;
      while (q.fetch()) found.emplace_back(q.row()[0].lo, q.row()[1].lo);
    } catch (const tie::tieError&) {
      return std::nullopt;
    }
    return found;
  };
  // No index, 16-bit entries (a small relation's default) and 32-bit ones.
  for (const char* options : {static_cast<const char*>(nullptr), "", "size"}) {
    SCOPED_TRACE(options == nullptr ? "scan" : options);
    testsupport::TempDir dir;
    const std::u16string folder = platform::utf8ToUtf16(dir.path() + "/");
    {
      tie_engine::driverTtr writer(folder, true, false);
      tie::base db;
      db.registerDriver(writer);
      tie_engine::relation* r = db.createRelation("ttr", "R", {attribute("A"), attribute("B")}, u"");
      insertAB(db, kRows);
      if (options != nullptr) r->createIndex("r_a", {"A"}, options);
    }
    tie_engine::driverTtr reader(folder, true, false);
    tie::base db;
    db.registerDriver(reader);
    reader.openRelationsWithPrefix("", true);
    query kept(&db, byA("r"));
    for (const auto& [value, expected] : cases) {
      const std::string text = platform::utf16ToUtf8(value.text());
      query fresh(&db, byA("r"));
      EXPECT_EQ(outcome(fresh, value), expected) << text;
      fresh.reset(false, false);
      EXPECT_EQ(outcome(kept, value), expected) << text;
    }
    kept.reset(false, false);
    reader.openRelationsWithPrefix("", false);
  }
}

// A kept read whose predicates share parameters answers each execution's
// values as a query made for them does: a parameter that several argument
// nodes take takes every value into each of them, beside a collation whose
// pattern follows its text, and the parameters keep apart.
TEST(KeptReadValuesTest, SharedParametersReachEveryPredicateThatNamesThem) {
  static constexpr int kLesserEqualInt = 17;
  static constexpr int kNotEqualInt = 14;
  testsupport::TempDir dir;
  const std::u16string folder = platform::utf8ToUtf16(dir.path() + "/");
  std::vector<Row> rows;
  int a = 0;
  for (const char16_t* text :
       {u"Alder", u"Aldwick", u"Birch", u"Beech", u"Bay", u"Alder", u"Bank", u"Alder", u"Beech"}) {
    rows.push_back({int32(a), int32(a % 3), tie::atom(std::u16string(text))});
    ++a;
  }
  writeT(folder, {attribute("A"), attribute("B"), textAttribute("N")}, rows, "t_b", "B");
  tie_engine::driverTtr reader(folder, true, false);
  tie::base db;
  db.registerDriver(reader);
  reader.openRelationsWithPrefix("", true);
  // A <= p AND B = q AND A != q, and with a text AND N like r.
  auto schemeOf = [](bool text) {
    tie::andNode all;
    all.addChild(std::make_unique<tie::cmpNode>(kLesserEqualInt, tie::argNode("T", "A"), tie::argNode("p")));
    all.addChild(std::make_unique<tie::cmpNode>(kEqualInt, tie::argNode("T", "B"), tie::argNode("q")));
    all.addChild(std::make_unique<tie::cmpNode>(kNotEqualInt, tie::argNode("T", "A"), tie::argNode("q")));
    if (text) all.addChild(std::make_unique<tie::BeginLikeWstringNode>(tie::argNode("T", "N"), tie::argNode("r")));
    return scheme({relItem("t", "T")}, {projItem(attrName("T", "A"))}, predItem(all), tie::kJoinCross);
  };
  struct Case {
    int p, q;
    const char16_t* r;      // null: no text
    std::vector<int> want;  // A of the rows
  };
  // B = a % 3; A != q leaves out the row of each B whose A is that B.
  const Case cases[] = {
      {9, 0, nullptr, {3, 6}}, {9, 1, nullptr, {4, 7}}, {9, 0, nullptr, {3, 6}}, {5, 0, nullptr, {3}},
      {9, 2, nullptr, {5, 8}}, {2, 2, nullptr, {}},     {4, 1, nullptr, {4}},    {9, 0, u"B", {3, 6}},
      {9, 1, u"Al", {7}},      {9, 0, u"Al", {}},       {5, 0, u"B", {3}},       {9, 1, u"B", {4}},
      {6, 0, u"Ba", {6}},      {9, 2, u"A", {5}},       {2, 2, u"B", {}},        {9, 2, u"B", {8}},
  };
  auto rowsOf = [](query& q, const Case& c) {
    q.parameter("p", int32(c.p));
    q.parameter("q", int32(c.q));
    if (c.r != nullptr) q.parameter("r", tie::atom(std::u16string(c.r)));
    std::vector<int> found;
    if (q.exec()) {
      while (q.fetch()) found.push_back(q.row()[0].lo);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  query kept[] = {query(&db, schemeOf(false)), query(&db, schemeOf(true))};
  for (const Case& c : cases) {
    const bool text = c.r != nullptr;
    const std::string trace =
        std::to_string(c.p) + " " + std::to_string(c.q) + " " + (text ? platform::utf16ToUtf8(c.r) : "");
    query fresh(&db, schemeOf(text));
    EXPECT_EQ(rowsOf(fresh, c), c.want) << trace;
    fresh.reset(false, false);
    EXPECT_EQ(rowsOf(kept[text], c), c.want) << trace;
  }
  for (query& q : kept) q.reset(false, false);
  reader.openRelationsWithPrefix("", false);
}

TEST(KeptMemoryReadTest, RowsAddedBetweenExecutionsAreSeen) {
  tie_engine::driverMem1 mem1;
  tie::base db;
  db.registerDriver(mem1);
  db.createRelation("mem1", "R", {attribute("A"), attribute("B")}, u"");
  insertAB(db, {kRows[0], kRows[1]});
  query q(&db, byA("R"));
  EXPECT_EQ(run(q, 2), (Pairs{{2, 20}}));
  EXPECT_EQ(run(q, 3), Pairs{});
  insertAB(db, {kRows[2], kRows[3]});
  EXPECT_EQ(run(q, 3), (Pairs{{3, 30}}));
  EXPECT_EQ(run(q, 2), (Pairs{{2, 20}, {2, 21}}));
}

}  // namespace
