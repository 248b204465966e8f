#include "routing/GraphData2.h"

#include <algorithm>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/site_log.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "routing/MemPool2.h"

namespace {

constexpr uint32_t kPackedRecord = 10;
constexpr uint32_t kExtraRecord = 12;
constexpr uint32_t kPlainRecord = 16;
constexpr uint32_t kTurnPairBytes = 8;
constexpr uint32_t kSpeedTableBytes = 256;

// Speed caps by category (or by function class above 7) when restrictions
// apply; anything not listed is capped at 130 km/h.
uint32_t speedCap(uint32_t key) {
  static constexpr uint32_t kCaps[] = {15, 45, 55, 65, 95, 115};
  return key < 6 ? kCaps[key] : 130;
}

uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32At(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

}  // namespace

GraphData2::GraphData2() {
  std::fill(std::begin(timeFactors_), std::end(timeFactors_), 256u);
  std::fill(std::begin(speeds_), std::end(speeds_), uint8_t{1});
}

GraphData2::~GraphData2() = default;

bool GraphData2::open(const std::u16string& path, AMemPool* pool) {
  releaseRecords();
  mapping_.release();
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kMagic) return false;
  uint32_t fileVersion = in.readU32();
  if (fileVersion < 4 || fileVersion > 7) return false;
  bool packed = fileVersion == 5 || fileVersion == 7;
  uint32_t extension = fileVersion >= 6 ? in.readU32() : 0;
  uint32_t edges = in.readU32();
  uint32_t extras = packed ? in.readU32() : 0;
  uint32_t allowedCount = in.readU32();
  uint32_t forbiddenCount = in.readU32();
  uint32_t base = in.position();

  // Counts the file cannot hold are refused before anything is allocated.
  uint64_t area = packed ? uint64_t{edges} * kPackedRecord + uint64_t{extras} * kExtraRecord
                         : uint64_t{edges} * kPlainRecord;
  uint64_t tables = base + area;
  uint64_t end = tables + kSpeedTableBytes + (uint64_t{allowedCount} + forbiddenCount) * kTurnPairBytes;
  if (end > in.fileSize() || tables > INT32_MAX) return false;

  in.seek(static_cast<int32_t>(tables), filedriver::kFromBeginning);
  unsigned char speeds[kSpeedTableBytes];
  in.read(speeds, kSpeedTableBytes);
  for (uint32_t i = 0; i < kSpeedTableBytes; ++i) setSpeedEntry(i, speeds[i]);
  auto readPairs = [&in](std::vector<TurnPair>& list, uint32_t count) {
    list.resize(count);
    for (TurnPair& pair : list) {
      pair.from = in.readU32();
      pair.to = in.readU32();
    }
  };
  readPairs(allowed_, allowedCount);
  readPairs(forbidden_, forbiddenCount);

  packed_ = packed;
  edgeCount_ = edges;
  extraCount_ = extras;
  extension_ = static_cast<int32_t>(extension);
  blocks_.resize((uint64_t{edges} + kBlockEdges - 1) >> kBlockShift);
  fileNumber_ = pool->registerFile(path, static_cast<int32_t>(base), nullptr);
  pool_ = pool;
  // Read in place when the file as mapped still holds the whole edge area.
  if (mapping_.open(platform::toSystemPath(path)) && mapping_.size() < tables) mapping_.release();
  base_ = base;
  return true;
}

EdgeRecord GraphData2::keepEdge(uint32_t edge) {
  EdgeRecord record = decodeEdge(edge);
  if (edge >= edgeCount_) return record;
  std::unique_ptr<RecordBlock>& block = blocks_[edge >> kBlockShift];
  if (!block) {
    block = std::make_unique<RecordBlock>();
    ++blockCount_;
  }
  uint32_t slot = edge & (kBlockEdges - 1);
  block->records[slot] = record;
  block->decoded[slot >> 6] |= uint64_t{1} << (slot & 63);
  return record;
}

void GraphData2::releaseRecords() {
  for (std::unique_ptr<RecordBlock>& block : blocks_) block.reset();
  blockCount_ = 0;
}

