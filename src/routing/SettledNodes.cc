#include "routing/SettledNodes.h"

void SettledNodes::insert(uint32_t node) {
  const size_t block = node >> kBlockShift;
  if (block >= blocks_.size()) blocks_.resize(block + 1);
  std::unique_ptr<uint64_t[]>& words = blocks_[block];
  if (!words) words = std::make_unique<uint64_t[]>(kBlockWords);  // zeroed
  words[(node & kNodeMask) >> 6] |= uint64_t{1} << (node & 63);
}
