// Query engine: single-relation reads, kept-plan point queries, planning, and
// nested-loop joins over in-memory relations.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "query/engine/exec_single.h"
#include "query/engine/planner.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "storage/driver_mem1.h"

namespace {

// Times four uses of the query engine over in-memory relations: a full read of one relation, a
// point query, preparation with planning, and a join of two relations. The first three fill
// relation T through Fixture, while the join makes and fills its own A and B. Relations,
// predicates and schemes are built before each timed loop, so the loops hold the engine's work
// alone. Rows go in through an insert query that is executed once, given each row by seek, and
// then reset.
tie::atom int32(int value) { return tie::atom(value, tie::_int32); }

// A base with an in-memory relation T (ID, K, V) of `rows` rows: ID 0, 1, ...,
// K = ID % 1000, V = ID * 7 % 101.
struct Fixture {
  // The driver is registered first because createRelation asks for it by the name "mem1". The
  // values of a row follow the order of the insert's projection: i = 1500 gives ID 1500, K 500 and
  // V 10500 % 101 = 97. The product i * 7 stays far inside int for the 1,000 and 100,000 rows used
  // here.
  explicit Fixture(int rows) {
    db.registerDriver(mem1);
    std::vector<tie::attrInfo> columns;
    for (const char* name : {"ID", "K", "V"}) columns.emplace_back(name, tie::_int32);
    t = db.createRelation("mem1", "T", columns, u"");
    tie::query insert(&db, tie::scheme(tie::kQueryInsert,
                                       {tie::projItem(attrName("T", "ID")), tie::projItem(attrName("T", "K")),
                                        tie::projItem(attrName("T", "V"))},
                                       tie::predItem()));
    insert.exec();
    for (int i = 0; i < rows; ++i) insert.seek({int32(i), int32(i % 1000), int32(i * 7 % 101)});
    insert.reset(true, true);
  }

  // Declared before db so that it is destroyed after it: db is given this driver when the fixture
  // is built.
  tie_engine::driverMem1 mem1;
  tie::base db;
  tie_engine::relation* t = nullptr;
};

void BM_ReadSingleRows(benchmark::State& state) {
  Fixture f(100000);
  tie::trueNode always;
  std::vector<tie_engine::curInfo*> descriptors;
  // The cursor description is made once, and each iteration only builds a reader over it. The
  // predicate node is passed by address, so it stays on the stack until the description has been
  // released.
  f.t->createCursorInfo(descriptors, "T", {true, false, false, false}, {&always},
                        {attrName("T", "ID"), attrName("T", "V")}, {});
  int64_t rows = 0;
  for (auto _ : state) {
    tie_engine::execReadSingle read(*descriptors[0]);
    // exec answers whether there is a first row and next whether there is another, so the body
    // runs only with a row in place.
    for (bool more = read.exec(); more; more = read.next()) {
      benchmark::DoNotOptimize(read.output()[1].lo);
      ++rows;
    }
  }
  f.t->releaseCursorInfo(descriptors[0]);
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ReadSingleRows)->Unit(benchmark::kMillisecond);

void BM_KeptPlanPointQuery(benchmark::State& state) {
  Fixture f(1000);
  tie::cmpNode byId(13, tie::argNode("T", "ID"), tie::argNode("p"));
  // One query object serves every iteration, and only the value of "p" changes between runs.
  tie::query q(&f.db, tie::scheme({tie::relItem("T")}, {tie::projItem(attrName("T", "V"))}, tie::predItem(byId),
                                  tie::kJoinCross));
  int id = 0;
  for (auto _ : state) {
    q.parameter("p", int32(id));
    // 317 shares no factor with 1000, so the IDs run 0, 317, 634, 951, 268 and so on, through all
    // 1,000 before one repeats. Each is an ID the fixture inserted.
    id = (id + 317) % 1000;
    if (q.exec() && q.fetch()) benchmark::DoNotOptimize(q.row()[0].lo);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeptPlanPointQuery);

void BM_PrepareAndPlanFiveConjuncts(benchmark::State& state) {
  Fixture f(1000);
  tie::andNode all;
  const char* attributes[] = {"ID", "K", "V", "ID", "K"};
  for (int i = 0; i < 5; ++i) {
    // The comparison codes run 15, 16, 17, 18, 15, and each conjunct has a parameter of its own,
    // p0 to p4. Five values are supplied below to match.
    all.addChild(std::make_unique<tie::cmpNode>(15 + (i % 4), tie::argNode("T", attributes[i]),
                                                tie::argNode("p" + std::to_string(i))));
  }
  tie::scheme s({tie::relItem("T")}, {tie::projItem(attrName("T", "ID"))}, tie::predItem(all), tie::kJoinCross);
  std::vector<tie::atom> values;
  for (int i = 0; i < 5; ++i) values.push_back(int32(i));
  tie_engine::planner p;
  for (auto _ : state) {
    // Preparation is repeated inside the loop, so it is timed along with planning. The executor is
    // made but not run, and the cursors are released before the next round prepares again.
    p.prepare(s, f.db);
    benchmark::DoNotOptimize(p.createExecutor(s, f.db, values));
    p.releaseCursors();
  }
}
BENCHMARK(BM_PrepareAndPlanFiveConjuncts)->Unit(benchmark::kMicrosecond);

// A join of two 1,000-row relations on a key: each outer row tests every
// inner row, so one read is 1,000,000 inner row tests.
void BM_NestedLoopJoin(benchmark::State& state) {
  tie_engine::driverMem1 mem1;
  tie::base db;
  db.registerDriver(mem1);
  for (const char* name : {"A", "B"}) {
    db.createRelation("mem1", name, {tie::attrInfo("id", tie::_int32), tie::attrInfo("k", tie::_int32)}, u"");
    tie::query insert(&db, tie::scheme(tie::kQueryInsert,
                                       {tie::projItem(attrName(name, "id")), tie::projItem(attrName(name, "k"))},
                                       tie::predItem()));
    insert.exec();
    // 7919 shares no factor with 1000, so k takes each value from 0 to 999 once, in scattered
    // order: 0, 919, 838, 757. Both relations get the same rows, so a key has exactly one equal in
    // the other relation.
    for (int i = 0; i < 1000; ++i) insert.seek({int32(i), int32((i * 7919) % 1000)});
    insert.reset(true, true);
  }
  tie::cmpNode on(13, tie::argNode("A", "k"), tie::argNode("B", "k"));
  tie::query q(&db, tie::scheme({tie::relItem("A"), tie::relItem("B")},
                                {tie::projItem(attrName("A", "id")), tie::projItem(attrName("B", "id"))},
                                tie::predItem(on), tie::kJoinCross));
  for (auto _ : state) {
    int rows = 0;
    if (q.exec()) {
      while (q.fetch()) ++rows;
    }
    benchmark::DoNotOptimize(rows);
  }
  // Counts inner row tests, 1,000 x 1,000 per read, and not joined rows. The factor has to follow
  // the row counts above.
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_NestedLoopJoin)->Unit(benchmark::kMillisecond);

}  // namespace
