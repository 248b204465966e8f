// The pedestrian adjacency: raw ring successors (forward) or predecessors
// (backward), costed by length. The only rule: a pedestrian does not walk
// class-0 roads. Nothing else applies (one-way, closure, truck, prohibited
// and turn rules are for vehicles).
#ifndef AMBREL_ROUTING_PEDESTRIANMODE_H_
#define AMBREL_ROUTING_PEDESTRIANMODE_H_

#include <cstdint>

#include "routing/AbstractGraph.h"

class AbstractGraphQuery;
struct NodeList;

namespace PedestrianMode {

// A node on a class-0 road has no neighbours; otherwise class-0 candidates
// are dropped.
void filter(AbstractGraphQuery& graph, uint32_t node, NodeList& list);

class Forward : public AbstractGraph {
 public:
  explicit Forward(AbstractGraphQuery* graph) : graph_(graph) {}
  void neighbours(uint32_t node, NodeList& out) override;
  // The length of b.
  int32_t stepCost(uint32_t a, uint32_t b) override;

 private:
  AbstractGraphQuery* graph_;
};

class Backward : public AbstractGraph {
 public:
  explicit Backward(AbstractGraphQuery* graph) : graph_(graph) {}
  void neighbours(uint32_t node, NodeList& out) override;
  // The length of a.
  int32_t stepCost(uint32_t a, uint32_t b) override;

 private:
  AbstractGraphQuery* graph_;
};

}  // namespace PedestrianMode

#endif  // AMBREL_ROUTING_PEDESTRIANMODE_H_
