// The expansions of nodes kept from one route search to the next: for each
// way of expanding (direction, route type, vehicle, mode, access flag and
// prohibited mask of the vehicle adjacency) the neighbours of every node
// expanded so far, in the adjacency's order, each with its step cost; and
// the neighbour lists of the predecessor stores' indexes (the graph's own
// lists, without costs). An expansion keeps its neighbours' places too
// (AbstractGraph::expand), one byte each.
//
// A search settles most nodes it reaches, and repeated searches over the
// same region expand the same nodes the same way; a kept expansion is two
// small copies instead of the adjacency's filters, turn lists and costs.
// The owner (the graph the expansions were computed on) must clear the memo
// whenever anything that shapes neighbours or costs changes.
//
// Memory is bounded. Searches that reach past kLimitBytes of expansions span
// more of the graph than a memo helps with: its look-ups then miss the
// processor's caches as often as the records they stand for, and a memo
// holding only part of the search costs more than it saves. Reaching the
// bound (kLimitBytes unless given) therefore empties the memo, which keeps
// nothing more until it is cleared.
#ifndef AMBREL_ROUTING_EXPANSIONMEMO_H_
#define AMBREL_ROUTING_EXPANSIONMEMO_H_

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "routing/AbstractGraphQuery.h"

class ExpansionMemo {
 public:
  static constexpr size_t kLimitBytes = size_t{128} << 20;

  // What an expansion depends on besides the graph. A store's index
  // depends on its direction alone (the other fields stay 0).
  struct Way {
    bool index = false;
    bool inverse = false;
    int32_t routeType = 0;
    int32_t vehicle = 0;
    int32_t mode = 0;
    bool access = false;
    uint32_t prohibited = 0;
    auto operator<=>(const Way&) const = default;
  };

  // The expansions of one way, by node.
  class Table {
   public:
    // Without costs the table keeps nodes alone (an index's lists): half
    // the memory, and half the cache lines a look-up reads.
    Table(ExpansionMemo& memo, bool costs) : memo_(memo), stride_(costs ? 2 : 1) {}
    // False when the node's expansion is not kept; otherwise fills `out`,
    // `costs` and, unless null, `places` (one per node of `out`; 0 in a
    // table without costs).
    bool find(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places = nullptr) const {
      uint32_t first = 0;
      const Block* block = slot(node, first, out.count);
      if (block == nullptr) return false;
      const uint32_t* words = block->words.data() + first;
      for (uint32_t i = 0; i < out.count; ++i) {
        out.nodes[i] = words[i * stride_];
        costs[i] = stride_ == 2 ? static_cast<int32_t>(words[i * 2 + 1]) : 0;
      }
      if (places != nullptr) {
        if (stride_ == 2) {
          std::copy_n(block->places.data() + first / 2, out.count, places);
        } else {
          std::fill_n(places, out.count, 0);
        }
      }
      return true;
    }
    // A kept expansion, read in place: its first word (null when the node's
    // expansion is not kept) and its count.
    struct List {
      const uint32_t* words;
      uint32_t count;
    };
    // The node's kept expansion, its reading into the processor's caches
    // started: the list's words may be scanned some time later without a
    // wait.
    List list(uint32_t node) const {
      List found{nullptr, 0};
      found.words = kept(node, found.count);
      if (found.words != nullptr) __builtin_prefetch(found.words);
      return found;
    }
    // The position of `neighbour` among the first `limit` nodes of a kept
    // list, counted from 1; 0 when it is not among them.
    uint32_t position(const List& list, uint32_t neighbour, uint32_t limit) const {
      for (uint32_t i = 0; i < list.count && i < limit; ++i) {
        if (list.words[i * stride_] == neighbour) return i + 1;
      }
      return 0;
    }
    // Whether keep() keeps: the memo is open and this is its second search
    // since the clear or later. A table that does not keep holds nothing.
    bool keeping() const { return !memo_.closed_ && memo_.searches_ >= 2; }
    // Keeps the expansion when the table is keeping (inline: a search that
    // does not keep asks at every step); `places` is read by a table with
    // costs alone, and may be null (places not known).
    void keep(uint32_t node, const NodeList& list, const int32_t* costs, const uint8_t* places = nullptr) {
      if (keeping()) store(node, list, costs, places);
    }
    void clear();

