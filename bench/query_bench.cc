// Query engine: collation keys, match ranges, predicate nodes and rewriting.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "query_core/base.h"
#include "query_core/collate.h"
#include "query_core/node_bool.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/rewrite.h"

namespace {

// Names of 20 UTF-16 units from Latin, Latin-1, Greek and Cyrillic letters.
std::vector<std::u16string> makeNames(size_t count) {
  // The 44 characters each take one UTF-16 unit, so a single index picks a whole letter and never
  // half of a surrogate pair.
  const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz ÄÖÜßčšžΘεσαλДЖЩя-";
  // The fixed seed makes each call start the same sequence, so runs stay comparable and a short
  // list equals the start of a longer one.
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
  std::vector<std::u16string> names(count);
  for (std::u16string& name : names) {
    for (int i = 0; i < 20; ++i) name.push_back(letters[pick(rng)]);
  }
  return names;
}

void BM_WideToKey(benchmark::State& state) {
  tie::Collate collate;
  std::vector<std::u16string> names = makeNames(4096);
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the running index without a division and works only while the list length is
    // a power of two: i = 4096 gives 0 again. Change both numbers together.
    benchmark::DoNotOptimize(collate.wideToKey(names[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);  // UTF-16 units
}
BENCHMARK(BM_WideToKey);

void BM_MatchRangesMillionNames(benchmark::State& state) {
  tie::Collate collate;
  std::vector<std::u16string> names = makeNames(1000000);
  for (auto _ : state) {
    size_t found = 0;
    // Adding up the sizes makes the loop depend on each result, so no call can be dropped; one
    // iteration covers the whole million names.
    for (const std::u16string& name : names) found += collate.matchRanges(name, u"ves").size();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_MatchRangesMillionNames)->Unit(benchmark::kMillisecond);

void BM_EvalIntEquality(benchmark::State& state) {
  tie::argNode column("R", "A");
  // The column gets its value before the comparison is built from it. Both sides then hold the
  // integer 42, so the loop measures the case where equality holds.
  column.setValue(tie::atom(42, tie::_int));
  tie::cmpNode equality(13, column, tie::constNode(tie::atom(42, tie::_int)));
  for (auto _ : state) benchmark::DoNotOptimize(equality.eval());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EvalIntEquality);

void BM_DeepCopyComparison(benchmark::State& state) {
  tie::cmpNode join(13, tie::argNode("R", "A"), tie::argNode("S", "B"));
  for (auto _ : state) benchmark::DoNotOptimize(tie::deepCopyNode(join));
}
BENCHMARK(BM_DeepCopyComparison);

void BM_WordBeginEvalMillionRows(benchmark::State& state) {
  tie::base database;
  tie::WordsBeginWstringNode word(tie::argNode("R", "NAME"), tie::constNode(tie::atom(u"ves")));
  word.bind(database);
  std::vector<std::u16string> names = makeNames(1000000);
  // The rows are fed through the node's own left operand, not through the argNode given to the
  // constructor. The static_cast is unchecked and relies on that operand having been built as an
  // argNode.
  auto* column = static_cast<tie::argNode*>(word.left());
  tie::atom row;
  for (auto _ : state) {
    size_t found = 0;
    for (const std::u16string& name : names) {
      // One atom serves all rows; the new name must go into it and then into the column before
      // eval, or eval would judge the previous row.
      row.setWstring(name);
      column->setValue(row);
      found += word.eval();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);  // rows
}
BENCHMARK(BM_WordBeginEvalMillionRows)->Unit(benchmark::kMillisecond);

// and(c0, ..., c29) of comparisons R.Ai == i.
std::unique_ptr<tie::node> flatConjunction(int count) {
  auto conjunction = std::make_unique<tie::andNode>();
  for (int i = 0; i < count; ++i) {
    std::string attribute = "A";
    attribute += std::to_string(i);
    // Each comparison has its own attribute and constant, for example R.A3 == 3 for i = 3, so no
    // two children are alike.
    conjunction->addChild(std::make_unique<tie::cmpNode>(13, tie::argNode("R", attribute),
                                                         tie::constNode(tie::atom(i, tie::_int))));
  }
  return conjunction;
}

void BM_RewriteFlatConjunction30(benchmark::State& state) {
  tie_engine::rewrite rules;
  tie_engine::addBuiltinRules(rules);
  // Thirty comparisons of three nodes each under one conjunction make 91 nodes. The tree is built
  // outside the timed loop.
  std::unique_ptr<tie::node> predicate = flatConjunction(30);
  for (auto _ : state) benchmark::DoNotOptimize(rules.apply(*predicate));
}
BENCHMARK(BM_RewriteFlatConjunction30)->Unit(benchmark::kMicrosecond);

void BM_DeepCopyTree50(benchmark::State& state) {
  // A conjunction of 16 comparisons and one more comparison's conjunction:
  // 1 + 16 * 3 + 1 = 50 nodes.
  std::unique_ptr<tie::node> tree = flatConjunction(16);
  // This single constant is the fiftieth node, after the conjunction and the 48 nodes of the
  // comparisons.
  tree->addChild(std::make_unique<tie::trueNode>());
  for (auto _ : state) benchmark::DoNotOptimize(tie::deepCopyNode(*tree));
}
BENCHMARK(BM_DeepCopyTree50)->Unit(benchmark::kMicrosecond);

}  // namespace
