#include "routing/FastPriorityQueue.h"

void FastPriorityQueue::push(const QueueEntry& entry) {
  size_t i = costs_.size();
  costs_.push_back(entry.cost);
  links_.push_back({entry.node, entry.predecessor});
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (costs_[parent] < entry.cost) break;
    copy(i, parent);
    i = parent;
  }
  put(i, entry.cost, {entry.node, entry.predecessor});
}

bool FastPriorityQueue::pop(QueueEntry& out) {
  if (costs_.empty()) return false;
  out = {links_.front().node, costs_.front(), links_.front().predecessor};
  const int32_t movedCost = costs_.back();
  const Link moved = links_.back();
  costs_.pop_back();
  links_.pop_back();
  const size_t n = costs_.size();
  if (n == 0) return true;
  // The hole left at the root sinks along the lesser children (the left one
  // on equal costs) to a leaf, then the moved entry climbs back above the
  // path's entries that cost more. The path's costs never fall, so it ends
  // where sifting it down from the root, past every child that is not
  // dearer, would: one comparison a level instead of two.
  // Which child is lesser is a coin toss the processor cannot predict: the
  // choice is made by arithmetic rather than by a branch.
  size_t i = 0;
  size_t left = 1;
  for (; left + 1 < n; left = 2 * i + 1) {
    size_t child = left + size_t{costs_[left + 1] < costs_[left]};
    copy(i, child);
    i = child;
  }
  if (left < n) {
    copy(i, left);
    i = left;
  }
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (costs_[parent] <= movedCost) break;
    copy(i, parent);
    i = parent;
  }
  put(i, movedCost, moved);
  return true;
}

bool FastPriorityQueue::entryAt(uint32_t index, QueueEntry& out) const {
  if (index >= costs_.size()) return false;
  out = {links_[index].node, costs_[index], links_[index].predecessor};
  return true;
}