const unsigned char* GraphData2::areaBytes(uint32_t offset, uint32_t length, unsigned char* scratch) {
  if (mapping_.isOpen() && platform::systemFileCallsInForce()) return mapping_.bytes() + base_ + offset;
  return pool_->read(fileNumber_, offset, scratch, length) ? scratch : nullptr;
}

EdgeRecord GraphData2::decodeEdge(uint32_t edge) {
  bool inArea = pool_ != nullptr && edge < edgeCount_;
  EdgeRecord record;
  if (packed_) {
    unsigned char scratch[kPackedRecord];
    const unsigned char* bytes = inArea ? areaBytes(edge * kPackedRecord, kPackedRecord, scratch) : nullptr;
    if (bytes == nullptr) {
      nolt::logThrowSite(__FILE__, __LINE__);
      throw kPackedReadFailed;
    }
    record.attributes = u32At(bytes + 2);
    uint16_t length = u16At(bytes);
    uint16_t first = u16At(bytes + 6);
    uint16_t second = u16At(bytes + 8);
    throwIfPagesLost(kPackedReadFailed);
    if (length != 0) {
      record.length = length;
      record.next[0] = 2 * edge + static_cast<uint32_t>(int32_t{static_cast<int16_t>(first)});
      record.next[1] = 2 * edge + static_cast<uint32_t>(int32_t{static_cast<int16_t>(second)});
    } else {
      uint32_t index = uint32_t{first} << 16 | second;
      unsigned char extraScratch[kExtraRecord];
      const unsigned char* extra =
          index < extraCount_ ? areaBytes(edgeCount_ * kPackedRecord + index * kExtraRecord, kExtraRecord, extraScratch)
                              : nullptr;
      if (extra == nullptr) {
        nolt::logThrowSite(__FILE__, __LINE__);
        throw kExtraReadFailed;
      }
      record.length = u32At(extra);
      record.next[0] = u32At(extra + 4);
      record.next[1] = u32At(extra + 8);
      throwIfPagesLost(kExtraReadFailed);
    }
    return record;
  }
  unsigned char scratch[kPlainRecord];
  const unsigned char* bytes = inArea ? areaBytes(edge * kPlainRecord, kPlainRecord, scratch) : nullptr;
  if (bytes == nullptr) {
    nolt::logThrowSite(__FILE__, __LINE__);
    throw kPlainReadFailed;
  }
  record.length = u32At(bytes);
  record.attributes = u32At(bytes + 4);
  record.next[0] = u32At(bytes + 8);
  record.next[1] = u32At(bytes + 12);
  throwIfPagesLost(kPlainReadFailed);
  return record;
}

void GraphData2::throwIfPagesLost(const char* failure) const {
  // A page the file lost since it was mapped read as zeros: the record is
  // no record.
  if (mapping_.damaged()) {
    nolt::logThrowSite(__FILE__, __LINE__);
    throw failure;
  }
}

uint32_t GraphData2::length(uint32_t node) { return readEdge(node).length; }

uint32_t GraphData2::attributes(uint32_t node) {
  if (!overrides_.empty()) {
    auto it = overrides_.find(node >> 1);
    if (it != overrides_.end()) return it->second;
  }
  return readEdge(node).attributes;
}

uint32_t GraphData2::topBit(uint32_t node) { return attributes(node) >> 31; }

void GraphData2::successors(uint32_t node, NodeList& out) {
  out.clear();
  uint32_t start = node ^ 1;
  uint32_t m = start;
  // A valid ring closes after at most 14 successors; a corrupt one that
  // never returns to its start is cut there.
  for (int steps = 0; steps < 14; ++steps) {
    m = readEdge(m).next[m & 1];
    if (m == start) return;
    out.append(m);
  }
}

