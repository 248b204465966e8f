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
  size_t i = 0;
  for (;;) {
    size_t left = 2 * i + 1;
    if (left >= n) break;
    size_t child = left;
    if (left + 1 < n) {
      if (moved.cost < heap_[left].cost && moved.cost < heap_[left + 1].cost) break;
      if (heap_[left + 1].cost < heap_[left].cost) child = left + 1;
    } else if (moved.cost < heap_[left].cost) {
      break;
    }
    heap_[i] = heap_[child];
    i = child;
  }
  heap_[i] = moved;
  return true;
}

bool FastPriorityQueue::entryAt(uint32_t index, QueueEntry& out) const {
  if (index >= heap_.size()) return false;
  out = heap_[index];
  return true;
}
