// The priority queues of the route searches: a binary min-heap by cost. A
// node may be queued several times; nothing is updated in place (duplicates
// are skipped when popped). The costs and the rest of the entries lie in two
// arrays of the same order: a pop's time is the chain of cost loads down
// the heap, which a dense array of costs alone shortens.
#ifndef AMBREL_ROUTING_FASTPRIORITYQUEUE_H_
#define AMBREL_ROUTING_FASTPRIORITYQUEUE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A queued node: for the forward side the predecessor is the node it was
// reached from, for the backward side the node (nearer the end) whose
// expansion produced it; kNoPredecessor for a seed. predecessorPlace is the
// predecessor's place as the expansion gave it (AbstractGraph::expand; 0:
// not known), which spares the store looking it up.
struct QueueEntry {
  static constexpr uint32_t kNoPredecessor = 0xFFFFFFFF;
  uint32_t node = 0;
  int32_t cost = 0;
  uint32_t predecessor = kNoPredecessor;
  uint8_t predecessorPlace = 0;
};

// A start node with the cost already spent to reach it, or an end node with
// the cost still to spend after it.
struct SearchSeed {
  uint32_t node = 0;
  int32_t cost = 0;
};

class AbstractPriorityQueue {
 public:
  virtual ~AbstractPriorityQueue() = default;
  virtual void push(const QueueEntry& entry) = 0;
  // The entry of least cost; false when empty.
  virtual bool pop(QueueEntry& out) = 0;
  // The entry at an array position (heap order, not cost order); false past
  // the end.
  virtual bool entryAt(uint32_t index, QueueEntry& out) const = 0;
  // Empties the queue; its memory stays.
  virtual void clear() = 0;
};

class FastPriorityQueue final : public AbstractPriorityQueue {
 public:
  FastPriorityQueue() : costs_(kPadding, kPad), links_(kPadding) {}
  // A pushed entry moves above parents of equal cost. Inline: a search
  // step pushes each neighbour it reaches.
  void push(const QueueEntry& entry) override {
    size_t i = size_++;
    if (costs_.size() < size_ + kPadding) grow();
    costs_[size_ + 1] = kPad;
    while (i > 0) {
      size_t parent = (i - 1) / 2;
      if (costs_[parent] < entry.cost) break;
      copy(i, parent);
      i = parent;
    }
    put(i, entry.cost, {entry.node, entry.predecessor, entry.predecessorPlace});
  }
  // On equal costs the left child moves up.
  bool pop(QueueEntry& out) override;
  bool entryAt(uint32_t index, QueueEntry& out) const override;
  void clear() override {
    size_ = 0;
    std::fill_n(costs_.begin(), kPadding, kPad);
  }
  size_t size() const { return size_; }
  // The node of the entry of least cost; only while the queue holds one.
  uint32_t leastNode() const { return links_.front().node; }

 private:
  // The arrays reach at least two places past the last entry, whose costs
  // are kPad: a pop compares the children of an entry at the bottom without
  // asking whether they exist. (Places further on are never read.)
  static constexpr size_t kPadding = 2;
  static constexpr int32_t kPad = INT32_MAX;

  struct Link {
    uint32_t node;
    uint32_t predecessor;
    uint8_t predecessorPlace;
  };
  void put(size_t at, int32_t cost, Link link) {
    costs_[at] = cost;
    links_[at] = link;
  }
  void copy(size_t to, size_t from) { put(to, costs_[from], links_[from]); }
  // More places at the arrays' end. Out of line: a push nearly always
  // finds the place there, and without the vectors' growth it keeps its
  // few values in registers rather than saving them first.
  [[gnu::noinline]] void grow();
  static constexpr size_t kFirstGrowth = 64;

  size_t size_ = 0;
  std::vector<int32_t> costs_;
  std::vector<Link> links_;
};

#endif  // AMBREL_ROUTING_FASTPRIORITYQUEUE_H_
