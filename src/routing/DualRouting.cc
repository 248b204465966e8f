/*
 * Finds a route by growing two settled regions, one from each end, until they touch. run() resets
 * both sides and queues the seeds; searchCore() then takes steps in turn, each settling a node and
 * queueing its neighbours. Whatever ends the loop, control goes to meet(). Without a meeting that
 * leaves stores and queues as they are, so a further searchCore() call can go on from there; with
 * one it drains both queues, costs the candidates and joins the two predecessor chains.
 */
#include "routing/DualRouting.h"

#include <algorithm>

#include "routing/AbstractGraph.h"
#include "routing/AbstractGraphQuery.h"
#include "routing/PackedRepository.h"

namespace {

// The cost of a node reached by a step of `step` from one of `cost`: their
// sum, held at the greatest cost (an edge of a damaged graph may cost that
// much).
int32_t costAfter(int32_t cost, int32_t step) {
  // Summed in 64 bits, because two int32 costs could overflow before the cap is applied.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{cost} + step, AbstractGraphQuery::kGreatestCost));
}

}  // namespace

DualRouting::DualRouting(AbstractGraph* forward, PackedRepository* forwardStore, FastPriorityQueue* forwardQueue,
                         AbstractGraph* backward, PackedRepository* backwardStore, FastPriorityQueue* backwardQueue,
                         int32_t costLimit, uint32_t stepLimit)
    : forward_{forward, forwardStore, forwardQueue, {}, {}, {}, {}},
      backward_{backward, backwardStore, backwardQueue, {}, {}, {}, {}},
      costLimit_(costLimit),
      stepLimit_(stepLimit) {}

void DualRouting::setCallback(ProgressFunction function, void* context) {
  progress_ = function;
  context_ = context;
}

bool DualRouting::run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
                      std::vector<uint32_t>& result) {
  result.clear();
  forward_.seeds = starts;
  backward_.seeds = ends;
  for (Side* side : {&forward_, &backward_}) {
    side->store->clear();
    side->settled.clear();
    side->queue->clear();
    for (const SearchSeed& seed : side->seeds) side->queue->push({seed.node, seed.cost, QueueEntry::kNoPredecessor});
  }
  return searchCore(costLimit_, result, 0, stepLimit_);
}

DualRouting::Step DualRouting::step(Side& side, const Side& other, int32_t& lastCost) {
  QueueEntry entry;
  if (!side.queue->pop(entry)) return Step::kEmpty;
  lastCost = entry.cost;
  // A node may be queued from several neighbours; the first entry popped settles it and later ones
  // end here, though they still count as a step and set lastCost.
  if (side.settled.contains(entry.node)) return Step::kGoOn;
  // The side's next expansion is most often of the entry now least: its
  // reads start here, to be under way while this step runs and the other
  // side takes its own.
  if (side.queue->size() != 0) side.graph->prefetchExpansion(side.queue->leastNode());
  // The expansion is read first: its look-up is the longest wait of a step,
  // and what follows until its use does not depend on it. (A node that
  // meets is expanded in vain.)
  NodeList next;
  int32_t costs[NodeList::kCapacity];
  uint8_t places[NodeList::kCapacity];
  side.graph->expand(entry.node, next, costs, places);
  // Stored before the meeting test, since meet() follows the predecessor chain from this node.
  side.store->store({entry.node, entry.predecessor, entry.predecessorPlace});
  side.settled.insert(entry.node);
  if (meetsAt(other, entry)) {
    side.meetings.push_back(entry);
    return Step::kMet;
  }
  for (uint32_t i = 0; i < next.count; ++i) {
    uint32_t h = next.nodes[i];
    if (!side.settled.contains(h)) side.queue->push({h, costAfter(entry.cost, costs[i]), entry.node, places[i]});
  }
  return Step::kGoOn;
}

