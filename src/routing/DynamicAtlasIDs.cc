/*
 * Keeps map ids in registration order and translates between ids, names and list positions, with
 * the names coming from the map set functions.
 */
#include "routing/DynamicAtlasIDs.h"

#include <algorithm>

#include "foundation/map_data_sets.h"

int32_t DynamicAtlasIDs::maxMapId() const { return nolt::mapSetMaxId(); }

const char* DynamicAtlasIDs::mapName(int32_t id) const {
  // Checked before the cast to 16 bits, which would turn 65537 into 1.
  if (id < 0 || id > 0xFFFF) return nullptr;
  return nolt::mapSetName(static_cast<uint16_t>(id));
}

int32_t DynamicAtlasIDs::mapId(const char* name) const {
  uint16_t id = nolt::mapSetId(name);
  return id == nolt::kNoMapSet ? -1 : id;
}

int32_t DynamicAtlasIDs::mapIdAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= ids_.size()) return -1;
  return ids_[index];
}

int32_t DynamicAtlasIDs::indexOfMapId(int32_t id) const {
  auto it = std::find(ids_.begin(), ids_.end(), id);
  return it == ids_.end() ? -1 : static_cast<int32_t>(it - ids_.begin());
}

int32_t DynamicAtlasIDs::add(int32_t id) {
  // Searching first keeps each id in the list once, so a position handed out stays its own.
  int32_t index = indexOfMapId(id);
  if (index >= 0) return index;
  ids_.push_back(id);
  return static_cast<int32_t>(ids_.size() - 1);
}

int32_t DynamicAtlasIDs::memoryUsage() const { return static_cast<int32_t>(sizeof(*this) + 4 * ids_.capacity()); }
