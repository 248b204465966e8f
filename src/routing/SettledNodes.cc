#include "routing/SettledNodes.h"

uint64_t* SettledNodes::addBlock(size_t block) {
  if (block >= blocks_.size()) blocks_.resize(block + 1);
  blocks_[block] = std::make_unique<uint64_t[]>(kBlockWords);  // zeroed
  return blocks_[block].get();
}
