#include "routing/FastPriorityQueue.h"

#include <algorithm>
#include <bit>

void FastPriorityQueue::grow() {
  // Doubled, so that a search's queue grows a few times rather than at
  // every new greatest size; the places past the padding are padding too.
  const size_t size = std::max<size_t>(2 * costs_.size(), kFirstGrowth);
  costs_.resize(size, kPad);
  links_.resize(size);
}

bool FastPriorityQueue::pop(QueueEntry& out) {
  if (size_ == 0) return false;
  const Link& top = links_.front();
  out = {top.node, costs_.front(), top.predecessor, top.predecessorPlace};
  const size_t n = --size_;
  const int32_t movedCost = costs_[n];
  const Link moved = links_[n];
  costs_[n] = kPad;
  if (n == 0) return true;
  // The hole left at the root sinks along the lesser children (the left one
  // on equal costs) to a leaf, then the moved entry climbs back above the
  // path's entries that cost more. The path's costs never fall, so it ends
  // where sifting it down from the root, past every child that is not
  // dearer, would: one comparison a level instead of two.
  // Which child is lesser is a coin toss the processor cannot predict: the
  // choice is made by arithmetic rather than by a branch. So is the end of
  // the descent: the levels above the last complete one have both children
  // everywhere, a count that follows from the size alone (and stays the
  // same from one pop to the next), and the last step down, into the
  // partly filled level, is taken or not by a selection.
  // The descent goes two levels a step: the four grandchildren lie side by
  // side, so their costs are read while the child is still being chosen,
  // and the chain of waits is half as long.
  const int32_t* costs = costs_.data();
  // Moves the lesser of the entry's children (costs given) up into it and
  // answers the child's position.
  auto raiseLesserChild = [&](size_t at, int32_t leftCost, int32_t rightCost) {
    const size_t child = 2 * at + 1 + size_t{rightCost < leftCost};
    put(at, std::min(leftCost, rightCost), links_[child]);
    return child;
  };
  const int completeLevels = std::bit_width(n + 1) - 1;
  size_t i = 0;
  int level = completeLevels - 1;
  for (; level > 1; level -= 2) {
    const size_t left = 2 * i + 1;
    const int32_t* grand = costs + 2 * left + 1;
    const int32_t grand0 = grand[0], grand1 = grand[1], grand2 = grand[2], grand3 = grand[3];
    // The grandchildren's pair is chosen by the children's comparison
    // itself, not by the child's position derived from it: one step less
    // in the chain.
    const int32_t leftCost = costs[left], rightCost = costs[left + 1];
    const bool rightward = rightCost < leftCost;
    const size_t child = raiseLesserChild(i, leftCost, rightCost);
    i = raiseLesserChild(child, rightward ? grand2 : grand0, rightward ? grand3 : grand1);
  }
  if (level == 1) i = raiseLesserChild(i, costs[2 * i + 1], costs[2 * i + 2]);
  // Past the last entry both children read as the padding: the copy is
  // then of a pad, which the moved entry overwrites.
  const size_t left = std::min(2 * i + 1, n);
  const size_t child = left + size_t{costs[left + 1] < costs[left]};
  copy(i, child);
  i = left < n ? child : i;
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (costs[parent] <= movedCost) break;
    copy(i, parent);
    i = parent;
  }
  put(i, movedCost, moved);
  return true;
}

bool FastPriorityQueue::entryAt(uint32_t index, QueueEntry& out) const {
  if (index >= size_) return false;
  const Link& link = links_[index];
  out = {link.node, costs_[index], link.predecessor, link.predecessorPlace};
  return true;
}
