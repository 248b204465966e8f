#include "routing/BinGraph2.h"

#include <algorithm>

namespace {

bool contains(const NodeList& list, uint32_t node) {
  return std::find(list.nodes, list.nodes + list.count, node) != list.nodes + list.count;
}

// Keeps the entries of `list` for which keep(entry) holds, in order.
template <typename Keep>
void keepIf(NodeList& list, Keep keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (keep(list.nodes[i])) list.nodes[kept++] = list.nodes[i];
  }
  list.count = kept;
}

}  // namespace

bool VehicleAdjacency::mayLeave(uint32_t node, bool& startOnAccess) {
  startOnAccess = mode_ != 1 && accessOnly(node);
  return !(access_ && startOnAccess);
}

int VehicleAdjacency::escapeOf(uint32_t node) {
  if (usable(node)) return 0;
  return usable(node ^ 1) ? 1 : 2;
}

bool VehicleAdjacency::admits(uint32_t candidate, bool startOnAccess) {
  if (prohibited(candidate)) return false;
  if ((access_ || !startOnAccess) && mode_ != 1 && accessOnly(candidate)) return false;
  return graph_->passable(vehicle_, candidate);
}

void VehicleAdjacency::expand(uint32_t node, NodeList& out, int32_t* costs) {
  if (memo_ != nullptr && table_ == nullptr) {
    table_ = memo_->table({.inverse = inverse(),
                           .routeType = routeType_,
                           .vehicle = vehicle_,
                           .mode = mode_,
                           .access = access_,
                           .prohibited = prohibited_});
  }
  if (table_ != nullptr && table_->find(node, out, costs)) return;
  AbstractGraph::expand(node, out, costs);
  if (table_ != nullptr) table_->keep(node, out, costs);
}

void BinGraph2::neighbours(uint32_t a, NodeList& out) {
  out.clear();
  bool startOnAccess = false;
  if (!mayLeave(a, startOnAccess)) return;
  graph_->successors(a, working_);
  if (graph_->topBit(a) != 0) {
    NodeList turns;
    graph_->allowedTurns(a, turns);
    if (turns.count != 0) keepIf(working_, [&](uint32_t m) { return contains(turns, m); });
    graph_->forbiddenTurns(a, turns);
    if (turns.count != 0) keepIf(working_, [&](uint32_t m) { return !contains(turns, m); });
  }
  if (transitRouteType() && onTransit(a)) keepIf(working_, [&](uint32_t m) { return onTransit(m); });
  int escape = escapeOf(a);
  if (escape == 1) return;
  for (uint32_t i = working_.count; i-- > 0;) {
    uint32_t m = working_.nodes[i];
    if (admits(m, startOnAccess || escape == 2)) out.append(m);
  }
}

int32_t BinGraph2::stepCost(uint32_t, uint32_t b) {
  return graph_->cost(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), b);
}

void BinGraph2Inverse::neighbours(uint32_t a, NodeList& out) {
  out.clear();
  bool startOnAccess = false;
  if (!mayLeave(a, startOnAccess)) return;
  // The nodes leaving the junction where a begins; each p stands for the
  // predecessor p ^ 1.
  graph_->successors(a ^ 1, working_);
  if (graph_->topBit(a) != 0) {
    NodeList allowed;
    NodeList forbidden;
    keepIf(working_, [&](uint32_t p) {
      graph_->allowedTurns(p ^ 1, allowed);
      if (allowed.count != 0) return contains(allowed, a);
      graph_->forbiddenTurns(p ^ 1, forbidden);
      return forbidden.count == 0 || !contains(forbidden, a);
    });
  }
  if (transitRouteType() && onTransit(a)) keepIf(working_, [&](uint32_t p) { return onTransit(p); });
  int escape = escapeOf(a);
  if (escape == 1) return;
  for (uint32_t i = working_.count; i-- > 0;) {
    uint32_t e = working_.nodes[i] ^ 1;
    if (admits(e, startOnAccess || escape == 2)) out.append(e);
  }
}

int32_t BinGraph2Inverse::stepCost(uint32_t a, uint32_t) {
  return graph_->cost(static_cast<uint32_t>(routeType_), static_cast<uint32_t>(vehicle_), a);
}
