// The bidirectional search on hand-made graphs: progress calls, shared
// seeds, dry sides, equal totals, cost limits and continued phases, and
// the queue and predecessor store it is built from.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "routing/BinGraph2.h"
#include "routing/DualRouting.h"
#include "routing/PackedRepository.h"
#include "routing/graph_fixture.h"

namespace {

using graph_fixture::describe;
using graph_fixture::edge;
using graph_fixture::OpenGraph;
using graph_fixture::writeGraph;

// A forward-only chain of `count` edges of 1000 dm: node 2e leads to 2e + 2.
std::string chain(const testsupport::TempDir& dir, int count) {
  std::vector<std::string> edges;
  for (int e = 0; e < count; ++e) edges.push_back(edge(e, e + 1, 1000, 0x0800));
  return writeGraph(dir, "chain" + std::to_string(count), describe(5, edges));
}

// Counts the expansions of every node.
class CountingAdjacency : public AbstractGraph {
 public:
  explicit CountingAdjacency(AbstractGraph* inner) : inner_(inner) {}
  void neighbours(uint32_t node, NodeList& out) override {
    ++expanded[node];
    inner_->neighbours(node, out);
  }
  int32_t stepCost(uint32_t a, uint32_t b) override { return inner_->stepCost(a, b); }
  std::map<uint32_t, int> expanded;

 private:
  AbstractGraph* inner_;
};

// A bidirectional search of route type 0 (or the one given) over one graph
// file.
struct Search {
  OpenGraph g;
  BinGraph2 forwardGraph;
  BinGraph2Inverse backwardGraph;
  CountingAdjacency forward{&forwardGraph};
  CountingAdjacency backward{&backwardGraph};
  PackedRepository::BackwardGraph forwardIndex{&g.graph};
  PackedRepository::ForwardGraph backwardIndex{&g.graph};
  PackedRepository forwardStore{&forwardIndex};
  PackedRepository backwardStore{&backwardIndex};
  FastPriorityQueue forwardQueue;
  FastPriorityQueue backwardQueue;
  DualRouting routing;
  std::vector<uint32_t> result;
  Search(const std::string& path, int32_t costLimit = 0, uint32_t stepLimit = DualRouting::kNoStepLimit,
         int32_t routeType = 0)
      : g(path),
        forwardGraph(&g.graph, routeType, 0, 0),
        backwardGraph(&g.graph, routeType, 0, 0),
        routing(&forward, &forwardStore, &forwardQueue, &backward, &backwardStore, &backwardQueue, costLimit,
                stepLimit) {
    EXPECT_TRUE(g.opened);
  }
  bool run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends) {
    return routing.run(starts, ends, result);
  }
};

int calls = 0;
bool countCall(void*) {
  ++calls;
  return false;
}
bool stopAtOnce(void*) {
  ++calls;
  return true;
}

TEST(SearchDetailsTest, ProgressIsAskedEveryThousandAndTwoCycles) {
  testsupport::TempDir dir;
  struct Case {
    int edges;
    ProgressFunction function;
    int calls;
    bool found;
  };
  const Case cases[] = {{10000, countCall, 4, true}, {10000, stopAtOnce, 1, false}, {1500, stopAtOnce, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edges);
    Search s(chain(dir, c.edges));
    calls = 0;
    s.routing.setCallback(c.function, nullptr);
    EXPECT_EQ(s.run({{0, 0}}, {{uint32_t(2 * (c.edges - 1)), 0}}), c.found);
    EXPECT_EQ(calls, c.calls);
    if (c.found) {
      ASSERT_EQ(s.result.size(), size_t(c.edges));
      EXPECT_EQ(s.result.front(), 0u);
      EXPECT_EQ(s.result.back(), uint32_t(2 * (c.edges - 1)));
    } else {
      EXPECT_TRUE(s.result.empty());
    }
  }
}

