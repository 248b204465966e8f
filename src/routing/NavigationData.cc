/*
 * Looks up the few bits a map's data file stores for a road edge and turns them into a flag and a
 * class. Both go through edgeValue, which has open switch to the edge's map, finds the parcel in
 * the table kept in memory and reads one byte from the file. Without a value, the flag is 1 and
 * the class comes from the attribute word.
 */
#include "routing/NavigationData.h"

#include <exception>

#include "foundation/filedriver/file_operations.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "routing/AbstractGraphQuery.h"
#include "storage/atlas_services.h"

namespace {

constexpr uint32_t kHeaderSize = 3 + 4 + 4;
constexpr uint32_t kEntrySize = 8;

}  // namespace

const std::string NavigationData::kMagic = "NDF";

// The pointer form of dynamic_cast gives null for an atlas that is no AtlasCategoriser; open
// checks for that before searching.
NavigationData::NavigationData(const AtlasComposer& atlas, routing::ARouting* provider)
    : files_(dynamic_cast<const AtlasCategoriser*>(&atlas)), provider_(provider) {}

bool NavigationData::open(uint16_t mapId) {
  if (mapId == currentMap_) return true;
  parcels_.clear();
  parcelCount_ = 0;
  version_ = -1;
  // Set before the file is tried, so a failed map is not searched for again at every edge. A
  // repeated open then answers true, and it is the empty parcel table that makes edgeValue give
  // -1.
  currentMap_ = mapId;
  file_.close();
  const char* name = nolt::mapSetName(mapId);
  if (!name || !files_) return false;
  std::vector<AtlasFile> found = files_->filesOfKindForMap(AtlasCategoriser::kNavigationData,
                                                           AtlasCategoriser::kActiveSheets, nolt::toWide(name));
  if (found.empty()) return false;
  try {
    return readTable(found.front().path);
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
  // An exception halfway through the table leaves some parcels entered; they must not answer
  // lookups.
  parcels_.clear();
  return false;
}

bool NavigationData::readTable(const std::u16string& path) {
  if (!fileExists(path, false)) return false;
  file_.open(path, filedriver::kModeRead);
  fileSize_ = file_.size();
  if (fileSize_ == filedriver::kFailed || fileSize_ < kHeaderSize) return false;
  char magic[3];
  if (file_.read(magic, 3) != 3 || kMagic.compare(0, 3, magic, 3) != 0) return false;
  version_ = static_cast<int32_t>(file_.readU32());
  parcelCount_ = file_.readU32();
  // Summed in 64 bits, as a huge count would wrap in 32 and pass.
  if (uint64_t(kHeaderSize) + uint64_t(kEntrySize) * parcelCount_ > fileSize_) return false;
  for (uint32_t i = 0; i < parcelCount_; ++i) {
    uint16_t parcel = file_.readU16();
    uint16_t edgeCount = file_.readU16();
    uint32_t offset = file_.readU32();
    parcels_[parcel] = Parcel{edgeCount, offset};
  }
  return true;
}

int32_t NavigationData::edgeValue(const MapEdgeKey& edge) {
  if (!open(edge.mapId)) return -1;
  auto it = parcels_.find(edge.parcel);
  if (it == parcels_.end() || edge.edge >= it->second.edgeCount) return -1;
  uint32_t perByte = version_ == 1 ? 2 : version_ == 2 ? 4 : 0;
  if (perByte == 0) return -1;
  try {
    // Version 2, offset 100, edge 6: byte 101, shift 4, mask 3. Version 1, edge 5: byte 102, shift
    // 4, mask 15.
    uint64_t position = uint64_t(it->second.offset) + edge.edge / perByte;
    // Seeking past the end succeeds: compare with the size instead.
    if (position >= fileSize_) return -1;
    file_.seek(static_cast<int32_t>(position), filedriver::kFromBeginning);
    uint8_t byte = 0;
    if (file_.read(&byte, 1) != 1) return -1;
    uint32_t bits = 8 / perByte;
    uint32_t shift = (edge.edge % perByte) * bits;
    return (byte >> shift) & ((1u << bits) - 1);
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
  return -1;
}

uint8_t NavigationData::edgeFlag(const MapEdgeKey& edge) {
  int32_t value = edgeValue(edge);
  if (value >= 0 && (version_ == 1 || version_ == 2)) return static_cast<uint8_t>(value & 1);
  return 1;
}

int32_t NavigationData::edgeClass(const MapEdgeKey& edge, uint32_t attributes) {
  int32_t value = edgeValue(edge);
  if (value >= 0 && version_ == 2) return (value & 2) ? 2 : 1;
  // A value of 6 gives class 3; class 0 falls through to the attributes.
  if (value >= 0 && version_ == 1 && ((value >> 1) & 7) != 0) return (value >> 1) & 7;
  return edge_attr::functionClass(attributes) != 0 ? 1 : 2;
}
