// The predecessor stores of the route searches: half a byte per settled
// node. A node's 4-bit code is 0 (not settled), 1-14 (settled; its
// predecessor is that entry, counted from 1, of the node's list in the
// neighbour index) or 15 (settled without predecessor: a seed, or a
// predecessor beyond the 14th entry). Codes live in a three-level table
// (node >> 22, (node >> 12) & 0x3FF, (node >> 3) & 0x1FF); the table of a
// range of 4096 nodes (2 KB) is allocated when one of them is first
// settled, and the two levels above grow only as far as the ranges
// settled: a search over a small graph makes and frees its few tables
// alone, not the 16 KB of whole upper levels.
//
// Deriving a code reads the node's neighbour list, a look-up whose records
// are seldom in the processor's nearest caches. Most often the caller knows
// the place already (the search learns it from the expansion that queued
// the node) and the code is written at once. Otherwise a search that stores
// a node every step would wait for each such read in turn; instead a node
// stored with a predecessor reads as settled (code 15) at once and waits
// among up to kPending others, whose codes are then derived together
// (AGraphIndex::positions), so that the reads overlap. A lookup, or storing
// a settled node again, derives the waiting codes first.
#ifndef AMBREL_ROUTING_PACKEDREPOSITORY_H_
#define AMBREL_ROUTING_PACKEDREPOSITORY_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "routing/AbstractGraphQuery.h"
#include "routing/ExpansionMemo.h"

struct StoredNode {
  uint32_t node = 0;
  uint32_t predecessor = 0xFFFFFFFF;  // none
  // Where the predecessor stands in the node's list in the store's index,
  // counted from 1, when the caller knows it; 0: the store looks it up.
  uint32_t predecessorPlace = 0;
};

class AbstractRepository {
 public:
  virtual ~AbstractRepository() = default;
  virtual void store(const StoredNode& entry) = 0;
  // False when the node is not settled.
  virtual bool lookup(uint32_t node, StoredNode& out) = 0;
  virtual void clear() = 0;
  virtual bool contains(uint32_t node) const = 0;
};

class PackedRepository final : public AbstractRepository {
 public:
  // The lists a store derives predecessors from.
  class AGraphIndex {
   public:
    virtual ~AGraphIndex() = default;
    virtual void neighbours(uint32_t node, NodeList& out) = 0;
    // The position of `neighbour` among the first `limit` nodes of the
    // node's list, counted from 1; 0 when it is not among them.
    virtual uint32_t position(uint32_t node, uint32_t neighbour, uint32_t limit);
    // A position to find; `position` receives what position() gives.
    struct Query {
      uint32_t node;
      uint32_t neighbour;
      uint32_t position;
    };
    // position() for every query.
    virtual void positions(std::span<Query> queries, uint32_t limit);
  };
  // An index over a graph whose lists may be kept in the graph's memo.
  class GraphIndex : public AGraphIndex {
   public:
    // The memo must belong to the graph (not owned; null: none).
    void setMemo(ExpansionMemo* memo) { table_ = memo != nullptr ? memo->table({.index = true, .inverse = backward()}) : nullptr; }
    void neighbours(uint32_t node, NodeList& out) override;
    // Read in place from the memo when the list is kept there; asked of
    // the graph when the memo keeps nothing now.
    uint32_t position(uint32_t node, uint32_t neighbour, uint32_t limit) override;
    // The lists kept in the memo are all looked up, their reads started,
    // before the first is scanned: the reads overlap.
    void positions(std::span<Query> queries, uint32_t limit) override;

   protected:
    explicit GraphIndex(AbstractGraphQuery* graph) : graph_(graph) {}
    virtual bool backward() const = 0;
    // The list read from the graph.
    virtual void read(uint32_t node, NodeList& out) = 0;
    // position() asked of the graph, the list not read whole.
    virtual uint32_t graphPosition(uint32_t node, uint32_t neighbour, uint32_t limit) = 0;

    AbstractGraphQuery* graph_;

