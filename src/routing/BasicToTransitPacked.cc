/*
 * Translates between the basic nodes of one map and its transit edges, each standing for a chain
 * of basic nodes. load fills ends_ with running totals, so chain t covers the values from ends_[t
 * - 1] up to, but not including, ends_[t]. Those values lie in values_ or, for version 3 with a
 * pool set, are read through the pool; valueAt hides the difference from both lookups. The pool
 * has to be set before load, which picks the place.
 */
#include "routing/BasicToTransitPacked.h"

#include <algorithm>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "routing/MemPool2.h"
#include "routing/MultiGraphData.h"

namespace {

constexpr uint32_t kNodeLimit = 0x2000000;  // local nodes lie below

}  // namespace

void BasicToTransitPacked::setPool(AMemPool* pool) {
  pool_ = pool;
  values_.clear();
}

bool BasicToTransitPacked::load(uint32_t mapIndex, const std::u16string& path) {
  mapIndex_ = mapIndex;
  ends_.clear();
  values_.clear();
  fileNumber_ = -1;
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kMagic) return false;
  uint32_t version = in.readU32();
  if (version != 2 && version != 3) return false;
  uint32_t count = in.readU32();
  // Computed in 64 bits, so a huge count from the file cannot wrap and pass.
  auto fits = [&in](uint64_t words) { return in.position() + 4 * words <= in.fileSize(); };
  auto refuse = [this] {
    ends_.clear();
    values_.clear();
    return false;
  };

  if (version == 2) {
    if (!fits(2 * uint64_t{count})) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t transitNode = in.readU32();
      uint32_t chain = in.readU32();
      // Only the chain's index is kept, so records must come in order with even nodes: the third
      // must carry transit node 4.
      if ((transitNode & 1) != 0 || transitNode > MultiGraphData::kLocalMask || chain == 0 ||
          (transitNode >> 1) != i || !fits(chain)) {
        return refuse();
      }
      for (uint32_t k = 0; k < chain; ++k) {
        uint32_t node = in.readU32();
        // A node past 25 bits would spill into the map index.
        if (node >= kNodeLimit) return refuse();
        values_.push_back(node);
      }
      ends_.push_back(static_cast<uint32_t>(values_.size()));
    }
    pool_ = nullptr;
    return true;
  }

  if (!fits(count)) return false;
  ends_.resize(count);
  uint32_t previous = 0;
  for (uint32_t& end : ends_) {
    end = in.readU32();
    // Equal ends are accepted and mean an empty chain; a falling end would give a chain a negative
    // length.
    if (end < previous) return refuse();
    previous = end;
  }
  if (!fits(previous)) return refuse();
  if (pool_ != nullptr) {
    fileNumber_ = pool_->registerFile(path, static_cast<int32_t>(in.position()), nullptr);
    return true;
  }
  values_.resize(previous);
  for (uint32_t& value : values_) value = in.readU32();
  return true;
}

uint32_t BasicToTransitPacked::valueAt(uint32_t k) {
  if (fileNumber_ < 0) return values_[k];
  unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  pool_->read(fileNumber_, 4 * k, bytes, 4);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

int64_t BasicToTransitPacked::positionOf(uint32_t localNode) {
  uint32_t total = ends_.empty() ? 0 : ends_.back();
  for (uint32_t k = 0; k < total; ++k) {
    if (valueAt(k) == localNode) return k;
  }
  return -1;
}

uint32_t BasicToTransitPacked::transitEdgeAt(uint32_t position) const {
  for (uint32_t t = 0; t < ends_.size(); ++t) {
    // With ends 3 and 5, position 3 belongs to edge 1, because an end is exclusive.
    if (ends_[t] > position) return t;
  }
  return 0;
}

int32_t BasicToTransitPacked::basicToTransit(uint32_t basicNode) {
  if (MultiGraphData::mapIndexOf(basicNode) != mapIndex_) return -1;
  uint32_t local = MultiGraphData::localOf(basicNode);
  for (uint32_t direction : {0u, 1u}) {
    // Chains are stored in the forward direction only, so the second pass looks for the opposite
    // node and answers with the reverse transit node.
    int64_t k = positionOf(local ^ direction);
    if (k >= 0) {
      uint32_t transit = transitEdgeAt(static_cast<uint32_t>(k)) * 2 + direction;
      return static_cast<int32_t>(MultiGraphData::globalNode(mapIndex_, transit));
    }
  }
  return -1;
}

std::vector<uint32_t> BasicToTransitPacked::transitToBasic(uint32_t transitNode) {
  uint32_t t = (transitNode >> 1) & 0xFFFFFF;
  std::vector<uint32_t> nodes;
  if (t >= ends_.size() || MultiGraphData::mapIndexOf(transitNode) != mapIndex_) return nodes;
  uint32_t begin = t == 0 ? 0 : ends_[t - 1];
  for (uint32_t k = begin; k < ends_[t]; ++k) nodes.push_back(MultiGraphData::globalNode(mapIndex_, valueAt(k)));
  if ((transitNode & 1) != 0) {
    // Travelling a chain backwards reverses both the order and each node's direction bit: 4, 8
    // becomes 9, 5.
    std::reverse(nodes.begin(), nodes.end());
    for (uint32_t& node : nodes) node ^= 1;
  }
  return nodes;
}

int32_t BasicToTransitPacked::memoryUsage() const {
  return static_cast<int32_t>(sizeof(*this) + 4 * ends_.size() + 4 * values_.size());
}
