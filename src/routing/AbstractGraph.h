// Search adjacency: what one direction of a route search may expand from a
// node, and what each step costs. A forward entry's cost includes its own
// node; a backward entry's cost includes the node it was reached from.
#ifndef AMBREL_ROUTING_ABSTRACTGRAPH_H_
#define AMBREL_ROUTING_ABSTRACTGRAPH_H_

#include <cstdint>

#include "routing/AbstractGraphQuery.h"

class AbstractGraph {
 public:
  virtual ~AbstractGraph() = default;
  // Successors for a forward object, predecessors for a backward one.
  virtual void neighbours(uint32_t node, NodeList& out) = 0;
  // a is the expanded node, b its successor (forward) or predecessor
  // (backward).
  virtual int32_t stepCost(uint32_t a, uint32_t b) = 0;
  // The neighbours and the step cost from `node` to each: what a search
  // does with a node it settles. Where it is known at no cost, places[i]
  // is the place, counted from 1, of `node` in the graph's list of the
  // other direction for neighbour i (its predecessors for a forward object,
  // its successors for a backward one, before any filter: what a
  // predecessor store looks up); else 0. costs and places hold
  // NodeList::kCapacity entries.
  virtual void expand(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) {
    neighbours(node, out);
    for (uint32_t i = 0; i < out.count; ++i) {
      costs[i] = stepCost(node, out.nodes[i]);
      places[i] = 0;
    }
  }
  // Starts loading into the caches what expand(node) reads first, for a
  // caller that will likely expand the node after its current step; it
  // changes nothing and throws nothing. None by default.
  virtual void prefetchExpansion(uint32_t) {}
};

#endif  // AMBREL_ROUTING_ABSTRACTGRAPH_H_