   private:
    ExpansionMemo::Table* table_ = nullptr;
  };
  // The graph's raw successors (border successors included, no filters):
  // the index of the backward side, whose predecessors follow their nodes.
  class ForwardGraph : public GraphIndex {
   public:
    explicit ForwardGraph(AbstractGraphQuery* graph) : GraphIndex(graph) {}

   private:
    bool backward() const override { return false; }
    void read(uint32_t node, NodeList& out) override { graph_->successors(node, out); }
    uint32_t graphPosition(uint32_t node, uint32_t neighbour, uint32_t limit) override {
      return graph_->successorPosition(node, neighbour, limit);
    }
  };
  // The nodes that end where a node begins: the forward side's index.
  class BackwardGraph : public GraphIndex {
   public:
    explicit BackwardGraph(AbstractGraphQuery* graph) : GraphIndex(graph) {}

   private:
    bool backward() const override { return true; }
    void read(uint32_t node, NodeList& out) override;
    uint32_t graphPosition(uint32_t node, uint32_t neighbour, uint32_t limit) override {
      return graph_->successorPosition(node ^ 1, neighbour ^ 1, limit);
    }
  };

  // The index is not owned.
  explicit PackedRepository(AGraphIndex* index);
  ~PackedRepository() override;

  // Storing a node again ORs the codes; the searches never do. Inline: a
  // search stores every node it settles.
  void store(const StoredNode& entry) override {
    const uint32_t shift = 4 * (entry.node & 7);
    uint32_t& stored = word(entry.node);
    if (entry.predecessor == 0xFFFFFFFF) {
      stored |= 15u << shift;
    } else if (entry.predecessorPlace != 0 && ((stored >> shift) & 0xF) == 0) {
      // A search's usual store: the node settled once, the place known.
      stored |= codeOf(entry.predecessorPlace) << shift;
    } else {
      storeDeriving(entry, stored);
    }
  }
  // The predecessor re-derived from the index; none for code 15 or a list
  // shorter than the code.
  bool lookup(uint32_t node, StoredNode& out) override;
  void clear() override;
  bool contains(uint32_t node) const override { return code(node) != 0; }

 private:
  static constexpr size_t kPending = 64;
  // The entries of a node's list that a code can name.
  static constexpr uint32_t kLongestList = 14;
  using Leaf = std::array<uint32_t, 512>;
  // By (node >> 12) & 0x3FF, up to the last range settled; null where none
  // of a range is.
  using Branch = std::vector<std::unique_ptr<Leaf>>;

  uint32_t code(uint32_t node) const;
  // The node's word, its tables allocated when missing. Inline: every
  // settled node is stored, nearly always in tables that exist.
  uint32_t& word(uint32_t node) {
    Leaf* leaf = leafOf(node);
    return leaf != nullptr ? (*leaf)[(node >> 3) & 0x1FF] : addWord(node);
  }
  // The node's table; null when none of its range is settled.
  Leaf* leafOf(uint32_t node) const {
    const uint32_t branch = node >> 22;
    const uint32_t leaf = (node >> 12) & 0x3FF;
    return branch < root_.size() && leaf < root_[branch].size() ? root_[branch][leaf].get() : nullptr;
  }
  // word() where a table is missing: allocates it.
  uint32_t& addWord(uint32_t node);
  // The code of a predecessor at a position in the node's list, counted
  // from 1 (0: not among the first kLongestList, as beyond them).
  static uint32_t codeOf(uint32_t position) { return position != 0 && position <= kLongestList ? position : 15; }
  // store() of a node stored again, or with its predecessor's place not
  // known: the code derived now or left waiting.
  void storeDeriving(const StoredNode& entry, uint32_t& stored);
  // Gives the waiting nodes their codes.
  void flush();

  AGraphIndex* index_;
  std::vector<Branch> root_;  // by node >> 22, up to the last branch settled
  NodeList working_;
  // The nodes stored as code 15, their codes to derive: each with its
  // predecessor, and its word (which lives until clear()).
  std::vector<AGraphIndex::Query> pending_;
  std::vector<uint32_t*> pendingWords_;
};

#endif  // AMBREL_ROUTING_PACKEDREPOSITORY_H_
