// The bidirectional route search: two Dijkstra searches without estimate,
// forward from the start seeds over successors and backward from the end
// seeds over predecessors, one step each in turn. When a side settles a node
// the other side has settled, both queues are drained (every queued node
// settled at its queued cost) and the node with the least forward plus
// backward cost among those settled by both becomes the meeting point.
// A side whose queue runs dry stops while the other goes on, so that a
// side that can reach few nodes is still met.
//
// A node seeded on both sides is a path of its own, unless the caller has
// ruled such meetings out (setSeedMeetings): a path that must leave a start
// edge and come round to it.
//
// Costs: a forward entry's cost includes its own node; a backward entry's
// includes the node it was reached from (see AbstractGraph).
//
// The stores are written by the search alone: besides them it keeps the
// nodes each side has settled in a bit set of its own (SettledNodes), which
// answers the many "settled yet?" questions of a step; run() clears both.
#ifndef AMBREL_ROUTING_DUALROUTING_H_
#define AMBREL_ROUTING_DUALROUTING_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "routing/FastPriorityQueue.h"
#include "routing/SettledNodes.h"

class AbstractGraph;
class AbstractRepository;
class PackedRepository;

// Called every 1002 cycles of a search phase; true stops the phase.
using ProgressFunction = bool (*)(void* context);

class AbstractRoutingLocal {
 public:
  virtual ~AbstractRoutingLocal() = default;
  // The node path from a start node to an end node into `result`
  // (emptied first); false when there is none.
  virtual bool run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
                   std::vector<uint32_t>& result) = 0;
  virtual void setCallback(ProgressFunction, void*) {}
};

class DualRouting : public AbstractRoutingLocal {
 public:
  static constexpr uint32_t kNoStepLimit = 0xFFFFFFFF;

  // None of the parts is owned. A cost limit of 0 or below means none. The
  // stores and queues are of their concrete kinds: a step calls each of
  // them directly.
  DualRouting(AbstractGraph* forward, PackedRepository* forwardStore, FastPriorityQueue* forwardQueue,
              AbstractGraph* backward, PackedRepository* backwardStore, FastPriorityQueue* backwardQueue,
              int32_t costLimit, uint32_t stepLimit);

  void setCallback(ProgressFunction function, void* context) override;
  // With false, a node that both sides hold as a seed is no meeting point.
  // True at construction.
  void setSeedMeetings(bool allowed);
  // Appends the node's predecessors in the store until one without, or
  // until a node the walk has met already, which is appended too: a store
  // read through a damaged graph can close a ring, and the repeated node
  // shows the path for what it is (a checked route path never repeats).
  static void followPredecessors(AbstractRepository& store, uint32_t node, std::vector<uint32_t>& path);
  // Resets the stores and queues, seeds them and runs one phase.
  bool run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
           std::vector<uint32_t>& result) override;
  // One phase on the current queues and stores (never reset): sides 0 both,
  // 1 forward only, 2 backward only. With a limit of 1 or more the phase
  // also ends past `stepLimit` steps or when the taking part sides' last
  // costs exceed the limit. Otherwise it ends at a meeting, a stop by the
  // progress function or when every side taking part has run dry.
  bool searchCore(int32_t costLimit, std::vector<uint32_t>& result, int sides, uint32_t stepLimit);

 private:
  struct Side {
    AbstractGraph* graph;
    PackedRepository* store;
    FastPriorityQueue* queue;
    std::vector<SearchSeed> seeds;
    std::vector<QueueEntry> meetings;
    SettledNodes settled;
    // The meeting's costs by node: noted in turn (a later note of a node
    // replaces an earlier one), then sorted by node (sortCosts).
    std::vector<std::pair<uint32_t, int64_t>> costs;
  };
  enum class Step { kGoOn, kEmpty, kMet };

  Step step(Side& side, const Side& other, int32_t& lastCost);
  static bool heldAsSeed(const Side& side, uint32_t node);
  // Whether the entry just settled meets the other side: it has settled
  // the node (and, without seed meetings, not both sides as a seed).
  // Inline: every settled node asks.
  bool meetsAt(const Side& other, const QueueEntry& entry) const {
    return other.settled.contains(entry.node) &&
           (seedMeetings_ || entry.predecessor != QueueEntry::kNoPredecessor || !heldAsSeed(other, entry.node));
  }
  bool meet(std::vector<uint32_t>& result);
  void noteCost(Side& side, const QueueEntry& entry);
  // Sorts the noted costs by node, each node's last note kept.
  static void sortCosts(Side& side);
  static bool hasCost(const Side& side, uint32_t node);
  // Gives the nodes of the side's meeting list without a cost on the other
  // side their settled cost there.
  void costMeetings(const Side& side, Side& other);
  int64_t settledCost(Side& side, uint32_t node);

  Side forward_;
  Side backward_;
  int32_t costLimit_;
  uint32_t stepLimit_;
  bool seedMeetings_ = true;
  ProgressFunction progress_ = nullptr;
  void* context_ = nullptr;
};

#endif  // AMBREL_ROUTING_DUALROUTING_H_
