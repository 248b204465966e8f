// One road graph file ("graph.bin" or "transit.bin") of one map.
//
// Opening maps the file (a mapping the process shares, see
// platform/shared_mapping.h), reads the header, the speed table and both
// turn lists into memory from the mapping (through the file calls when the
// file does not map) and registers the edge area with the page pool. The
// edge area is read on demand: in place from the mapping, no page copied,
// or through the pool while the file calls are replaced or the file cannot
// be mapped.
//
// Versions 4-7 link the nodes leaving a junction into a ring through their
// records, so a node's successors cost one record read each. A search asks
// for the same record many times (successor rings, filters, costs, the
// stores' predecessor lists), so a decoded record is kept in a block of its
// neighbours' until releaseRecords. Version 8 stores each junction's list of
// leaving nodes with their edges' length and word: a node's successors, with
// what a search filters and costs them by, are two reads in place (the
// node's 8-byte record, then the list), nothing kept. The object also holds the
// settings that shape costs: class speeds, class preferences, the
// consumption ratio and attribute overrides.
//
// Layout (little-endian; offsets by version 4 / 5 / 6 / 7 / 8):
//   magic 0xABCD0571 at 0; version at 4;
//   extension word            -  /  -  /  8 /  8 /  8
//   edge count                8  /  8  / 12 / 12 / 12
//   extra-record count        -  / 12  /  - / 16 /  -
//   allowed-turn pair count  12  / 16  / 16 / 20 / 16
//   forbidden-turn count     16  / 20  / 20 / 24 / 20
//   edge area               20  / 24  / 24 / 28 / 24
// Plain edge records (4, 6): 16 bytes {u32 length, u32 attributes,
// u32 next node of direction 0, u32 next node of direction 1}.
// Packed records (5, 7): 10 bytes {u16 length, u32 attributes, i16 link 0,
// i16 link 1}, links relative to node 2e; a length of 0 means the links,
// read as u16, form an index (link 0 << 16 | link 1) into the 12-byte extra
// records {u32 length, u32 next 0, u32 next 1} that follow the edge records.
// Adjacency records (8): 8 bytes {u32 list of node 2e, u32 list of node
// 2e + 1}, a list being the index of the first entry of the junction the
// node leaves, shifted left by 4, or-ed with the junction's entry count (1
// to 15); then 2 x edge count entries {u32 node, u32 length, u32
// attributes}, each junction's in ring order. A node's successors are the
// nodes after its reverse in the list of the junction its reverse leaves,
// round to just before it; its length and word are in its own entry, its
// next node is the one after it in its junction's list.
// Then 256 speed bytes (km/h), the allowed and the forbidden turn pairs
// {u32 from node, u32 to node}, each list sorted by from node.
//
// A read the pool cannot serve, one in place that met a page the file lost
// since it was mapped (cut short by another process), a junction list that
// is empty, lies past the entries or lacks its node, or a ring of records
// that does not close within 14 successors, logs one warning naming the
// file and the fault, and the throw site, and throws GraphDamage (its
// failure() one of the read-failure texts below). GUI thread only.
#ifndef AMBREL_ROUTING_GRAPHDATA2_H_
#define AMBREL_ROUTING_GRAPHDATA2_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared_mapping.h"
#include "routing/AbstractGraphQuery.h"

class AMemPool;

struct EdgeRecord {
  uint32_t length = 0;
  uint32_t attributes = 0;
  uint32_t next[2] = {0, 0};  // by the direction of the node that leaves
};

class GraphData2 final : public AbstractGraphQuery {
 public:
  static constexpr uint32_t kMagic = 0xABCD0571;
  static constexpr const char* kPackedReadFailed = "GraphData2 - packedEdge readBlock failed";
  static constexpr const char* kExtraReadFailed = "GraphData2 - extraEdge readBlock failed";
  static constexpr const char* kPlainReadFailed = "GraphData2 - readBlock failed";

  GraphData2();
  ~GraphData2() override;

  // False for a missing file, a wrong magic, a version other than 4-8, a
  // size other than the header gives or turn lists out of order
  // (refusal() says which); the object then has no pool
  // and must not be queried. A file that exists but cannot be opened throws
  // "can't open file". The pool is not owned.
  bool open(const std::u16string& path, AMemPool* pool);
  // Why the last open refused an existing file; null when it did not.
  const char* refusal() const { return refusal_; }
  // Whether a read has met damage (GraphDamage was thrown); the
  // file is then named in one warning, the first time.
  bool isDamaged() const { return damaged_; }
  // For a reader that finds damage in what the reads gave (a route path
  // that repeats a node): marks the file damaged as a read's check does,
  // naming it and `reason` in the one warning, logs the caller's site and
  // throws GraphDamage.
  [[noreturn]] void reportDamage(const char* reason, const char* source, int line) const;
  uint32_t edgeCount() const { return edgeCount_; }
  // The record of the node's edge; throws GraphDamage. Inline:
  // the searches' every step reads records, nearly always kept ones.
  EdgeRecord readEdge(uint32_t node) {
    const uint32_t edge = node >> 1;
    if (const KeptRecord* kept = keptRecord(edge)) return kept->record();
    return keepEdge(edge);
  }
  // Frees the decoded records; later reads go through the pool again.
  void releaseRecords();

