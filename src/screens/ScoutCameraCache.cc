/*
 * Stamps each entry with a rising counter whenever it is found or added, so the smallest stamp
 * marks the entry to drop.
 */
#include "screens/ScoutCameraCache.h"

#include <algorithm>

namespace korvane {

const ScoutCamera* ScoutCameraCache::find(uint64_t camera) {
  auto found = entries_.find(camera);
  if (found == entries_.end()) return nullptr;
  found->second.used = ++clock_;
  return &found->second.details;
}

void ScoutCameraCache::add(uint64_t camera, const ScoutCamera& details) {
  // Replacing a camera already held does not grow the map, so nothing is dropped then.
  if (entries_.size() >= kCapacity && entries_.find(camera) == entries_.end()) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    entries_.erase(oldest);
  }
  entries_[camera] = Entry{details, ++clock_};
}

}  // namespace korvane