TEST(SearchDetailsTest, SharedSeedsAndDrySides) {
  testsupport::TempDir dir;
  Search s(chain(dir, 20));
  // A node seeded on both sides is a path of its own: the cheaper total.
  EXPECT_TRUE(s.run({{10, 30}, {11, 70}}, {{10, 50}, {11, 20}}));
  EXPECT_EQ(s.result, std::vector<uint32_t>{10});
  EXPECT_TRUE(s.run({{14, 5}}, {{14, 3}}));
  EXPECT_EQ(s.result, std::vector<uint32_t>{14});
  // Without seed meetings the path must come round to such a node, and on
  // a one-way chain it cannot.
  s.routing.setSeedMeetings(false);
  EXPECT_FALSE(s.run({{10, 30}, {11, 70}}, {{10, 50}, {11, 20}}));
  EXPECT_FALSE(s.run({{14, 5}}, {{14, 3}}));
  EXPECT_TRUE(s.result.empty());
  s.routing.setSeedMeetings(true);
  // No connection against the one-way chain.
  EXPECT_FALSE(s.run({{14, 0}}, {{4, 0}}));
  EXPECT_TRUE(s.result.empty());
  // The forward side settles its five nodes and runs dry while the backward
  // side is still busy with the cheap end seed's chain; it goes on alone
  // and meets at last.
  EXPECT_TRUE(s.run({{30, 0}}, {{28, 0}, {38, 100000}}));
  EXPECT_EQ(s.result, (std::vector<uint32_t>{30, 32, 34, 36, 38}));
}

TEST(SearchDetailsTest, EqualTotalsMeetAtTheSmallerNode) {
  testsupport::TempDir dir;
  // Edge 50 (node 100) ends at junction 1; edges 1 and 2 (nodes 2 and 4)
  // both run from junction 1 to 2; edge 100 (node 200) leaves junction 2.
  // The other edges lie apart.
  {
    std::vector<std::string> edges;
    for (int e = 0; e <= 100; ++e) edges.push_back(edge(1000 + 2 * e, 1001 + 2 * e, 10, 0x20800));
    edges[50] = edge(0, 1, 10, 0x20800);
    edges[1] = edge(1, 2, 10, 0x20800);
    edges[2] = edge(1, 2, 10, 0x20800);
    edges[100] = edge(2, 3, 10, 0x20800);
    Search s(writeGraph(dir, "g", describe(5, edges)));
    EXPECT_TRUE(s.run({{100, 10}}, {{200, 10}}));
    EXPECT_EQ(s.result, (std::vector<uint32_t>{100, 2, 200}));
  }
}

TEST(SearchDetailsTest, LongEdgesNeitherWrapNorDrawTheRoute) {
  testsupport::TempDir dir;
  // From junction 1 to junction 2 runs one long edge (edge 1), and a detour
  // of two short edges through junction 3, which is the route. The long
  // edge is as long as the greatest cost, whose sum with any other would
  // wrap; as long as reads as a negative cost; or, at the fixture's 50 km/h
  // (time factor 327), as long as a time product in 32 bits wraps to 143,
  // a cost of 0.
  struct Case {
    unsigned length;
    int32_t routeType;
  };
  for (const Case c : {Case{0x7FFFFFFF, 0}, Case{0xFFFFFFFF, 0}, Case{0x7FFFFFFF, 1}, Case{13134457, 1}}) {
    SCOPED_TRACE(testing::Message() << c.length << " type " << c.routeType);
    const std::vector<std::string> edges = {edge(0, 1, 10, 0x0800), edge(1, 2, c.length, 0x0800),
                                            edge(1, 3, 10, 0x0800), edge(3, 2, 10, 0x0800),
                                            edge(2, 4, 10, 0x0800)};
    Search s(writeGraph(dir, "long" + std::to_string(c.length), describe(4, edges)), 0, DualRouting::kNoStepLimit,
             c.routeType);
    EXPECT_TRUE(s.run({{0, 10}}, {{8, 10}}));
    EXPECT_EQ(s.result, (std::vector<uint32_t>{0, 4, 6, 8}));
  }
}

TEST(SearchDetailsTest, CostLimitedPhasesContinueWithoutReexpanding) {
  testsupport::TempDir dir;
  // A first phase of one cycle (cost limit 1, step limit 0) seeds both sides.
  Search s(chain(dir, 40), 1, 0);
  EXPECT_FALSE(s.run({{0, 0}}, {{78, 0}}));
  EXPECT_FALSE(s.routing.searchCore(5000, s.result, 1, DualRouting::kNoStepLimit));
  // The forward side stopped after settling the entry of cost 6000 (node 12).
  EXPECT_TRUE(s.forwardStore.contains(12));
  EXPECT_FALSE(s.forwardStore.contains(14));
  EXPECT_FALSE(s.backwardStore.contains(76));
  EXPECT_TRUE(s.routing.searchCore(0, s.result, 0, DualRouting::kNoStepLimit));
  EXPECT_EQ(s.result.size(), 40u);
  for (CountingAdjacency* side : {&s.forward, &s.backward}) {
    for (const auto& [node, times] : side->expanded) EXPECT_EQ(times, 1) << node;
  }
}

