#include "routing/FastPriorityQueue.h"

#include <utility>

void FastPriorityQueue::push(const QueueEntry& entry) {
  size_t i = heap_.size();
  heap_.push_back(entry);
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (heap_[parent].cost < entry.cost) break;
    heap_[i] = heap_[parent];
    i = parent;
  }
  heap_[i] = entry;
}

bool FastPriorityQueue::pop(QueueEntry& out) {
  if (heap_.empty()) return false;
  out = heap_.front();
  QueueEntry moved = heap_.back();
  heap_.pop_back();
  const size_t n = heap_.size();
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
    size_t child = left + size_t{heap_[left + 1].cost < heap_[left].cost};
    heap_[i] = heap_[child];
    i = child;
  }
  if (left < n) {
    heap_[i] = heap_[left];
    i = left;
  }
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (heap_[parent].cost <= moved.cost) break;
    heap_[i] = heap_[parent];
    i = parent;
  }
  heap_[i] = moved;
  return true;
}

bool FastPriorityQueue::entryAt(uint32_t index, QueueEntry& out) const {
  if (index >= heap_.size()) return false;
  out = heap_[index];
  return true;
}
