/*
 * Packs one 4-bit code per settled node into lazily made tables and turns codes back into
 * predecessors through a neighbour index. A code is only a place in a list, so the index must give
 * a node's list in the same order at store and at lookup. Stores with an unknown place collect in
 * pending_ and pendingWords_, and flush() settles them as a batch. GraphIndex answers from the
 * memo where it can and otherwise from the graph.
 */
#include "routing/PackedRepository.h"

#include <algorithm>

uint32_t PackedRepository::AGraphIndex::position(uint32_t node, uint32_t neighbour, uint32_t limit) {
  NodeList list;
  neighbours(node, list);
  return list.position(neighbour, limit);
}

void PackedRepository::AGraphIndex::positions(std::span<Query> queries, uint32_t limit) {
  for (Query& query : queries) query.position = position(query.node, query.neighbour, limit);
}

uint32_t PackedRepository::GraphIndex::position(uint32_t node, uint32_t neighbour, uint32_t limit) {
  // Reading the whole list pays only if it can be kept, so without a keeping table the graph is
  // asked for the single place.
  if (table_ == nullptr || !table_->keeping()) return graphPosition(node, neighbour, limit);
  const ExpansionMemo::Table::List list = table_->list(node);
  if (list.words != nullptr) return table_->position(list, neighbour, limit);
  // The base version goes through neighbours(), which enters the list in the table for the next
  // query.
  return AGraphIndex::position(node, neighbour, limit);
}

void PackedRepository::GraphIndex::positions(std::span<Query> queries, uint32_t limit) {
  // A table that does not keep holds nothing: there is no list to read
  // whole, and none to keep.
  if (table_ == nullptr || !table_->keeping()) {
    for (Query& query : queries) query.position = graphPosition(query.node, query.neighbour, limit);
    return;
  }
  constexpr size_t kRun = 64;
  ExpansionMemo::Table::List lists[kRun];
  for (size_t start = 0; start < queries.size(); start += kRun) {
    const std::span<Query> run = queries.subspan(start, std::min(kRun, queries.size() - start));
    for (size_t k = 0; k < run.size(); ++k) lists[k] = table_->list(run[k].node);
    for (size_t k = 0; k < run.size(); ++k) {
      if (lists[k].words != nullptr) run[k].position = table_->position(lists[k], run[k].neighbour, limit);
    }
    // Reading a list that is not kept keeps it, which may move the kept
    // ones: only once they are all scanned.
    for (size_t k = 0; k < run.size(); ++k) {
      if (lists[k].words == nullptr) run[k].position = AGraphIndex::position(run[k].node, run[k].neighbour, limit);
    }
  }
}

void PackedRepository::GraphIndex::neighbours(uint32_t node, NodeList& out) {
  int32_t costs[NodeList::kCapacity];
  // The table hands out costs with the nodes; they are dropped here, as the index needs the order
  // alone.
  if (table_ != nullptr && table_->find(node, out, costs)) return;
  read(node, out);
  if (table_ == nullptr) return;
  std::fill(costs, costs + out.count, 0);
  table_->keep(node, out, costs);
}

void PackedRepository::BackwardGraph::read(uint32_t node, NodeList& out) {
  // Bit 0 of a node is its direction: the successors of the reversed node, each reversed, are the
  // predecessors. For node 6 the graph is asked about 7, and a successor 12 comes out as 13. The
  // order is left as it is, so places agree with graphPosition().
  graph_->successors(node ^ 1, out);
  for (uint32_t i = 0; i < out.count; ++i) out.nodes[i] ^= 1;
}

PackedRepository::PackedRepository(AGraphIndex* index) : index_(index) {}

PackedRepository::~PackedRepository() = default;

uint32_t PackedRepository::code(uint32_t node) const {
  const Leaf* leaf = leafOf(node);
  if (leaf == nullptr) return 0;
  // A word holds eight codes. Node 4099 is in leaf 1, word 0, at bit 12.
  return ((*leaf)[(node >> 3) & 0x1FF] >> (4 * (node & 7))) & 0xF;
}

uint32_t& PackedRepository::addWord(uint32_t node) {
  const uint32_t branchIndex = node >> 22;
  // Growing the upper levels moves only the pointers to leaves, so the word addresses in
  // pendingWords_ stay valid.
  if (branchIndex >= root_.size()) root_.resize(branchIndex + 1);
  Branch& branch = root_[branchIndex];
  const uint32_t leafIndex = (node >> 12) & 0x3FF;
  if (leafIndex >= branch.size()) branch.resize(leafIndex + 1);
  std::unique_ptr<Leaf>& leaf = branch[leafIndex];
  if (!leaf) leaf = std::make_unique<Leaf>(Leaf{});
  return (*leaf)[(node >> 3) & 0x1FF];
}

void PackedRepository::storeDeriving(const StoredNode& entry, uint32_t& stored) {
  const uint32_t node = entry.node;
  const uint32_t shift = 4 * (node & 7);
  if (((stored >> shift) & 0xF) != 0) {
    // The node is stored again: its waiting code, if any, is derived first,
    // as it would overwrite this one.
    flush();
    const uint32_t place = entry.predecessorPlace != 0 ? entry.predecessorPlace
                                                       : index_->position(node, entry.predecessor, kLongestList);
    stored |= codeOf(place) << shift;
  } else {
    stored |= 15u << shift;
    pending_.push_back({node, entry.predecessor, 0});
    pendingWords_.push_back(&stored);
    // The new entry is already in both vectors, so this flush covers it too.
    if (pending_.size() == kPending) flush();
  }
}

void PackedRepository::flush() {
  index_->positions(pending_, kLongestList);
  for (size_t k = 0; k < pending_.size(); ++k) {
    const uint32_t shift = 4 * (pending_[k].node & 7);
    uint32_t& stored = *pendingWords_[k];
    // The placeholder 15 has to be cleared first, as ORing a code such as 3 onto it would leave
    // 15.
    stored = (stored & ~(15u << shift)) | codeOf(pending_[k].position) << shift;
  }
  pending_.clear();
  pendingWords_.clear();
}

bool PackedRepository::lookup(uint32_t node, StoredNode& out) {
  if (!pending_.empty()) flush();
  uint32_t value = code(node);
  if (value == 0) return false;
  out.node = node;
  out.predecessor = 0xFFFFFFFF;
  if (value != 15) {
    index_->neighbours(node, working_);
    if (value <= working_.count) out.predecessor = working_.nodes[value - 1];
  }
  return true;
}

void PackedRepository::clear() {
  // The waiting words point into the tables, so they have to go with them: a later flush would
  // write to freed memory.
  pending_.clear();
  pendingWords_.clear();
  root_.clear();
}