TEST(SearchDetailsTest, QueuePopsByCostThenHeapOrder) {
  FastPriorityQueue queue;
  for (uint32_t node : {1u, 2u, 3u}) queue.push({node, 7, QueueEntry::kNoPredecessor});
  QueueEntry entry;
  std::vector<uint32_t> order;
  for (uint32_t i = 0; queue.entryAt(i, entry); ++i) order.push_back(entry.node);
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 2}));
  order.clear();
  while (queue.pop(entry)) order.push_back(entry.node);
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 2}));

  for (int32_t cost : {50, -3, 20, 20, 7, 100, 0}) queue.push({uint32_t(cost + 1000), cost, 0});
  std::vector<int32_t> costs;
  while (queue.pop(entry)) costs.push_back(entry.cost);
  EXPECT_EQ(costs, (std::vector<int32_t>{-3, 0, 7, 20, 20, 50, 100}));
  queue.push({1, 1, 0});
  queue.clear();
  EXPECT_FALSE(queue.pop(entry));
}

// The heap as written plainly: the last entry moves to the root and sinks,
// swapped with the lesser child (the left one on equal costs) until it
// costs less than both children.
class PlainHeap {
 public:
  void push(const QueueEntry& entry) {
    size_t i = entries_.size();
    entries_.push_back(entry);
    while (i > 0 && entries_[(i - 1) / 2].cost >= entries_[i].cost) {
      std::swap(entries_[(i - 1) / 2], entries_[i]);
      i = (i - 1) / 2;
    }
  }
  bool pop(QueueEntry& out) {
    if (entries_.empty()) return false;
    out = entries_.front();
    entries_.front() = entries_.back();
    entries_.pop_back();
    for (size_t i = 0;;) {
      size_t left = 2 * i + 1, right = left + 1, lesser = left;
      if (left >= entries_.size()) break;
      if (right < entries_.size() && entries_[right].cost < entries_[left].cost) lesser = right;
      if (entries_[i].cost < entries_[lesser].cost) break;
      std::swap(entries_[i], entries_[lesser]);
      i = lesser;
    }
    return true;
  }

 private:
  std::vector<QueueEntry> entries_;
};

TEST(SearchDetailsTest, QueueKeepsThePlainHeapsOrder) {
  // Few distinct costs, so that most pops choose among equal ones; the
  // extremes of the cost range; sizes across several levels, emptied and
  // refilled, and cleared half full.
  struct Case {
    std::vector<int32_t> costs;
    int pushesPerPop;
  };
  const Case cases[] = {{{5, 5, 6}, 3}, {{0, 1, 2, 3}, 4}, {{INT32_MAX, INT32_MIN, 0, INT32_MAX}, 5}, {{7}, 6}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    FastPriorityQueue queue;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << "costs " << c.costs.front() << ".., round " << round);
      PlainHeap plain;
      uint32_t node = 0;
      for (int i = 0; i < 3000; ++i) {
        if (i % c.pushesPerPop != 0 || i > 2000) {
          QueueEntry entry{node++, c.costs[random() % c.costs.size()], uint32_t(random())};
          queue.push(entry);
          plain.push(entry);
        }
        QueueEntry ours, theirs;
        if (i % 2 == 0 || i > 2000) {
          const bool popped = queue.pop(ours);
          ASSERT_EQ(popped, plain.pop(theirs));
          if (!popped) continue;
          EXPECT_EQ(ours.node, theirs.node);
          EXPECT_EQ(ours.cost, theirs.cost);
          EXPECT_EQ(ours.predecessor, theirs.predecessor);
        }
      }
      QueueEntry ours, theirs;
      while (plain.pop(theirs)) {
        ASSERT_TRUE(queue.pop(ours));
        EXPECT_EQ(ours.node, theirs.node);
      }
      EXPECT_FALSE(queue.pop(ours));
      for (int i = 0; i < 50; ++i) queue.push({uint32_t(i), 1, 0});
      queue.clear();
      EXPECT_EQ(queue.size(), 0u);
    }
  }
}

// A neighbour index of 16 nodes, node + 1 .. node + 16, for every node.
class WideIndex : public PackedRepository::AGraphIndex {
 public:
  void neighbours(uint32_t node, NodeList& out) override {
    out.clear();
    for (uint32_t i = 1; i <= 16; ++i) out.append(node + i);
  }
};