  // A list word: the first entry's index above the entry count.
  static constexpr uint32_t kListCountBits = 4;
  // Version 8: an edge's adjacency record, its two list words.
  static constexpr uint32_t kAdjacencyBytes = 8;
  // Version 8: a junction's list of the nodes leaving it, each entry with
  // its node's edge's length and stored word.
  struct JunctionList {
    // The most a list word can count: the node's reverse and 14 successors.
    static constexpr uint32_t kCapacity = (1u << kListCountBits) - 1;
    // An entry: {u32 node, u32 length, u32 attributes}.
    static constexpr uint32_t kEntryBytes = 12;
    uint32_t count = 0;
    const unsigned char* entries = nullptr;
    unsigned char scratch[kCapacity * kEntryBytes];
    // The position of the node in the list; count when it is missing.
    uint32_t find(uint32_t node) const;
    // The position i entries after `at`, round the list (i below count).
    uint32_t around(uint32_t at, uint32_t i) const { return at + i < count ? at + i : at + i - count; }
    // Inline: a direct expansion reads each entry through them.
    uint32_t node(uint32_t i) const { return u32At(entries + i * kEntryBytes); }
    // The entry's edge record, without links.
    EdgeRecord record(uint32_t i) const {
      const unsigned char* entry = entries + i * kEntryBytes;
      return {u32At(entry + 4), u32At(entry + 8), {0, 0}};
    }
  };
  // The junction where the node ends, read in place, for a caller that
  // walks the node's successors itself: fills `list` and `at`, the position
  // of the node's reverse in it (the successors follow it round the list,
  // as successorRing gives them; the reverse's entry is the node's own
  // edge), and answers true when the file is version 8, read in place and
  // without overrides (each entry's word is its edge's word). Otherwise
  // false, nothing read. Throws as successorRing on a bad record or list;
  // the caller calls throwIfPagesLost once it has read the entries it uses.
  bool junctionInPlace(uint32_t node, JunctionList& list, uint32_t& at);
  // The cost by route type of the edge of the list's entry i, as
  // successorRing gives it.
  int32_t entryCost(uint32_t routeType, const JunctionList& list, uint32_t i) const {
    const uint32_t node = list.node(i);
    return costOf(routeType, node >> 1, list.record(i));
  }
  // Throws GraphDamage when a read in place met a lost page.
  void throwIfPagesLost() const { throwIfPagesLost(kPlainReadFailed); }
  // Starts loading into the caches the first bytes that junctionInPlace(node)
  // reads, for a caller that will likely ask for it some steps later. Only
  // after junctionInPlace has answered true; reads nothing itself.
  void prefetchJunction(uint32_t node) const {
    const uint32_t edge = node >> 1;
    if (edge < edgeCount_) __builtin_prefetch(mapping_.bytes() + base_ + uint64_t{edge} * kAdjacencyBytes);
  }

  // Starts loading the entries of the junction list that
  // junctionInPlace(node) reads, for a caller about to ask for it: reads
  // the node's adjacency record (which prefetchJunction loaded) for where
  // they lie. Nothing when the file is not version 8 read in place, or
  // the record names entries past the list area; throws nothing.
  void prefetchJunctionList(uint32_t node) const {
    const uint32_t edge = node >> 1;
    if (!adjacency_ || edge >= edgeCount_ || !readsInPlace()) return;
    const unsigned char* area = mapping_.bytes() + base_;
    const uint32_t list = u32At(area + uint64_t{edge} * kAdjacencyBytes + 4 * ((node & 1) ^ 1));
    const uint64_t first = list >> kListCountBits;
    if (first < 2 * uint64_t{edgeCount_}) __builtin_prefetch(area + entriesOffset_ + first * JunctionList::kEntryBytes);
  }

