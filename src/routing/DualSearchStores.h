// DualSearchStores: the node stores and queues of one bidirectional search
// over one graph. Each side's store is indexed by the other side's
// adjacency (the forward store by the backward graph, and the other way
// round), which is what lets a side find the nodes the other side reached.
#ifndef AMBREL_ROUTING_DUALSEARCHSTORES_H_
#define AMBREL_ROUTING_DUALSEARCHSTORES_H_

#include "routing/FastPriorityQueue.h"
#include "routing/PackedRepository.h"

struct DualSearchStores {
  // `graph` must outlive the stores; so must the memo, the graph's own
  // (null: none), in which the indexes keep their lists.
  explicit DualSearchStores(AbstractGraphQuery* graph, ExpansionMemo* memo = nullptr)
      : forwardIndex(graph), backwardIndex(graph), forwardStore(&forwardIndex), backwardStore(&backwardIndex) {
    forwardIndex.setMemo(memo);
    backwardIndex.setMemo(memo);
  }
  DualSearchStores(const DualSearchStores&) = delete;
  DualSearchStores& operator=(const DualSearchStores&) = delete;

  PackedRepository::BackwardGraph forwardIndex;
  PackedRepository::ForwardGraph backwardIndex;
  PackedRepository forwardStore;
  PackedRepository backwardStore;
  FastPriorityQueue forwardQueue;
  FastPriorityQueue backwardQueue;
};

#endif  // AMBREL_ROUTING_DUALSEARCHSTORES_H_
