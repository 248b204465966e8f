/*
 * Serves records out of one ordered map and decides which of them go when room is short. Lookups
 * and insertions draw stamps from one shared clock, and eviction scans the whole map for the
 * evictable entry with the smallest stamp. The number of evictable entries is not stored but
 * derived as the map's size minus lockedCount_, so code that adds, removes or flips an entry must
 * keep that counter in step.
 */
#include "routing/RoutePointCache.h"

#include <algorithm>
#include <utility>

RoutePointInfo* RoutePointCache::lookup(uint64_t key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  found->second.stamp = ++clock_;
  return &found->second.record;
}

void RoutePointCache::insert(uint64_t key, RoutePointInfo record, bool evictable) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    found->second.stamp = ++clock_;
    return;
  }
  if (evictable) makeRoom();
  entries_.emplace(key, Entry{std::move(record), evictable, ++clock_});
  if (!evictable) ++lockedCount_;
}

bool RoutePointCache::setLocked(uint64_t key, bool locked) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  Entry& entry = found->second;
  if (!locked && !entry.evictable) {
    // The entry still counts as locked here, so makeRoom cannot evict it and frees a place for it
    // among the others.
    makeRoom();
    --lockedCount_;
  } else if (locked && entry.evictable) {
    ++lockedCount_;
  }
  entry.evictable = !locked;
  return true;
}

bool RoutePointCache::isLocked(uint64_t key) const {
  auto found = entries_.find(key);
  return found != entries_.end() && !found->second.evictable;
}

bool RoutePointCache::setCapacity(uint32_t capacity) {
  while (evictableCount() > capacity && evictOne()) {
  }
  capacity_ = std::max(capacity, evictableCount());
  return evictableCount() <= capacity;
}

void RoutePointCache::clear() {
  entries_.clear();
  lockedCount_ = 0;
}

bool RoutePointCache::evictOne() {
  auto oldest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.evictable && (oldest == entries_.end() || it->second.stamp < oldest->second.stamp)) oldest = it;
  }
  if (oldest == entries_.end()) return false;
  entries_.erase(oldest);
  return true;
}

void RoutePointCache::makeRoom() {
  while (evictableCount() >= capacity_ && evictOne()) {
  }
}
