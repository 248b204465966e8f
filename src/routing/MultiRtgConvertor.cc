/*
 * Converts between map edge keys and global graph nodes by handing the work to the convertor of
 * the map concerned. maps_ and convertors_ share one index, which addMap sets up and which is also
 * the map index in the node's top bits.
 */
#include "routing/MultiRtgConvertor.h"

#include "routing/MultiGraphData.h"

int32_t MultiRtgConvertor::mapToGraph(const MapEdgeKey& key) const {
  int32_t index = maps_.indexOfMapId(key.mapId);
  if (index < 0 || static_cast<size_t>(index) >= convertors_.size() || !convertors_[index]) return -1;
  int32_t local = convertors_[index]->mapToGraph(key);
  // Tested before packing, as a negative number made unsigned would overwrite the map bits. Index
  // 2 with local node 7 gives 0x4000007.
  if (local < 0) return -1;
  return static_cast<int32_t>(MultiGraphData::globalNode(static_cast<uint32_t>(index), static_cast<uint32_t>(local)));
}

MapEdgeKey MultiRtgConvertor::graphToMap(uint32_t node) const {
  uint32_t index = MultiGraphData::mapIndexOf(node);
  if (index >= convertors_.size() || !convertors_[index]) return MapEdgeKey{};
  return convertors_[index]->graphToMap(MultiGraphData::localOf(node));
}

int32_t MultiRtgConvertor::memoryUsage() const {
  int32_t total = static_cast<int32_t>(sizeof(*this) + 4 * convertors_.size());
  for (const auto& convertor : convertors_) {
    if (convertor) total += convertor->memoryUsage();
  }
  return total;
}

void MultiRtgConvertor::addMap(uint16_t mapId, std::unique_ptr<AbstractRtgConvertor> convertor) {
  size_t index = static_cast<size_t>(maps_.add(mapId));
  // Entries skipped by the growth stay null, which is why the lookups test the pointer as well as
  // the range.
  if (convertors_.size() < index + 1) convertors_.resize(index + 1);
  convertors_[index] = std::move(convertor);
}
