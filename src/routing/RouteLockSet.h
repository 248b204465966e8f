// Route point records held in the route's cache while an analysis works on
// them: each record it locks stays put (no eviction, a stable address) until
// the set unlocks it again.
#ifndef AMBREL_ROUTING_ROUTELOCKSET_H_
#define AMBREL_ROUTING_ROUTELOCKSET_H_

#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

struct RoutePointInfo;

namespace rtg {

class Route;

// A leg index and an item index inside that leg.
struct ItemPlace {
  uint32_t leg = 0;
  uint32_t item = 0;
  bool operator==(const ItemPlace&) const = default;
};

// The records locked by one analysis, unlocked in reverse order when the set
// goes (so the first record locked is the last to become evictable).
class LockSet {
 public:
  explicit LockSet(Route& route) : route_(route) {}
  ~LockSet() { unlockAll(); }
  LockSet(const LockSet&) = delete;
  LockSet& operator=(const LockSet&) = delete;

  Route& route() const { return route_; }
  // Records the item as locked by this set.
  void add(uint32_t leg, uint32_t item) { places_.push_back({leg, item}); }
  void unlockAll();
  std::size_t size() const { return places_.size(); }

 private:
  Route& route_;
  std::vector<ItemPlace> places_;
};

// The route's cached record of the item (made on a miss); null for an index
// out of range. With a lock set, a record not locked yet is locked and
// entered into the set.
RoutePointInfo* pointRecordLocked(Route& route, uint32_t leg, uint32_t item, LockSet* locks);

}  // namespace rtg

#endif  // AMBREL_ROUTING_ROUTELOCKSET_H_