bool GraphData2::passable(uint32_t vehicle, uint32_t node) {
  uint32_t a = attributes(node);
  if (vehicle == 1) {
    uint32_t truckBit = (node & 1) == 0 ? edge_attr::kTruckClosedForward : edge_attr::kTruckClosedBackward;
    if ((a & truckBit) != 0) return false;
  }
  if ((a & (edge_attr::kClosed | edge_attr::kClosedToo)) != 0) return false;
  uint32_t direction = (a & edge_attr::kDirectionMask) >> edge_attr::kDirectionShift;
  if (direction == 2) return true;
  if (direction == 3) return false;
  return direction == (node & 1);
}

int32_t GraphData2::cost(uint32_t routeType, uint32_t, uint32_t node) {
  switch (routeType) {
    case 0:
    case 3:
      return static_cast<int32_t>(length(node));
    case 2:
    case 5: {
      uint32_t len = length(node);
      if ((attributes(node) & edge_attr::kUrban) == 0) return static_cast<int32_t>(len);
      return static_cast<int32_t>(static_cast<int64_t>(len * consumptionRatio_));
    }
    default: {
      EdgeRecord record = readEdge(node);
      return static_cast<int32_t>((timeFactors_[edge_attr::speedIndex(record.attributes)] * record.length) >> 8);
    }
  }
}

uint8_t GraphData2::speed(uint32_t vehicle, uint32_t node) {
  if (vehicle == 2) return 5;
  uint8_t v = speeds_[edge_attr::speedIndex(readEdge(node).attributes)];
  return vehicle == 1 && v > 80 ? 80 : v;
}

void GraphData2::turnsOf(const std::vector<TurnPair>& list, uint32_t node, NodeList& out) {
  out.clear();
  auto it = std::lower_bound(list.begin(), list.end(), node,
                             [](const TurnPair& pair, uint32_t value) { return pair.from < value; });
  for (; it != list.end() && it->from == node; ++it) out.append(it->to);
}

void GraphData2::allowedTurns(uint32_t node, NodeList& out) { turnsOf(allowed_, node, out); }
void GraphData2::forbiddenTurns(uint32_t node, NodeList& out) { turnsOf(forbidden_, node, out); }

void GraphData2::setConsumption(double urban, double extraUrban) {
  consumptionRatio_ = urban < 0.01 || extraUrban < 0.01 ? 1.0 : urban / extraUrban;
}

void GraphData2::overrideAttributes(uint32_t node, uint32_t word) {
  // The stored word is read from the record, which overrides never touch.
  if (word == kFileAttributes) word = readEdge(node).attributes;
  overrides_[node >> 1] = word;
}

void GraphData2::setSpeedEntry(uint32_t index, uint32_t speed) {
  if (speed == 0) speed = 1;
  timeFactors_[index & 0xFF] = 16384 / speed;
  speeds_[index & 0xFF] = static_cast<uint8_t>(speed);
}

void GraphData2::setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                                bool applyRestrictions) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t cls = (i >> 3) & 15;
    if (cls != functionClass) continue;
    uint32_t cap = applyRestrictions ? speedCap(cls > 7 ? cls : (i & 7)) : 1000;
    uint32_t v = (i & 0x80) != 0 ? (urbanSpeed & 0xFF) : (nonUrbanSpeed & 0xFF);
    setSpeedEntry(i, std::min(v, cap));
  }
}

void GraphData2::setPreference(uint32_t functionClass, double factor) {
  factor = std::clamp(factor, 0.01, 2.0);
  for (uint32_t i = 0; i < 256; ++i) {
    if (((i >> 3) & 15) != functionClass) continue;
    setSpeedEntry(i, speeds_[i]);
    auto scaled = static_cast<uint32_t>(timeFactors_[i] / factor);
    timeFactors_[i] = scaled == 0 ? 1 : scaled;
  }
}

void GraphData2::resetSpeeds() {
  for (uint32_t i = 0; i < 256; ++i) setSpeedEntry(i, speeds_[i]);
}

int32_t GraphData2::memoryUsage() const {
  return static_cast<int32_t>(sizeof(*this) + 4 * 256 + 4 * 256 + kTurnPairBytes * (allowed_.size() + forbidden_.size()) +
                              sizeof(blocks_[0]) * blocks_.size() + sizeof(RecordBlock) * uint64_t{blockCount_});
}
