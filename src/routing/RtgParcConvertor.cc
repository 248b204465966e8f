/*
 * Adds up the parcels' edge counts into running totals, by which a map edge key becomes a graph
 * node and a node a key again. Until a first load succeeds the answers are -1 and an empty key.
 */
#include "routing/RtgParcConvertor.h"

#include <algorithm>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"

bool RtgParcConvertor::load(uint16_t mapId, const std::u16string& path) {
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kMagic || in.readU32() != 2) return false;
  uint32_t count = in.readU32();
  // Tested before starts_ is touched, so a file too short for its count leaves an earlier index as
  // it was.
  if (in.position() + uint64_t{count} * 2 > in.fileSize()) return false;
  starts_.assign(1, 0);
  for (uint32_t p = 0; p < count; ++p) starts_.push_back(starts_.back() + in.readU16());
  mapId_ = mapId;
  return true;
}

int32_t RtgParcConvertor::mapToGraph(const MapEdgeKey& key) const {
  if (key.mapId != mapId_ || size_t{key.parcel} + 1 >= starts_.size() ||
      key.edge >= starts_[key.parcel + 1] - starts_[key.parcel]) {
    return -1;
  }
  // With edge counts 3, 0 and 2, starts_ is 0, 3, 3, 5: edge 1 of parcel 2 in direction 1 has
  // index 4 and node 9.
  uint32_t index = starts_[key.parcel] + key.edge;
  return static_cast<int32_t>(index * 2 + (key.direction != 0 ? 1 : 0));
}

MapEdgeKey RtgParcConvertor::graphToMap(uint32_t node) const {
  uint32_t e = node >> 1;
  if (starts_.empty()) return MapEdgeKey{};
  // The first parcel that ends past e (an empty parcel ends where it starts).
  auto end = std::upper_bound(starts_.begin() + 1, starts_.end(), e);
  if (end == starts_.end()) return MapEdgeKey{};
  // For e = 3 in that example the first total past it is 5, at place 3, so p is 2 and the empty
  // parcel 1 is passed over.
  size_t p = static_cast<size_t>(end - starts_.begin()) - 1;
  return MapEdgeKey{mapId_, static_cast<uint16_t>(p), static_cast<uint16_t>(e - starts_[p]),
                    static_cast<uint8_t>(node & 1)};
}

int32_t RtgParcConvertor::memoryUsage() const { return static_cast<int32_t>(sizeof(*this) + 4 * starts_.size()); }
