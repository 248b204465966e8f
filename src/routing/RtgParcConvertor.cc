#include "routing/RtgParcConvertor.h"

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"

bool RtgParcConvertor::load(uint16_t mapId, const std::u16string& path) {
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kMagic || in.readU32() != 2) return false;
  uint32_t count = in.readU32();
  if (in.position() + uint64_t{count} * 2 > in.fileSize()) return false;
  counts_.resize(count);
  for (uint16_t& c : counts_) c = in.readU16();
  mapId_ = mapId;
  return true;
}

int32_t RtgParcConvertor::mapToGraph(const MapEdgeKey& key) const {
  if (key.mapId != mapId_ || key.parcel >= counts_.size() || key.edge >= counts_[key.parcel]) return -1;
  uint32_t index = key.edge;
  for (uint32_t p = 0; p < key.parcel; ++p) index += counts_[p];
  return static_cast<int32_t>(index * 2 + (key.direction != 0 ? 1 : 0));
}

MapEdgeKey RtgParcConvertor::graphToMap(uint32_t node) const {
  uint32_t e = node >> 1;
  for (size_t p = 0; p < counts_.size(); ++p) {
    if (e < counts_[p]) {
      return MapEdgeKey{mapId_, static_cast<uint16_t>(p), static_cast<uint16_t>(e), static_cast<uint8_t>(node & 1)};
    }
    e -= counts_[p];
  }
  return MapEdgeKey{};
}

int32_t RtgParcConvertor::memoryUsage() const { return static_cast<int32_t>(sizeof(*this) + 2 * counts_.size()); }