TEST(SearchDetailsTest, StoreDerivesPredecessorsFromTheIndex) {
  WideIndex index;
  PackedRepository store(&index);
  const uint32_t nodes[] = {0, 7, 8, 4095, 4096, 0x3FFFFF, 0x400000, 0xFFFFFFF0};
  for (uint32_t node : nodes) store.store({node, node + 14});  // the 14th entry
  store.store({100, 100 + 15});                                // the 15th: reads as a seed
  store.store({101, QueueEntry::kNoPredecessor});
  store.store({102, 5});                                       // not among the neighbours
  StoredNode out;
  for (uint32_t node : nodes) {
    ASSERT_TRUE(store.lookup(node, out));
    EXPECT_EQ(out.predecessor, node + 14) << node;
  }
  for (uint32_t node : {100u, 101u, 102u}) {
    ASSERT_TRUE(store.lookup(node, out));
    EXPECT_EQ(out.predecessor, QueueEntry::kNoPredecessor);
  }
  EXPECT_FALSE(store.contains(9));
  EXPECT_FALSE(store.contains(0x400001));
  store.clear();
  EXPECT_FALSE(store.lookup(7, out));
  EXPECT_FALSE(store.contains(0xFFFFFFF0));
}

TEST(SearchDetailsTest, StoreAnswersNodesOutsideTheRangesItHolds) {
  // The table levels reach only as far as the ranges settled: a node below,
  // between or past them is not settled, whichever was settled first.
  WideIndex index;
  PackedRepository store(&index);
  store.store({0x800100, 0x800101});
  StoredNode out;
  for (uint32_t node : {0u, 0x400100u, 0x800000u + 5 * 4096, 0x800000u + 1024 * 4096, 0xFFFFFFFFu}) {
    EXPECT_FALSE(store.contains(node)) << node;
    EXPECT_FALSE(store.lookup(node, out)) << node;
  }
  store.store({5, 6});
  store.store({0x800000 + 5 * 4096, 0x800000 + 5 * 4096 + 3});
  for (uint32_t node : {5u, 0x800100u, 0x800000u + 5 * 4096}) {
    ASSERT_TRUE(store.lookup(node, out)) << node;
    EXPECT_NE(out.predecessor, QueueEntry::kNoPredecessor) << node;
  }
  EXPECT_FALSE(store.contains(0x800000 + 4 * 4096));
  store.clear();
  EXPECT_FALSE(store.contains(0x800100));
  store.store({0x800100, 0x800102});
  ASSERT_TRUE(store.lookup(0x800100, out));
  EXPECT_EQ(out.predecessor, 0x800102u);
}

TEST(SearchDetailsTest, StoreTakesTheKnownPlaceOfAPredecessor) {
  WideIndex index;
  PackedRepository store(&index);
  StoredNode out;
  // The place is the code: the index is not asked (it would answer 7).
  store.store({0, 7, 2});
  ASSERT_TRUE(store.lookup(0, out));
  EXPECT_EQ(out.predecessor, 2u);
  // Past the 14th entry a place reads as a seed.
  store.store({100, 115, 15});
  ASSERT_TRUE(store.lookup(100, out));
  EXPECT_EQ(out.predecessor, QueueEntry::kNoPredecessor);
  // A node whose code still waits to be derived, stored again with a known
  // place: the codes OR (entries 1 and 2 read as entry 3).
  store.store({200, 201});
  store.store({200, 202, 2});
  ASSERT_TRUE(store.lookup(200, out));
  EXPECT_EQ(out.predecessor, 203u);
}

TEST(SearchDetailsTest, StoredNodesReadAsSettledBeforeTheirCodesAreDerived) {
  WideIndex index;
  PackedRepository store(&index);
  // More nodes than wait for their codes at a time; each is settled as
  // soon as stored, and its predecessor is the one stored.
  for (uint32_t node = 0; node < 1000; ++node) {
    store.store({node * 16, node * 16 + 1 + node % 14});
    ASSERT_TRUE(store.contains(node * 16)) << node;
  }
  StoredNode out;
  for (uint32_t node = 0; node < 1000; ++node) {
    ASSERT_TRUE(store.lookup(node * 16, out));
    EXPECT_EQ(out.predecessor, node * 16 + 1 + node % 14) << node;
  }
  // Storing a node again ORs the codes: entries 1 and 2 read as entry 3.
  store.store({20000, 20001});
  store.store({20000, 20002});
  ASSERT_TRUE(store.lookup(20000, out));
  EXPECT_EQ(out.predecessor, 20003u);
  // Clearing drops the nodes still waiting.
  store.store({30000, 30001});
  store.clear();
  EXPECT_FALSE(store.contains(30000));
  EXPECT_FALSE(store.lookup(30000, out));
}

}  // namespace
