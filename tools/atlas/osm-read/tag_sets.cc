/*
 * Numbers tag lists by looking each up whole, appending new ones to one flat array.
 */
#include "tag_sets.h"

namespace osmread {

std::int32_t TagSets::number(const std::vector<std::int32_t>& items) {
  if (items.empty()) return kNone;
  auto found = numbers_.find(items);
  if (found != numbers_.end()) return found->second;
  // The first list, of two items, gets number 0 and turns the offsets {0} into {0, 2}.
  auto number = static_cast<std::int32_t>(offsets_.size() - 1);
  items_.insert(items_.end(), items.begin(), items.end());
  offsets_.push_back(static_cast<std::int32_t>(items_.size()));
  numbers_.emplace(items, number);
  return number;
}

std::size_t TagSets::Hash::operator()(const std::vector<std::int32_t>& items) const {
  std::size_t hash = items.size();
  for (std::int32_t item : items) hash = hash * 1000003u ^ static_cast<std::uint32_t>(item);
  return hash;
}

}  // namespace osmread