bool DualRouting::heldAsSeed(const Side& side, uint32_t node) {
  // Only a seed's node can be; the seed lists are short, the store's lookup
  // reads neighbour lists.
  if (std::none_of(side.seeds.begin(), side.seeds.end(), [node](const SearchSeed& s) { return s.node == node; })) {
    return false;
  }
  StoredNode stored;
  // A seed node settled through a neighbour is stored with a predecessor and so does not count as
  // held as a seed.
  return side.store->lookup(node, stored) && stored.predecessor == QueueEntry::kNoPredecessor;
}

void DualRouting::setSeedMeetings(bool allowed) { seedMeetings_ = allowed; }

bool DualRouting::searchCore(int32_t costLimit, std::vector<uint32_t>& result, int sides, uint32_t stepLimit) {
  forward_.meetings.clear();
  backward_.meetings.clear();
  uint32_t cycles = 0;
  uint32_t steps = 0;
  int32_t lastForward = 0;
  int32_t lastBackward = 0;
  bool forwardLive = sides == 0 || sides == 1;
  bool backwardLive = sides == 0 || sides == 2;
  while (forwardLive || backwardLive) {
    uint32_t read = cycles++;
    // read runs from 0 to 1001; at 1001 the count starts over and the callback is asked. A stop
    // still goes through meet(), which finds no meeting and returns false.
    if (read > 1000) {
      cycles = 0;
      if (progress_ != nullptr && progress_(context_)) break;
    }
    if (forwardLive) {
      Step s = step(forward_, backward_, lastForward);
      if (s == Step::kMet) break;
      if (s == Step::kEmpty) forwardLive = false;
      else ++steps;
    }
    if (backwardLive) {
      Step s = step(backward_, forward_, lastBackward);
      if (s == Step::kMet) break;
      if (s == Step::kEmpty) backwardLive = false;
      else ++steps;
    }
    // Both limits depend on the cost limit: at 0 the step limit is ignored too. A one-sided phase
    // needs its own test, as the idle side's last cost stays 0 and the test of both could not
    // hold.
    if (costLimit >= 1) {
      if (steps > stepLimit) break;
      if (lastForward > costLimit && lastBackward > costLimit) break;
      if (sides == 1 && lastForward > costLimit) break;
      if (sides == 2 && lastBackward > costLimit) break;
    }
  }
  return meet(result);
}

// Notes the predecessor too, since it was settled on this side and may itself be the best meeting
// point. Its cost is the entry's less the step: 120 reached by a step of 20 gives 100.
void DualRouting::noteCost(Side& side, const QueueEntry& entry) {
  side.costs.emplace_back(entry.node, entry.cost);
  if (entry.predecessor != QueueEntry::kNoPredecessor) {
    side.costs.emplace_back(entry.predecessor,
                            int64_t{entry.cost} - side.graph->stepCost(entry.predecessor, entry.node));
  }
}

