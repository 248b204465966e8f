/*
 * Passes each node conversion to the table of the map whose index is in the node's top bits. Both
 * conversions go through ensureLoaded, which creates and loads a map's table at its first use, so
 * setFile has to come before the first query for that map.
 */
#include "routing/MultiBasicToTransit.h"

#include "foundation/filedriver/file_operations.h"
#include "routing/MultiGraphData.h"

bool MultiBasicToTransit::setFile(uint32_t mapIndex, const std::u16string& path) {
  if (!fileExists(path, false)) return false;
  // Setting map 3 first makes four entries; 0 to 2 keep empty paths, which ensureLoaded refuses.
  if (tables_.size() < mapIndex + 1) tables_.resize(mapIndex + 1);
  tables_[mapIndex].path = path;
  return true;
}

bool MultiBasicToTransit::ensureLoaded(uint32_t mapIndex) {
  if (mapIndex >= tables_.size()) return false;
  Table& entry = tables_[mapIndex];
  // The table object stays even when its load failed, so a bad file is not read again at every
  // query.
  if (entry.table) return entry.loaded;
  if (entry.path.empty()) return false;
  entry.table = std::make_unique<BasicToTransitPacked>(mapIndex);
  entry.table->setPool(pool_);
  entry.loaded = entry.table->load(mapIndex, entry.path);
  return entry.loaded;
}

int32_t MultiBasicToTransit::basicToTransit(uint32_t basicNode) {
  uint32_t index = MultiGraphData::mapIndexOf(basicNode);
  if (!ensureLoaded(index)) return -1;
  return tables_[index].table->basicToTransit(basicNode);
}

std::vector<uint32_t> MultiBasicToTransit::transitToBasic(uint32_t transitNode) {
  uint32_t index = MultiGraphData::mapIndexOf(transitNode);
  if (!ensureLoaded(index)) return {};
  return tables_[index].table->transitToBasic(transitNode);
}

int32_t MultiBasicToTransit::memoryUsage() const {
  int32_t total = static_cast<int32_t>(sizeof(*this) + 4 * tables_.size());
  for (const Table& entry : tables_) {
    total += static_cast<int32_t>(sizeof(entry.path) + 2 * entry.path.capacity());
    if (entry.table) total += entry.table->memoryUsage();
  }
  return total;
}
