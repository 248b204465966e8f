// The visiting order of routing points between a fixed departure and a fixed
// destination, built by cheapest insertion over straight-line distances. The
// points are geographic (milliseconds of arc), so distances are in that unit;
// only their order matters. Short-lived, GUI thread only.
#ifndef AMBREL_ROUTING_CORE_RTGPERMUTATOR_H_
#define AMBREL_ROUTING_CORE_RTGPERMUTATOR_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/tm_point.h"

class rtgPermutator {
 public:
  // An empty permutator: no points, empty tour.
  rtgPermutator() = default;

  // Resets everything and makes room for `count` unset points (both
  // coordinates the largest int32) and a zeroed distance matrix. Throws
  // nolt::exception, logging the throw site, for fewer than 4 points (the
  // permutator is then left empty).
  void init(uint32_t count);

  // Stores point `index` (< count) and marks the distances stale.
  void setEuclidianPoint(uint32_t index, int32_t x, int32_t y);

  // Recomputes stale distances and builds the tour from `first` to `last`
  // by cheapest insertion: a tour that starts with `first`, ends with `last`
  // and holds every other index once.
  void permute(uint32_t first, uint32_t last);

  // The last tour, first point first.
  const std::vector<uint32_t>& tour() const { return tour_; }

  // Distance from point i to point j as last computed.
  uint32_t distance(uint32_t i, uint32_t j) const { return distances_[std::size_t{i} * count_ + j]; }

 private:
  // floor(sqrt(dx^2 + dy^2) + 0.5) for every pair, when stale.
  void computeDistances();

  uint32_t count_ = 0;
  std::vector<TmPoint<int>> points_;
  std::vector<uint32_t> distances_;  // row-major count_ x count_
  bool dirty_ = false;
  std::vector<uint32_t> tour_;
};

#endif  // AMBREL_ROUTING_CORE_RTGPERMUTATOR_H_