// The stable sort keeps a node's notes in the order taken, so the last of a run is the latest:
// (7,100), (3,50), (7,90) becomes (3,50), (7,90).
void DualRouting::sortCosts(Side& side) {
  std::vector<std::pair<uint32_t, int64_t>>& costs = side.costs;
  std::stable_sort(costs.begin(), costs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto kept = costs.begin();
  for (auto it = costs.begin(); it != costs.end(); ++it) {
    if (it + 1 != costs.end() && (it + 1)->first == it->first) continue;
    *kept++ = *it;
  }
  costs.erase(kept, costs.end());
}

bool DualRouting::hasCost(const Side& side, uint32_t node) {
  auto at = std::lower_bound(side.costs.begin(), side.costs.end(), node,
                             [](const auto& note, uint32_t n) { return note.first < n; });
  return at != side.costs.end() && at->first == node;
}

// Needs other.costs sorted, because hasCost() searches it by halving, and merges the additions in
// so that it stays sorted for the walk in meet().
void DualRouting::costMeetings(const Side& side, Side& other) {
  std::vector<std::pair<uint32_t, int64_t>> added;
  for (const QueueEntry& entry : side.meetings) {
    if (!hasCost(other, entry.node)) added.emplace_back(entry.node, settledCost(other, entry.node));
  }
  // A node met twice has one settled cost.
  std::sort(added.begin(), added.end());
  added.erase(std::unique(added.begin(), added.end()), added.end());
  const auto known = static_cast<ptrdiff_t>(other.costs.size());
  other.costs.insert(other.costs.end(), added.begin(), added.end());
  std::inplace_merge(other.costs.begin(), other.costs.begin() + known, other.costs.end());
}

// Rebuilds the cost by walking back to the seed, as the stored nodes are written without one:
// steps of 30 and 20 from a seed of cost 10 give 60. Where a node was seeded twice, the cheaper
// seed counts.
int64_t DualRouting::settledCost(Side& side, uint32_t node) {
  int64_t total = 0;
  std::vector<uint32_t> chain{node};
  followPredecessors(*side.store, node, chain);
  for (size_t i = 1; i < chain.size(); ++i) total += side.graph->stepCost(chain[i], chain[i - 1]);
  node = chain.back();
  const SearchSeed* cheapest = nullptr;
  for (const SearchSeed& seed : side.seeds) {
    if (seed.node == node && (cheapest == nullptr || seed.cost < cheapest->cost)) cheapest = &seed;
  }
  return total + (cheapest != nullptr ? cheapest->cost : 0);
}

void DualRouting::followPredecessors(AbstractRepository& store, uint32_t node, std::vector<uint32_t>& path) {
  SettledNodes walked;
  walked.insert(node);
  StoredNode stored;
  while (store.lookup(node, stored) && stored.predecessor != QueueEntry::kNoPredecessor) {
    node = stored.predecessor;
    path.push_back(node);
    if (walked.contains(node)) return;
    walked.insert(node);
  }
}

bool DualRouting::meet(std::vector<uint32_t>& result) {
  result.clear();
  if (forward_.meetings.empty() && backward_.meetings.empty()) return false;
  forward_.costs.clear();
  backward_.costs.clear();
  for (Side* side : {&forward_, &backward_}) {
    // A phase stops at its first meeting, so only one side has an entry here. step() has already
    // popped it, so the drain below would not note its cost.
    if (!side->meetings.empty()) noteCost(*side, side->meetings.front());
  }
  // Settle both frontiers at their queued costs.
  for (auto [side, other] : {std::pair{&forward_, &backward_}, std::pair{&backward_, &forward_}}) {
    QueueEntry entry;
    // The first meeting need not be the cheapest: against a total of 100 there, a node settled
    // backward at 40 and still queued forward at 45 gives 85. The forward side drains first, so a
    // node queued on both sides is met when the backward side drains.
    while (side->queue->pop(entry)) {
      if (side->settled.contains(entry.node)) continue;
      side->store->store({entry.node, entry.predecessor, entry.predecessorPlace});
      side->settled.insert(entry.node);
      noteCost(*side, entry);
      if (meetsAt(*other, entry)) side->meetings.push_back(entry);
    }
  }
  sortCosts(forward_);
  sortCosts(backward_);
  costMeetings(forward_, backward_);
  costMeetings(backward_, forward_);
  // The node of least total, the first in node order of equal ones.
  bool found = false;
  uint32_t best = 0;
  int64_t bestTotal = 0;
  auto back = backward_.costs.begin();
  for (const auto& [node, cost] : forward_.costs) {
    while (back != backward_.costs.end() && back->first < node) ++back;
    if (back == backward_.costs.end()) break;
    if (back->first != node) continue;
    // The cost lists also hold nodes that meetsAt() turned down, so seeds of both sides have to be
    // ruled out here as well.
    if (!seedMeetings_ && heldAsSeed(forward_, node) && heldAsSeed(backward_, node)) continue;
    int64_t total = cost + back->second;
    if (!found || total < bestTotal) {
      found = true;
      best = node;
      bestTotal = total;
    }
  }
  if (!found) return false;
  // With best 5, the forward chain 5, 3, 1 is turned into 1, 3, 5 and the backward predecessors 7,
  // 9 follow, so the meeting node stands in the path once.
  result.push_back(best);
  followPredecessors(*forward_.store, best, result);
  std::reverse(result.begin(), result.end());
  followPredecessors(*backward_.store, best, result);
  return true;
}
