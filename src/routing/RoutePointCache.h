// RoutePointCache: a route's records by item, each entry locked (kept
// forever) or evictable. The capacity bounds the evictable entries; beyond
// it the least recently used evictable entry goes. Every hit and every
// insertion advances a clock whose value stamps the entry used.
//
// Keys are (leg index << 32) | item index, so that no two items of a route
// share one.
#ifndef AMBREL_ROUTING_ROUTEPOINTCACHE_H_
#define AMBREL_ROUTING_ROUTEPOINTCACHE_H_

#include <cstdint>
#include <map>

#include "routing/RoutePointInfo.h"

class RoutePointCache {
 public:
  static uint64_t keyOf(uint32_t leg, uint32_t item) { return uint64_t{leg} << 32 | item; }

  explicit RoutePointCache(uint32_t capacity) : capacity_(capacity) {}

  // The cached record, its stamp refreshed; null on a miss, which leaves
  // the clock.
  RoutePointInfo* lookup(uint64_t key);
  // Stores `record` under `key`. A key already present only gets a new
  // stamp, keeping its record and flag. Before an evictable record goes in,
  // evictable entries are evicted down to below the capacity.
  void insert(uint64_t key, RoutePointInfo record, bool evictable);
  // Makes the entry locked or evictable; an entry being unlocked first
  // evicts down to below the capacity. False when the key is not cached.
  bool setLocked(uint64_t key, bool locked);
  // True when the key is cached and locked.
  bool isLocked(uint64_t key) const;
  // Evicts while the evictable entries outnumber `capacity`, then keeps the
  // larger of `capacity` and their number; answers whether `capacity` was
  // reached. 0xFFFFFFFF keeps everything.
  bool setCapacity(uint32_t capacity);
  void clear();

  bool contains(uint64_t key) const { return entries_.count(key) != 0; }
  uint32_t capacity() const { return capacity_; }
  uint32_t lockedCount() const { return lockedCount_; }
  uint32_t evictableCount() const { return static_cast<uint32_t>(entries_.size()) - lockedCount_; }

 private:
  struct Entry {
    RoutePointInfo record;
    bool evictable;
    uint32_t stamp;
  };

  // Removes the evictable entry with the smallest stamp; false when no
  // entry is evictable.
  bool evictOne();
  // Evicts while the evictable entries number at least the capacity.
  void makeRoom();

  uint32_t clock_ = 0;
  std::map<uint64_t, Entry> entries_;
  uint32_t capacity_;
  uint32_t lockedCount_ = 0;
};

#endif  // AMBREL_ROUTING_ROUTEPOINTCACHE_H_
