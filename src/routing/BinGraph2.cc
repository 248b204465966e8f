#include "routing/BinGraph2.h"

#include <algorithm>

#include "routing/GraphData2.h"
#include "routing/MultiGraphData.h"

namespace {

// Keeps the entries of the ring for which keep(node) holds, in order, each
// with its word and cost.
template <typename Keep>
void keepIf(SuccessorRing& ring, Keep keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < ring.nodes.count; ++i) {
    if (!keep(ring.nodes.nodes[i], ring.words[i])) continue;
    ring.nodes.nodes[kept] = ring.nodes.nodes[i];
    ring.words[kept] = ring.words[i];
    ring.costs[kept] = ring.costs[i];
    ++kept;
  }
  ring.nodes.count = kept;
}

}  // namespace

VehicleAdjacency::VehicleAdjacency(AbstractGraphQuery* graph, int32_t routeType, int32_t vehicle, int32_t mode)
    : graph_(graph),
      multi_(dynamic_cast<MultiGraphData*>(graph)),
      routeType_(routeType),
      vehicle_(vehicle),
      mode_(mode) {}

bool VehicleAdjacency::expandInPlace(uint32_t a, bool backward, NodeList& out, int32_t* costs, uint8_t* places) {
  if (multi_ == nullptr) return false;
  const uint32_t mapIndex = MultiGraphData::mapIndexOf(a);
  GraphData2* graph = multi_->graphFor(mapIndex);
  if (graph == nullptr) return false;
  // The backward search reads the ring of a's reverse: each entry p there
  // stands for the predecessor p ^ 1 (see BinGraph2Inverse::expandRing).
  GraphData2::JunctionList list;
  uint32_t at = 0;
  if (!graph->junctionInPlace(MultiGraphData::localOf(backward ? a ^ 1 : a), list, at)) return false;
  const uint32_t word = list.record(at).attributes;
  if ((word & (edge_attr::kTurnListed | edge_attr::kBound)) != 0 || (transitRouteType() && onTransit(word))) {
    return false;
  }
  out.clear();
  bool startOnAccess = false;
  const int escape = mayLeave(word, startOnAccess) ? escapeOf(a, word) : 1;
  if (escape != 1) {
    const uint32_t routeType = static_cast<uint32_t>(routeType_);
    const int32_t ownCost = backward ? graph->entryCost(routeType, list, at) : 0;
    const uint32_t flip = backward ? 1 : 0;
    const bool refuseAccessOnly = refusesAccessOnly(startOnAccess || escape == 2);
    // The ring's entry i - 1 (counted from 0) is the list's i-th after the
    // reverse; the ring comes out last entry first. A list holds fewer
    // nodes than `out` may: every survivor fits. Its entries stand as the
    // graph gave them, below 256 of them: placeFor(i - 1, list.count) is
    // list.count - i.
    static_assert(GraphData2::JunctionList::kCapacity <= NodeList::kCapacity);
    static_assert(GraphData2::JunctionList::kCapacity <= 255);
    uint32_t count = 0;
    for (uint32_t i = list.count - 1; i > 0; --i) {
      const uint32_t k = list.around(at, i);
      const uint32_t m = MultiGraphData::globalNode(mapIndex, list.node(k) ^ flip);
      if (!admits(m, list.record(k).attributes, refuseAccessOnly)) continue;
      costs[count] = backward ? ownCost : graph->entryCost(routeType, list, k);
      places[count] = static_cast<uint8_t>(list.count - i);
      out.nodes[count++] = m;
      // Its own expansion, some steps later, reads this first: the wait for
      // it is taken now, beside other work.
      graph->prefetchJunction(list.node(k));
    }
    out.count = count;
  }
  graph->throwIfPagesLost();
  return true;
}

void VehicleAdjacency::prefetchExpansion(uint32_t node) {
  if (multi_ == nullptr || (table_ != nullptr && table_->keeping())) return;
  const GraphData2* graph = multi_->openedGraphFor(MultiGraphData::mapIndexOf(node));
  if (graph != nullptr) graph->prefetchJunctionList(MultiGraphData::localOf(inverse() ? node ^ 1 : node));
}

void VehicleAdjacency::neighbours(uint32_t node, NodeList& out) {
  int32_t costs[NodeList::kCapacity];
  uint8_t places[NodeList::kCapacity];
  expandNode(node, out, costs, places);
}

