/*
 * Orders points by growing a tour between two fixed ends, adding the cheapest remaining point each
 * round. init must come first, then setEuclidianPoint for the points, then permute, which
 * refreshes the distance matrix if a point has changed. The tour and the distances stay readable
 * until the next init or permute.
 */
#include "routing_core/RtgPermutator.h"

#include <cmath>
#include <limits>

#include "foundation/site_log.h"

void rtgPermutator::init(uint32_t count) {
  tour_.clear();
  points_.clear();
  distances_.clear();
  // Emptied before the count check, so a throw leaves no old state behind.
  count_ = 0;
  dirty_ = false;
  if (count < 4) NOLT_THROW(nolt::exception, "rtgPermutator::init cannot use permutator for less than 4 points");
  constexpr int kUnset = std::numeric_limits<int32_t>::max();
  distances_.assign(size_t{count} * count, 0);
  points_.assign(count, TmPoint<int>{kUnset, kUnset});
  count_ = count;
}

void rtgPermutator::setEuclidianPoint(uint32_t index, int32_t x, int32_t y) {
  points_[index] = TmPoint<int>{x, y};
  // The matrix is rebuilt later in one go, however many points are set.
  dirty_ = true;
}

void rtgPermutator::computeDistances() {
  if (!dirty_) return;
  dirty_ = false;
  for (uint32_t i = 0; i < count_; ++i) {
    distances_[size_t{i} * count_ + i] = 0;
    for (uint32_t j = 0; j < i; ++j) {
      // Differences of int32 values fit in int64; their squares' sum too.
      int64_t dx = int64_t{points_[i].x} - points_[j].x;
      int64_t dy = int64_t{points_[i].y} - points_[j].y;
      // Far-apart unset points may pass 32 bits: wrap explicitly.
      auto d = static_cast<uint32_t>(
          static_cast<uint64_t>(std::floor(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5)));
      distances_[size_t{i} * count_ + j] = d;
      distances_[size_t{j} * count_ + i] = d;
    }
  }
}

// `first` and `last` must be different indices below the count. Each round tries every remaining
// point in every gap, so the work grows with the cube of the count.
void rtgPermutator::permute(uint32_t first, uint32_t last) {
  computeDistances();
  tour_ = {first, last};
  uint32_t length = distance(first, last);
  std::vector<uint32_t> remaining;
  for (uint32_t k = 0; k < count_; ++k)
    if (k != first && k != last) remaining.push_back(k);

  while (!remaining.empty()) {
    size_t bestPoint = 0;     // index into remaining
    size_t bestPlace = 0;     // insert before tour_[bestPlace]
    uint32_t bestLength = 0;
    for (size_t r = 0; r < remaining.size(); ++r) {
      uint32_t k = remaining[r];
      // 0 means no gap tried yet. Real places start at 1 and end before the last entry, which
      // keeps both ends fixed.
      size_t place = 0;
      uint32_t cheapest = 0;
      // For a tour 0, 3 of length 10, with point 1 at distance 4 from 0 and 7 from 3, the
      // candidate is 10 - 10 + 4 + 7 = 11. Equal candidates keep the earlier gap.
      for (size_t q = 1; q < tour_.size(); ++q) {
        // Lengths are unsigned 32-bit sums: they wrap as such.
        uint32_t candidate = length - distance(tour_[q - 1], tour_[q]) + distance(tour_[q - 1], k) + distance(k, tour_[q]);
        if (place == 0 || candidate < cheapest) {
          place = q;
          cheapest = candidate;
        }
      }
      // On equal lengths the lowest index wins, because `remaining` stays in ascending order.
      if (r == 0 || cheapest < bestLength) {
        bestPoint = r;
        bestPlace = place;
        bestLength = cheapest;
      }
    }
    // Must precede the erase, which would move another point into `bestPoint`.
    tour_.insert(tour_.begin() + static_cast<std::ptrdiff_t>(bestPlace), remaining[bestPoint]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(bestPoint));
    length = bestLength;
  }
}
