/*
 * Allocates and frees the bit blocks, growing the table and the limit together with them so that
 * contains() can rely on the bound check alone.
 */
#include "routing/SettledNodes.h"

const uint64_t SettledNodes::kNoneSettled[kBlockWords] = {};

uint64_t* SettledNodes::addBlock(size_t block) {
  if (block >= blocks_.size()) {
    blocks_.resize(block + 1);
    // Settling node 10000 first makes block 2: blocks 0 and 1 read the shared zeros, and limit_
    // becomes 12288.
    table_.resize(block + 1, kNoneSettled);
    limit_ = uint64_t{block + 1} << kBlockShift;
  }
  blocks_[block] = std::make_unique<uint64_t[]>(kBlockWords);  // zeroed
  table_[block] = blocks_[block].get();
  return blocks_[block].get();
}

void SettledNodes::clear() {
  blocks_.clear();
  table_.clear();
  limit_ = 0;
}
