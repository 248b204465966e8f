/*
 * Lists the edges a pedestrian can go on to from a node, or come from, by reading the graph's
 * successors and filtering them by road class.
 */
#include "routing/PedestrianMode.h"

#include "routing/AbstractGraphQuery.h"

namespace PedestrianMode {

void filter(AbstractGraphQuery& graph, uint32_t node, NodeList& list) {
  if (edge_attr::functionClass(graph.attributes(node)) == 0) {
    list.clear();
    return;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    // Compacts in place: kept is at most i, so no unread entry is overwritten.
    if (edge_attr::functionClass(graph.attributes(list.nodes[i])) != 0) list.nodes[kept++] = list.nodes[i];
  }
  list.count = kept;
}

void Forward::neighbours(uint32_t node, NodeList& out) {
  graph_->successors(node, out);
  filter(*graph_, node, out);
}

int32_t Forward::stepCost(uint32_t, uint32_t b) { return graph_->cost(0, 0, b); }

void Backward::neighbours(uint32_t node, NodeList& out) {
  graph_->successors(node ^ 1, out);
  for (uint32_t i = 0; i < out.count; ++i) out.nodes[i] ^= 1;
  // Filtered after the flip back, in the caller's direction.
  filter(*graph_, node, out);
}

int32_t Backward::stepCost(uint32_t a, uint32_t) { return graph_->cost(0, 0, a); }

}  // namespace PedestrianMode
