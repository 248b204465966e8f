/*
 * Finds which items' polylines share an end point and numbers the resulting groups. merge puts the
 * first and last point of each item into one list, sorts it so that equal points are neighbours,
 * joins neighbouring items in a Partition and finally turns the partition's roots into consecutive
 * numbers.
 */
#include "search/DetailsMerger.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "search/PolylineReader.h"

namespace search {
namespace {

// Union-find over item indexes.
class Partition {
 public:
  explicit Partition(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), size_t{0}); }
  size_t root(size_t i) {
    while (parent_[i] != i) {
      // Pointing each visited entry at its grandparent shortens later walks.
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(size_t a, size_t b) {
    a = root(a);
    b = root(b);
    // A parent's index is never above its child's, so the links cannot form a cycle.
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> parent_;
};

struct EndRecord {
  int32_t x;
  int32_t y;
  size_t item;
};

}  // namespace

int32_t DetailsMerger::merge(std::vector<MergeItem>& items) {
  // One flat array of end records, sorted by point, so that the records of
  // one point lie together.
  std::vector<EndRecord> ends;
  ends.reserve(2 * items.size());
  for (size_t i = 0; i < items.size() && reader_ != nullptr; ++i) {
    std::vector<TmPoint<int>> points = reader_->polyline(items[i].ids);
    if (points.empty()) continue;
    ends.push_back({points.front().x, points.front().y, i});
    ends.push_back({points.back().x, points.back().y, i});
  }
  std::sort(ends.begin(), ends.end(), [](const EndRecord& a, const EndRecord& b) {
    return std::tie(a.y, a.x, a.item) < std::tie(b.y, b.x, b.item);
  });
  Partition partition(items.size());
  // Neighbours suffice: items 0, 2 and 5 at one point are joined as 0-2 and 2-5.
  for (size_t k = 1; k < ends.size(); ++k) {
    if (ends[k].x == ends[k - 1].x && ends[k].y == ends[k - 1].y) partition.join(ends[k].item, ends[k - 1].item);
  }
  // Number the groups by their first item.
  std::vector<int32_t> numberOfRoot(items.size(), -1);
  int32_t groups = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    size_t root = partition.root(i);
    if (numberOfRoot[root] < 0) numberOfRoot[root] = groups++;
    items[i].group = numberOfRoot[root];
  }
  return groups;
}

}  // namespace search
