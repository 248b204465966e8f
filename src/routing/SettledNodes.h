// The nodes one side of a route search has settled: one bit per node, in
// blocks of 4096 nodes (512 bytes) allocated when the first of them is
// settled, found by the node's high bits in a flat table. The blocks are
// small because each is zeroed when allocated: a first search in a fresh
// process, and every walk along the predecessors with a set of its own,
// would otherwise clear and fault in kilobytes for the few nodes it holds.
//
// A search asks whether a node is settled several times for every node it
// settles (the popped node, the other side's meeting, every neighbour); the
// answer here is a bound check and two loads, inline, where the
// predecessor store's is a call and a walk down its three-level table. A
// block without a settled node reads as one shared block of zeros, so the
// answer needs no test for a missing block.
#ifndef AMBREL_ROUTING_SETTLEDNODES_H_
#define AMBREL_ROUTING_SETTLEDNODES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SettledNodes {
 public:
  bool contains(uint32_t node) const {
    if (node >= limit_) return false;
    const uint64_t* words = table_[node >> kBlockShift];
    return ((words[(node & kNodeMask) >> 6] >> (node & 63)) & 1) != 0;
  }
  void insert(uint32_t node) {
    const size_t block = node >> kBlockShift;
    uint64_t* words = block < blocks_.size() ? blocks_[block].get() : nullptr;
    if (words == nullptr) words = addBlock(block);
    words[(node & kNodeMask) >> 6] |= uint64_t{1} << (node & 63);
  }
  // Forgets every node and frees the blocks.
  void clear();

 private:
  // The block's words, allocated (zeroed) now.
  uint64_t* addBlock(size_t block);

  static constexpr uint32_t kBlockShift = 12;
  static constexpr uint32_t kNodeMask = (1u << kBlockShift) - 1;
  static constexpr size_t kBlockWords = size_t{1} << (kBlockShift - 6);
  static const uint64_t kNoneSettled[kBlockWords];

  std::vector<std::unique_ptr<uint64_t[]>> blocks_;  // null: no node of the block settled
  // By block, what contains() reads: the block's words, or the shared
  // zeros while it has none. Covers the nodes below limit_.
  std::vector<const uint64_t*> table_;
  uint64_t limit_ = 0;
};

#endif  // AMBREL_ROUTING_SETTLEDNODES_H_