  int32_t cost(uint32_t routeType, uint32_t vehicle, uint32_t node) override;
  uint32_t length(uint32_t node) override;
  uint8_t speed(uint32_t vehicle, uint32_t node) override;
  uint32_t attributes(uint32_t node) override;
  void successors(uint32_t node, NodeList& out) override;
  // Version 8 reads its lists in place from the mapping when the file is
  // mapped (no record kept); the rings of 4-7 are walked through readEdge.
  void successorRing(uint32_t routeType, uint32_t vehicle, uint32_t node, SuccessorRing& out) override;
  // Version 8 finds it in the junction's list without words or costs.
  uint32_t successorPosition(uint32_t node, uint32_t successor, uint32_t limit) override;
  bool passable(uint32_t vehicle, uint32_t node) override;
  uint32_t topBit(uint32_t node) override;
  void allowedTurns(uint32_t node, NodeList& out) override;
  void forbiddenTurns(uint32_t node, NodeList& out) override;
  void setConsumption(double urban, double extraUrban) override;
  void overrideAttributes(uint32_t node, uint32_t word) override;
  void setPreference(uint32_t functionClass, double factor) override;
  void resetSpeeds() override;
  void setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                      bool applyRestrictions) override;
  // The object, the time factors and speeds (4 bytes an entry each), the
  // turn pairs and the blocks of decoded records; overrides are left out.
  int32_t memoryUsage() const override;
  int32_t version() const override { return extension_; }

 private:
  // A little-endian u32 of the file.
  static uint32_t u32At(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  struct TurnPair {
    uint32_t from;
    uint32_t to;
  };
  // The records of 1024 consecutive edges, with a bit per edge that says
  // whether its record has been decoded. Only decoded records are read: a
  // new block's records are left unwritten (make_unique_for_overwrite), so
  // that a search reading a few records across the graph does not clear
  // 16 KB for each block it touches.
  static constexpr uint32_t kBlockShift = 10;
  static constexpr uint32_t kBlockEdges = 1u << kBlockShift;
  // An EdgeRecord's fields without their initialisers, which a new block
  // would otherwise run for every record.
  struct KeptRecord {
    uint32_t length;
    uint32_t attributes;
    uint32_t next[2];
    void keep(const EdgeRecord& record) {
      *this = {record.length, record.attributes, {record.next[0], record.next[1]}};
    }
    EdgeRecord record() const { return {length, attributes, {next[0], next[1]}}; }
  };
  static_assert(sizeof(KeptRecord) == sizeof(EdgeRecord));
  struct RecordBlock {
    KeptRecord records[kBlockEdges];
    uint64_t decoded[kBlockEdges / 64] = {};
  };

  // The speed table's entries, one byte each in the file.
  static constexpr uint32_t kSpeedTableBytes = 256;
  // What opening reads of a file before the object takes any of it.
  struct Layout {
    bool packed = false;
    bool adjacency = false;
    uint32_t extension = 0;
    uint32_t edges = 0;
    uint32_t extras = 0;
    uint32_t base = 0;    // the edge area's offset
    uint64_t tables = 0;  // the speed table's offset
    unsigned char speeds[kSpeedTableBytes];
    std::vector<TurnPair> allowed;
    std::vector<TurnPair> forbidden;
  };
  // The header, the speed table and the turn lists, read from the start of
  // the file; false when open refuses the file.
  template <typename Reader>
  static const char* readLayout(Reader in, Layout& out);
  // Whether records are read in place: the file is mapped and its calls
  // are not replaced.
  bool readsInPlace() const;
  // The record read from the file, in place or through the pool.
  EdgeRecord decodeEdge(uint32_t edge);
  // Calls read(areaBytes) with the way the edge area's bytes are read
  // now: areaBytes(offset, length, scratch) gives a pointer to the bytes,
  // in place or copied into scratch, or null when they cannot be read.
  template <typename Read>
  void withAreaBytes(Read read);
  // withAreaBytes's areaBytes while the edge area is read in place.
  auto inPlaceBytes() const {
    const unsigned char* area = mapping_.bytes() + base_;
    return [area](uint32_t offset, uint32_t, unsigned char*) { return area + offset; };
  }
  // The record decoded from the bytes as `areaBytes` gives them.
  template <typename AreaBytes>
  EdgeRecord decodeWith(uint32_t edge, AreaBytes areaBytes);
  // successorRing by walking the ring's records (versions 4-7).
  void walkRing(uint32_t routeType, uint32_t node, SuccessorRing& out);

  // Version 8: the edge's record, the nodes of a junction's list, and the
  // walk over a node's successors in its end junction's list, each given to
  // emit(node, record of its edge without links); answers the node's own
  // edge's record, without links. Each throws GraphDamage
  // on a bad index or list; their callers check for lost pages once they
  // have read all they use.
  struct AdjacencyRecord {
    uint32_t list[2];  // of the junction each direction's node leaves
  };
  template <typename AreaBytes>
  AdjacencyRecord adjacencyRecordWith(uint32_t edge, AreaBytes areaBytes);
  template <typename AreaBytes>
  void junctionWith(uint32_t list, AreaBytes areaBytes, JunctionList& out);
  // The node's end junction (see junctionInPlace): fills `list`, answers
  // the position of the node's reverse.
  template <typename AreaBytes>
  uint32_t endJunctionWith(uint32_t node, AreaBytes areaBytes, JunctionList& list);
  template <typename AreaBytes, typename Emit>
  EdgeRecord adjacencyWalk(uint32_t node, AreaBytes areaBytes, Emit emit);
  // The edge's word (its override when set) and its cost by route type.
  uint32_t wordOf(uint32_t edge, const EdgeRecord& record) const {
    if (overrides_.empty()) return record.attributes;
    auto it = overrides_.find(edge);
    return it != overrides_.end() ? it->second : record.attributes;
  }
  // Inline: a ring's walk costs every node it reads. A cost is never
  // negative and never wraps: one past the greatest (the length of a
  // damaged record, or a long edge of a class made very dear by its
  // preference) is the greatest.
  int32_t costOf(uint32_t routeType, uint32_t edge, const EdgeRecord& record) const {
    switch (routeType) {
      case 0:
      case 3:
        return heldCost(record.length);
      case 2:
      case 5:
        if ((wordOf(edge, record) & edge_attr::kUrban) == 0) return heldCost(record.length);
        return static_cast<int32_t>(std::min(record.length * consumptionRatio_, double{kGreatestCost}));
      default:
        // The stored word's speed: overrides block or open an edge, they
        // never change its time.
        return heldCost((uint64_t{timeFactors_[edge_attr::speedIndex(record.attributes)]} * record.length) >> 8);
    }
  }
  static int32_t heldCost(uint64_t cost) { return static_cast<int32_t>(std::min<uint64_t>(cost, kGreatestCost)); }
  // Throws `failure` when a read in place met a lost page. Inline: every
  // expansion asks.
  void throwIfPagesLost(const char* failure) const {
    // A page the file lost since it was mapped read as zeros: the record is
    // no record.
    if (mapping_.damaged()) pagesLost(failure);
  }
  [[noreturn]] void pagesLost(const char* failure) const;
  // Marks the file damaged, naming it and `reason` in a warning the first
  // time, logs the throw site (a line of GraphData2.cc) and throws
  // `failure`.
  [[noreturn]] void damaged(const char* failure, const char* reason, int line) const;
  // Marks the file damaged; names it and `reason` in a warning the first time.
  void markDamaged(const char* reason) const;
  // The node's position in the list; damaged when it is missing.
  uint32_t positionIn(const JunctionList& list, uint32_t node) const;
  // The edge's kept record; null when it has none (or lies past the area).
  const KeptRecord* keptRecord(uint32_t edge) const {
    if (edge >= edgeCount_) return nullptr;
    const RecordBlock* block = blocks_[edge >> kBlockShift].get();
    const uint32_t slot = edge & (kBlockEdges - 1);
    return block != nullptr && (block->decoded[slot >> 6] >> (slot & 63) & 1) != 0 ? &block->records[slot] : nullptr;
  }
  // The decoded record, kept when the edge is in the area.
  EdgeRecord keepEdge(uint32_t edge);
  // The node's edge's length and word, without links: the kept record when
  // there is one; else, for version 8 read in place without overrides, the
  // entry readEdge would take them from (that of the edge's node of
  // direction 1), read in place and not kept; else readEdge's. A search's
  // costs and filters read many edges once each, whose records a fresh
  // process would otherwise decode from both junctions and keep in blocks
  // allocated for them. Throws GraphDamage as readEdge.
  EdgeRecord ownRecord(uint32_t node);

  void setSpeedEntry(uint32_t index, uint32_t speed);
  static void turnsOf(const std::vector<TurnPair>& list, uint32_t node, NodeList& out);

  uint32_t timeFactors_[kSpeedTableBytes];
  uint8_t speeds_[kSpeedTableBytes];
  std::vector<TurnPair> allowed_;
  std::vector<TurnPair> forbidden_;
  uint32_t edgeCount_ = 0;
  uint32_t extraCount_ = 0;
  bool packed_ = false;
  bool adjacency_ = false;  // version 8
  uint32_t entriesOffset_ = 0;  // of the junction entries, in the edge area
  int32_t fileNumber_ = -1;
  std::u16string path_;  // of the file last opened
  const char* refusal_ = nullptr;
  mutable bool damaged_ = false;
  AMemPool* pool_ = nullptr;
  platform::SharedMapping mapping_;
  uint32_t base_ = 0;  // the edge area's offset in the file
  double consumptionRatio_ = 1.0;
  std::map<uint32_t, uint32_t> overrides_;  // by edge index
  int32_t extension_ = -1;
  std::vector<std::unique_ptr<RecordBlock>> blocks_;  // by edge >> kBlockShift
  uint32_t blockCount_ = 0;  // blocks allocated
};

#endif  // AMBREL_ROUTING_GRAPHDATA2_H_
