/*
 * Keeps the neighbour lists of expanded nodes in one table per way, reached by map, block and
 * node. Each block packs its lists into one word array, and a node's slot holds the start and
 * count of its list. Tables report their growth to the memo, which drops all lists and closes once
 * the byte limit is passed.
 */
#include "routing/ExpansionMemo.h"

#include <algorithm>

ExpansionMemo::Table::Block::Block() { std::fill(std::begin(at), std::end(at), kNotKept); }

void ExpansionMemo::Table::store(uint32_t node, const NodeList& list, const int32_t* costs,
                                 const uint8_t* places) {
  const uint32_t map = node >> kMapShift;
  if (map >= maps_.size()) maps_.resize(map + 1);
  std::vector<Block*>& blocks = maps_[map];
  if (blocks.empty()) {
    blocks.resize(size_t{1} << (kMapShift - kBlockShift));
    memo_.grew(blocks.size() * sizeof(blocks[0]));
    // Past the limit grew() has cleared this table, so the blocks reference no longer refers to a
    // live vector.
    if (memo_.closed_) return;
  }
  Block*& block = blocks[(node & kLocalMask) >> kBlockShift];
  if (block == nullptr) {
    blocks_.push_back(std::make_unique<Block>());
    block = blocks_.back().get();
    memo_.grew(sizeof(Block));
    if (memo_.closed_) return;
  }
  uint32_t& at = block->at[node & (kBlockNodes - 1)];
  if (at != kNotKept) return;
  std::vector<uint32_t>& words = block->words;
  const size_t capacity = words.capacity();
  const size_t first = words.size();
  at = static_cast<uint32_t>(first) << kCountBits | list.count;
  // One resize, then plain stores: the memo is filled on every expansion of
  // a first search.
  words.resize(first + size_t{list.count} * stride_);
  uint32_t* out = words.data() + first;
  for (uint32_t i = 0; i < list.count; ++i) {
    *out++ = list.nodes[i];
    if (stride_ == 2) *out++ = static_cast<uint32_t>(costs[i]);
  }
  size_t grown = (words.capacity() - capacity) * sizeof(uint32_t);
  if (stride_ == 2) {
    std::vector<uint8_t>& kept = block->places;
    const size_t placesCapacity = kept.capacity();
    if (places != nullptr) {
      kept.insert(kept.end(), places, places + list.count);
    } else {
      // Zeros stand in for absent places, so that a list starting at word 12 still has its places
      // at index 6.
      kept.resize(kept.size() + list.count, 0);
    }
    grown += kept.capacity() - placesCapacity;
  }
  memo_.grew(grown);
}

void ExpansionMemo::Table::clear() {
  maps_.clear();
  blocks_.clear();
}

ExpansionMemo::Table* ExpansionMemo::table(const Way& way) {
  std::unique_ptr<Table>& table = tables_[way];
  if (!table) table = std::make_unique<Table>(*this, !way.index);
  return table.get();
}

void ExpansionMemo::clear() {
  // Tables are emptied but not destroyed, so pointers handed out by table() stay valid.
  for (auto& [way, table] : tables_) table->clear();
  bytes_ = 0;
  closed_ = false;
  searches_ = 0;
}

void ExpansionMemo::grew(size_t bytes) {
  bytes_ += bytes;
  if (bytes_ <= limitBytes_) return;
  clear();
  // Set after clear(), which resets the flag.
  closed_ = true;
}