void VehicleAdjacency::expand(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) {
  if (memo_ != nullptr && table_ == nullptr) {
    table_ = memo_->table({.inverse = inverse(),
                           .routeType = routeType_,
                           .vehicle = vehicle_,
                           .mode = mode_,
                           .access = access_,
                           .prohibited = prohibited_});
  }
  // A table that does not keep holds nothing: a search that keeps nothing
  // (the first since the memo was cleared) asks it nothing.
  const bool keeping = table_ != nullptr && table_->keeping();
  if (keeping && table_->find(node, out, costs, places)) return;
  expandNode(node, out, costs, places);
  if (keeping) table_->keep(node, out, costs, places);
}

void BinGraph2::expandRing(uint32_t a, NodeList& out, int32_t* costs, uint8_t* places) {
  out.clear();
  graph_->successorRing(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), a, ring_);
  const uint32_t word = ring_.word;
  bool startOnAccess = false;
  if (!mayLeave(word, startOnAccess)) return;
  // Each successor m finds a among its predecessors where a's reverse
  // stands among the successors of m's reverse.
  uint32_t junctionNodes = ring_.junctionNodes;
  if ((word & edge_attr::kTurnListed) != 0) {
    NodeList turns;
    graph_->allowedTurns(a, turns);
    if (turns.count != 0) keepIf(ring_, [&](uint32_t m, uint32_t) { return turns.contains(m); });
    graph_->forbiddenTurns(a, turns);
    if (turns.count != 0) keepIf(ring_, [&](uint32_t m, uint32_t) { return !turns.contains(m); });
    junctionNodes = 0;
  }
  if (transitRouteType() && onTransit(word)) {
    keepIf(ring_, [](uint32_t, uint32_t w) { return onTransit(w); });
    junctionNodes = 0;
  }
  const int escape = escapeOf(a, word);
  if (escape == 1) return;
  const bool refuseAccessOnly = refusesAccessOnly(startOnAccess || escape == 2);
  for (uint32_t i = ring_.nodes.count; i-- > 0;) {
    const uint32_t m = ring_.nodes.nodes[i];
    if (!admits(m, ring_.words[i], refuseAccessOnly)) continue;
    costs[out.count] = ring_.costs[i];
    places[out.count] = placeFor(i, junctionNodes);
    out.append(m);
  }
}

int32_t BinGraph2::stepCost(uint32_t, uint32_t b) {
  return graph_->cost(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), b);
}

void BinGraph2Inverse::expandRing(uint32_t a, NodeList& out, int32_t* costs, uint8_t* places) {
  out.clear();
  // The nodes leaving the junction where a begins; each p stands for the
  // predecessor p ^ 1, whose edge (word and cost) is p's. The ring's own
  // word and cost are those of a's edge.
  graph_->successorRing(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), a ^ 1, ring_);
  const uint32_t word = ring_.word;
  bool startOnAccess = false;
  if (!mayLeave(word, startOnAccess)) return;
  // Each predecessor p ^ 1 finds a among its successors where a stands
  // among the successors of p ^ 1.
  uint32_t junctionNodes = ring_.junctionNodes;
  if ((word & edge_attr::kTurnListed) != 0) {
    junctionNodes = 0;
    NodeList allowed;
    NodeList forbidden;
    keepIf(ring_, [&](uint32_t p, uint32_t) {
      graph_->allowedTurns(p ^ 1, allowed);
      if (allowed.count != 0) return allowed.contains(a);
      graph_->forbiddenTurns(p ^ 1, forbidden);
      return forbidden.count == 0 || !forbidden.contains(a);
    });
  }
  if (transitRouteType() && onTransit(word)) {
    keepIf(ring_, [](uint32_t, uint32_t w) { return onTransit(w); });
    junctionNodes = 0;
  }
  const int escape = escapeOf(a, word);
  if (escape == 1) return;
  const bool refuseAccessOnly = refusesAccessOnly(startOnAccess || escape == 2);
  for (uint32_t i = ring_.nodes.count; i-- > 0;) {
    const uint32_t e = ring_.nodes.nodes[i] ^ 1;
    if (!admits(e, ring_.words[i], refuseAccessOnly)) continue;
    costs[out.count] = ring_.cost;
    places[out.count] = placeFor(i, junctionNodes);
    out.append(e);
  }
}

int32_t BinGraph2Inverse::stepCost(uint32_t a, uint32_t) {
  return graph_->cost(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), a);
}