   private:
    struct Block;
    void store(uint32_t node, const NodeList& list, const int32_t* costs, const uint8_t* places);
    // The block of the node's kept entries, their first word and their
    // count; null when not kept.
    const Block* slot(uint32_t node, uint32_t& first, uint32_t& count) const {
      const uint32_t map = node >> kMapShift;
      if (map >= maps_.size() || maps_[map].empty()) return nullptr;
      const Block* block = maps_[map][(node & kLocalMask) >> kBlockShift];
      if (block == nullptr) return nullptr;
      const uint32_t at = block->at[node & (kBlockNodes - 1)];
      if (at == kNotKept) return nullptr;
      count = at & kCountMask;
      first = at >> kCountBits;
      return block;
    }
    // The first word of the node's kept entries, and their count; null
    // when not kept.
    const uint32_t* kept(uint32_t node, uint32_t& count) const {
      uint32_t first = 0;
      const Block* block = slot(node, first, count);
      return block != nullptr ? block->words.data() + first : nullptr;
    }

    static constexpr uint32_t kMapShift = 25;  // as the graph over several maps
    static constexpr uint32_t kLocalMask = (1u << kMapShift) - 1;
    static constexpr uint32_t kBlockShift = 11;
    static constexpr uint32_t kBlockNodes = 1u << kBlockShift;
    // A node's slot: the position of its first word above 5 bits of count.
    static constexpr uint32_t kCountBits = 5;
    static constexpr uint32_t kCountMask = (1u << kCountBits) - 1;
    static constexpr uint32_t kNotKept = 0xFFFFFFFF;
    struct Block {
      Block();
      uint32_t at[kBlockNodes];
      std::vector<uint32_t> words;  // per entry its node, then its cost (bits of the int32_t) if kept
      std::vector<uint8_t> places;  // per entry of a table with costs its place, 0 if not known
    };

    ExpansionMemo& memo_;
    uint32_t stride_;  // words per entry
    // By map, then by block; null where no node of the block is kept. The
    // slots are plain pointers so that clearing frees a map's slots without
    // visiting each: the blocks are owned by `blocks_`, which holds only
    // those made.
    std::vector<std::vector<Block*>> maps_;
    std::vector<std::unique_ptr<Block>> blocks_;
  };

  explicit ExpansionMemo(size_t limitBytes = kLimitBytes) : limitBytes_(limitBytes) {}
  ExpansionMemo(const ExpansionMemo&) = delete;
  ExpansionMemo& operator=(const ExpansionMemo&) = delete;

  // The way's table, made empty on first use; it lives as long as the memo.
  Table* table(const Way& way);
  // A route search begins. Expansions are kept from the second search
  // since the memo was last cleared: a search seldom expands a node twice
  // the same way, so filling the memo during a lone search (the usual Find
  // route, after which the memo is cleared) only costs; searches that
  // repeat (the same route again, re-routing) read what the second kept.
  void beginSearch() { ++searches_; }
  // Forgets every expansion (the tables stay) and keeps them again.
  void clear();
  size_t bytes() const { return bytes_; }

 private:
  // Counts memory the tables took; past the bound, empties them and closes.
  void grew(size_t bytes);

  std::map<Way, std::unique_ptr<Table>> tables_;
  size_t limitBytes_;
  size_t bytes_ = 0;
  bool closed_ = false;  // the bound was reached: nothing is kept
  uint32_t searches_ = 0;  // begun since the last clear
};

#endif  // AMBREL_ROUTING_EXPANSIONMEMO_H_
