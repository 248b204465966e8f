/*
 * Serves one road graph file: its edge records, the successors at each junction, turn lists,
 * speeds and costs. open() checks the header, loads the tables and registers the record area with
 * the page pool; it has to succeed before records are read. The area has one of three layouts
 * (plain, packed, adjacency), and the decoders take their bytes through a callable, so the same
 * code reads from the mapping or from the pool. A node is twice its edge number plus a direction,
 * so node ^ 1 is the same edge the other way. A failed read does not return: it marks the graph
 * damaged and throws GraphDamage.
 */
#include "routing/GraphData2.h"

#include <algorithm>
#include <bit>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "routing/GraphDamage.h"
#include "routing/MemPool2.h"

namespace {

// A packed record is a u16 length, a u32 attribute word and two 16-bit links (2 + 4 + 2 + 2); an
// extra record is a u32 length and two u32 links; a plain record is four u32.
constexpr uint32_t kPackedRecord = 10;
constexpr uint32_t kExtraRecord = 12;
constexpr uint32_t kPlainRecord = 16;
constexpr uint32_t kTurnPairBytes = 8;

// Speed caps by category (or by function class above 7) when restrictions
// apply; anything not listed is capped at 130 km/h.
uint32_t speedCap(uint32_t key) {
  static constexpr uint32_t kCaps[] = {15, 45, 55, 65, 95, 115};
  return key < 6 ? kCaps[key] : 130;
}

// Why a file is damaged, for the warning that names it.
constexpr const char* kUnreadable = "a record cannot be read";
constexpr const char* kPagesLost = "it lost pages since it was opened";
constexpr const char* kBadList = "a junction list lies outside the junction entries";
constexpr const char* kNodeNotListed = "a junction list lacks a node that leaves the junction";
constexpr const char* kOpenRing = "a junction ring does not close";

uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

GraphData2::GraphData2() {
  std::fill(std::begin(timeFactors_), std::end(timeFactors_), 256u);
  std::fill(std::begin(speeds_), std::end(speeds_), uint8_t{1});
}

GraphData2::~GraphData2() = default;

namespace {

// The file's bytes as mapped, read as FileStreamReader reads a file: u32
// values little-endian, zeros past the end.
class MappedReader {
 public:
  // The bytes are borrowed: the mapping must stay open for as long as the reader is used.
  MappedReader(const unsigned char* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
  uint32_t readU32() {
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      if (at_ + i < size_) value |= uint32_t{bytes_[at_ + i]} << (8 * i);
    }
    at_ += 4;
    return value;
  }
  // Copies at most the bytes left before the end.
  void read(void* out, uint32_t count) {
    if (at_ < size_) {
      std::copy_n(bytes_ + at_, std::min<uint64_t>(count, size_ - at_), static_cast<unsigned char*>(out));
    }
    at_ += count;
  }
  void seekTo(uint32_t position) { at_ = position; }
  uint32_t position() const { return static_cast<uint32_t>(at_); }
  uint64_t fileSize() const { return size_; }

 private:
  const unsigned char* bytes_;
  uint64_t size_;
  uint64_t at_ = 0;
};

// FileStreamReader with MappedReader's names.
struct StreamReader {
  // A reference, so that the copy readLayout takes by value still moves the one stream.
  filedriver::FileStreamReader& in;
  uint32_t readU32() { return in.readU32(); }
  void read(void* out, uint32_t count) { in.read(out, count); }
  void seekTo(uint32_t position) { in.seek(static_cast<int32_t>(position), filedriver::kFromBeginning); }
  uint32_t position() const { return in.position(); }
  uint64_t fileSize() const { return in.fileSize(); }
};

}  // namespace

// Returns null when the layout is good, otherwise the reason for refusing the file. Everything
// read goes to `out`, so a refused file leaves the graph's own tables as they were.
template <typename Reader>
const char* GraphData2::readLayout(Reader in, Layout& out) {
  if (in.fileSize() < 8 || in.readU32() != kMagic) return "it is not a road graph";
  uint32_t fileVersion = in.readU32();
  if (fileVersion < 4 || fileVersion > 8) return "its version is not one that is read";
  // The header's length follows from the version: version 4 has five words, so its records start
  // at byte 20; version 7 adds the extension and the extras count and starts them at byte 28.
  out.packed = fileVersion == 5 || fileVersion == 7;
  out.adjacency = fileVersion == 8;
  out.extension = fileVersion >= 6 ? in.readU32() : 0;
  out.edges = in.readU32();
  out.extras = out.packed ? in.readU32() : 0;
  uint32_t allowedCount = in.readU32();
  uint32_t forbiddenCount = in.readU32();
  out.base = in.position();

  // Counts the file cannot hold are refused before anything is allocated.
  uint64_t area = out.packed ? uint64_t{out.edges} * kPackedRecord + uint64_t{out.extras} * kExtraRecord
                             : uint64_t{out.edges} * kPlainRecord;
  if (out.adjacency) {
    // Each edge has one record of two list words, then the junction entries follow, two per edge
    // because each of its two nodes stands in one junction's list.
    area = uint64_t{out.edges} * kAdjacencyBytes + 2 * uint64_t{out.edges} * JunctionList::kEntryBytes;
  }
  out.tables = out.base + area;
  // The header fixes the file's size: a count changed, or a file cut short
  // or grown, shows there.
  uint64_t end = out.tables + kSpeedTableBytes + (uint64_t{allowedCount} + forbiddenCount) * kTurnPairBytes;
  // Keeping the tables' offset within a signed 32-bit number also keeps the later 32-bit record
  // offsets and the cast in seekTo from overflowing.
  if (end != in.fileSize() || out.tables > INT32_MAX) return "its size is not the one its header gives";

  in.seekTo(static_cast<uint32_t>(out.tables));
  in.read(out.speeds, kSpeedTableBytes);
  auto readPairs = [&in](std::vector<TurnPair>& list, uint32_t count) {
    list.resize(count);
    for (TurnPair& pair : list) {
      pair.from = in.readU32();
      pair.to = in.readU32();
    }
  };
  readPairs(out.allowed, allowedCount);
  readPairs(out.forbidden, forbiddenCount);
  // Each list is sorted by from node (unsigned), as its search needs.
  for (const std::vector<TurnPair>* list : {&out.allowed, &out.forbidden}) {
    for (size_t i = 1; i < list->size(); ++i) {
      if ((*list)[i].from < (*list)[i - 1].from) return "a turn list is out of order";
    }
  }
  return nullptr;
}

bool GraphData2::open(const std::u16string& path, AMemPool* pool) {
  releaseRecords();
  mapping_.release();
  Layout layout;
  // A file that maps is read from its mapping: the process usually maps it
  // already (another provider's graph), and sharing that mapping is one
  // system call where the file calls take a dozen.
  refusal_ = nullptr;
  path_ = path;
  if (mapping_.open(platform::toSystemPath(path))) {
    // Both readers run the same checks, so a file is accepted or refused alike whichever way it is
    // read.
    refusal_ = readLayout(MappedReader(mapping_.bytes(), mapping_.size()), layout);
    // A page lost under the mapping read as zeros: the file calls read the
    // file as it is now.
    if (mapping_.damaged()) {
      mapping_.release();
    } else if (refusal_ != nullptr) {
      mapping_.release();
      return false;
    }
  }
  // Reached when the file did not map or its mapping lost a page; in the latter case this reading
  // replaces whatever refusal the zeros led to.
  if (!mapping_.isOpen()) {
    if (!fileExists(path, false)) return false;
    filedriver::FileStreamReader in;
    in.open(path, filedriver::kModeRead);
    refusal_ = readLayout(StreamReader{in}, layout);
    if (refusal_ != nullptr) return false;
    // Read in place when the file as mapped still holds the whole edge area.
    if (mapping_.open(platform::toSystemPath(path)) && mapping_.size() < layout.tables) mapping_.release();
  }

  for (uint32_t i = 0; i < kSpeedTableBytes; ++i) setSpeedEntry(i, layout.speeds[i]);
  allowed_ = std::move(layout.allowed);
  forbidden_ = std::move(layout.forbidden);
  packed_ = layout.packed;
  adjacency_ = layout.adjacency;
  edgeCount_ = layout.edges;
  extraCount_ = layout.extras;
  // Counted from the start of the record area, as are the offsets passed to areaBytes.
  entriesOffset_ = layout.edges * kAdjacencyBytes;
  extension_ = static_cast<int32_t>(layout.extension);
  // Rounded up, so that a last, partly filled block has its slot. The slots start out null, since
  // releaseRecords() freed the earlier blocks; keepEdge() makes a block when an edge in it is
  // first kept.
  blocks_.resize((uint64_t{layout.edges} + kBlockEdges - 1) >> kBlockShift);
  // The pool is given the header's length as base, so position 0 of the registered file is the
  // first record.
  fileNumber_ = pool->registerFile(path, static_cast<int32_t>(layout.base), nullptr);
  pool_ = pool;
  base_ = layout.base;
  return true;
}

// Only the first damage is logged; later reads of the same graph still throw, but do not repeat
// the warning.
void GraphData2::markDamaged(const char* reason) const {
  if (damaged_) return;
  damaged_ = true;
  logWarning(Logger::instance(), false, u"Routing: the graph file %s is damaged (%hs), its roads are not routed.",
             path_.c_str(), reason);
}

// `failure` travels in the exception, `reason` goes to the warning. It always throws, and the
// decoders count on that: they use their bytes right after the null check.
void GraphData2::damaged(const char* failure, const char* reason, int line) const {
  markDamaged(reason);
  nolt::logThrowSite(__FILE__, line);
  throw GraphDamage(failure);
}

void GraphData2::reportDamage(const char* reason, const char* source, int line) const {
  markDamaged(reason);
  nolt::logThrowSite(source, line);
  throw GraphDamage(kPlainReadFailed);
}

// Decodes first and makes the block afterwards, so a read that throws leaves neither an empty
// block nor a bit set for a record that was not stored.
EdgeRecord GraphData2::keepEdge(uint32_t edge) {
  EdgeRecord record = decodeEdge(edge);
  if (edge >= edgeCount_) return record;
  std::unique_ptr<RecordBlock>& block = blocks_[edge >> kBlockShift];
  if (!block) {
    block = std::make_unique_for_overwrite<RecordBlock>();
    ++blockCount_;
  }
  uint32_t slot = edge & (kBlockEdges - 1);
  block->records[slot].keep(record);
  // One bit per slot tells a kept record from the block's uninitialised memory: slot 70 is bit 6
  // of word 1. It is set after the record is written.
  block->decoded[slot >> 6] |= uint64_t{1} << (slot & 63);
  return record;
}

// The vector keeps its length, so edges can be kept again without another open().
void GraphData2::releaseRecords() {
  for (std::unique_ptr<RecordBlock>& block : blocks_) block.reset();
  blockCount_ = 0;
}

// Turns any of the three layouts into one EdgeRecord: length, attribute word and, for each
// direction, the next node in its junction's ring. An edge past the count, or a graph without a
// pool, is treated as an unreadable record.
template <typename AreaBytes>
EdgeRecord GraphData2::decodeWith(uint32_t edge, AreaBytes areaBytes) {
  bool inArea = pool_ != nullptr && edge < edgeCount_;
  EdgeRecord record;
  if (adjacency_) {
    const AdjacencyRecord stored = adjacencyRecordWith(edge, areaBytes);
    // Each node's list holds its edge (with length and word) and, after
    // it, its next node.
    for (uint32_t direction = 0; direction < 2; ++direction) {
      const uint32_t node = 2 * edge + direction;
      JunctionList list;
      junctionWith(stored.list[direction], areaBytes, list);
      const uint32_t at = positionIn(list, node);
      const EdgeRecord own = list.record(at);
      record.length = own.length;
      record.attributes = own.attributes;
      // The list is closed into a ring, the last node being followed by the first: in a list of 3,
      // position 2 links to position 0. This gives the same form of link as the other layouts
      // store.
      record.next[direction] = list.node((at + 1) % list.count);
    }
    throwIfPagesLost(kPlainReadFailed);
    return record;
  }
  if (packed_) {
    unsigned char scratch[kPackedRecord];
    const unsigned char* bytes = inArea ? areaBytes(edge * kPackedRecord, kPackedRecord, scratch) : nullptr;
    if (bytes == nullptr) damaged(kPackedReadFailed, kUnreadable, __LINE__);
    record.attributes = u32At(bytes + 2);
    uint16_t length = u16At(bytes);
    uint16_t first = u16At(bytes + 6);
    uint16_t second = u16At(bytes + 8);
    // Checked before the length is judged: a lost page reads as zeros, and a length of 0 would be
    // taken for the mark of an extra record.
    throwIfPagesLost(kPackedReadFailed);
    if (length != 0) {
      record.length = length;
      // The links are signed distances from the edge's first node. For edge 100, a stored 0xFFFD
      // is -3 and gives node 197; the unsigned sum wraps to the right value.
      record.next[0] = 2 * edge + static_cast<uint32_t>(int32_t{static_cast<int16_t>(first)});
      record.next[1] = 2 * edge + static_cast<uint32_t>(int32_t{static_cast<int16_t>(second)});
    } else {
      // A length of 0 means the values did not fit here: the two link fields together number an
      // extra record, so 1 and 2 give index 65538. The extra records lie directly after all the
      // packed ones.
      uint32_t index = uint32_t{first} << 16 | second;
      unsigned char extraScratch[kExtraRecord];
      const unsigned char* extra =
          index < extraCount_ ? areaBytes(edgeCount_ * kPackedRecord + index * kExtraRecord, kExtraRecord, extraScratch)
                              : nullptr;
      if (extra == nullptr) damaged(kExtraReadFailed, kUnreadable, __LINE__);
      record.length = u32At(extra);
      record.next[0] = u32At(extra + 4);
      record.next[1] = u32At(extra + 8);
      throwIfPagesLost(kExtraReadFailed);
    }
    return record;
  }
  unsigned char scratch[kPlainRecord];
  const unsigned char* bytes = inArea ? areaBytes(edge * kPlainRecord, kPlainRecord, scratch) : nullptr;
  if (bytes == nullptr) damaged(kPlainReadFailed, kUnreadable, __LINE__);
  record.length = u32At(bytes);
  record.attributes = u32At(bytes + 4);
  record.next[0] = u32At(bytes + 8);
  record.next[1] = u32At(bytes + 12);
  throwIfPagesLost(kPlainReadFailed);
  return record;
}

// Asked anew for each read, so reading can move to the pool, which open() registers in either
// case.
bool GraphData2::readsInPlace() const { return mapping_.isOpen() && platform::systemFileCallsInForce(); }

// The lambda is generic because withAreaBytes calls it with one of two callables of different
// types.
EdgeRecord GraphData2::decodeEdge(uint32_t edge) {
  EdgeRecord record;
  withAreaBytes([&](auto areaBytes) { record = decodeWith(edge, areaBytes); });
  return record;
}

// The two words of an edge's record, one per direction; each names the list of the junction which
// that direction's node leaves.
template <typename AreaBytes>
GraphData2::AdjacencyRecord GraphData2::adjacencyRecordWith(uint32_t edge, AreaBytes areaBytes) {
  unsigned char scratch[kAdjacencyBytes];
  const unsigned char* bytes =
      pool_ != nullptr && edge < edgeCount_ ? areaBytes(edge * kAdjacencyBytes, kAdjacencyBytes, scratch) : nullptr;
  if (bytes == nullptr) damaged(kPlainReadFailed, kUnreadable, __LINE__);
  return {{u32At(bytes), u32At(bytes + 4)}};
}

template <typename AreaBytes>
void GraphData2::junctionWith(uint32_t list, AreaBytes areaBytes, JunctionList& out) {
  // The word packs the count into its low bits and the number of the first entry above them. The
  // end is summed in 64 bits so that a damaged word cannot wrap past the check.
  const uint32_t first = list >> kListCountBits;
  out.count = list & ((1u << kListCountBits) - 1);
  // A junction lists at least the node asked about.
  if (out.count == 0 || uint64_t{first} + out.count > 2 * uint64_t{edgeCount_}) {
    damaged(kPlainReadFailed, kBadList, __LINE__);
  }
  out.entries = areaBytes(entriesOffset_ + first * JunctionList::kEntryBytes, out.count * JunctionList::kEntryBytes,
                          out.scratch);
  if (out.entries == nullptr) damaged(kPlainReadFailed, kUnreadable, __LINE__);
}

// Answers the position from 0. With 4 entries and a match at position 2 the bits are 10100, whose
// lowest set bit is 2; without a match only bit 4 is left. The count must stay below 32 for the
// shift.
uint32_t GraphData2::JunctionList::find(uint32_t node) const {
  // Every entry is compared and the matches gathered as bits, the first
  // taken at the end: where a node stands in its junction's list is a coin
  // toss that a branch on each comparison would mispredict, while the
  // list's few entries lie in one or two cache lines read anyway. The bit
  // above the entries answers count when none matches.
  uint32_t matches = 1u << count;
  for (uint32_t i = 0; i < count; ++i) matches |= uint32_t{this->node(i) == node} << i;
  return static_cast<uint32_t>(std::countr_zero(matches));
}

uint32_t GraphData2::positionIn(const JunctionList& list, uint32_t node) const {
  const uint32_t at = list.find(node);
  // The record names a junction that its node does not leave.
  if (at == list.count) damaged(kPlainReadFailed, kNodeNotListed, __LINE__);
  return at;
}

// Finds the junction where the node ends, which is the one its reverse leaves, and returns the
// reverse's position in that list. For node 10 the reverse is 11, so word 1 of edge 5 is used.
template <typename AreaBytes>
uint32_t GraphData2::endJunctionWith(uint32_t node, AreaBytes areaBytes, JunctionList& list) {
  const uint32_t start = node ^ 1;
  junctionWith(adjacencyRecordWith(node >> 1, areaBytes).list[start & 1], areaBytes, list);
  return positionIn(list, start);
}

// Refuses when any override exists, because the entries carry the file's attribute words. After
// false the caller must take another way, and `list` and `at` hold nothing of use.
bool GraphData2::junctionInPlace(uint32_t node, JunctionList& list, uint32_t& at) {
  if (!adjacency_ || !overrides_.empty() || !readsInPlace()) return false;
  at = endJunctionWith(node, inPlaceBytes(), list);
  return true;
}

// Calls `emit` for each successor in ring order and returns the node's own length and word. For a
// list of 4 with the reverse at position 2 the order is 3, 0, 1. Lost pages are checked only after
// the last call, so what was emitted counts only once the walk has returned.
template <typename AreaBytes, typename Emit>
EdgeRecord GraphData2::adjacencyWalk(uint32_t node, AreaBytes areaBytes, Emit emit) {
  // The node ends where its reverse begins: the successors are the nodes
  // after the reverse in that junction's list, round to just before it.
  // The reverse's own entry holds the edge's length and word.
  JunctionList list;
  const uint32_t at = endJunctionWith(node, areaBytes, list);
  for (uint32_t i = 1; i < list.count; ++i) {
    const uint32_t k = list.around(at, i);
    emit(list.node(k), list.record(k));
  }
  const EdgeRecord own = list.record(at);
  throwIfPagesLost(kPlainReadFailed);
  return own;
}

// Hands `read` the source of bytes for this one call. The pool's source copies into the scratch
// given and answers null when the read fails, which the decoders turn into damage.
template <typename Read>
void GraphData2::withAreaBytes(Read read) {
  if (readsInPlace()) {
    read(inPlaceBytes());
  } else {
    read([this](uint32_t offset, uint32_t length, unsigned char* scratch) -> const unsigned char* {
      return pool_->read(fileNumber_, offset, scratch, length) ? scratch : nullptr;
    });
  }
}

void GraphData2::pagesLost(const char* failure) const { damaged(failure, kPagesLost, __LINE__); }

// Gets the length and attribute word with one list look-up instead of the two that decoding the
// whole record takes. The short way needs the adjacency layout, no overrides and in-place reading;
// otherwise readEdge() answers.
EdgeRecord GraphData2::ownRecord(uint32_t node) {
  const uint32_t edge = node >> 1;
  if (!adjacency_ || !overrides_.empty() || edge >= edgeCount_ || !readsInPlace()) return readEdge(node);
  if (const KeptRecord* kept = keptRecord(edge)) return kept->record();
  JunctionList list;
  junctionWith(adjacencyRecordWith(edge, inPlaceBytes()).list[1], inPlaceBytes(), list);
  // Both nodes of an edge have an entry with the same length and word, so either direction may be
  // read from the odd node: 10 and 11 both look up 11.
  const EdgeRecord own = list.record(positionIn(list, node | 1));
  throwIfPagesLost(kPlainReadFailed);
  return own;
}

uint32_t GraphData2::length(uint32_t node) { return readEdge(node).length; }

uint32_t GraphData2::attributes(uint32_t node) {
  if (!overrides_.empty()) {
    // Overrides are kept by edge, so one set for a node holds for its reverse too.
    auto it = overrides_.find(node >> 1);
    if (it != overrides_.end()) return it->second;
  }
  return ownRecord(node).attributes;
}

uint32_t GraphData2::topBit(uint32_t node) { return attributes(node) >> 31; }

// Route type 0 merely fills the argument: the costs worked out along the way are dropped.
void GraphData2::successors(uint32_t node, NodeList& out) {
  SuccessorRing ring;
  successorRing(0, 0, node, ring);
  out = ring.nodes;
}

// For the layouts that store links. `edge` is always the record of `m`'s edge, and its link for
// `m`'s direction leads on. With start 11 and links 11 to 20 to 31 to 11, the successors are 20
// and 31 and the junction has 3 nodes.
void GraphData2::walkRing(uint32_t routeType, uint32_t node, SuccessorRing& out) {
  // The ring's walk reads each record once: the node's own edge (where the
  // walk starts, at the node's reverse), then each successor's, which gives
  // both its word and cost and the next link.
  EdgeRecord edge = readEdge(node);
  out.word = wordOf(node >> 1, edge);
  out.cost = costOf(routeType, node >> 1, edge);
  const uint32_t start = node ^ 1;
  uint32_t m = start;
  // A valid ring closes after at most 14 successors.
  for (int steps = 0; steps <= 14; ++steps) {
    m = edge.next[m & 1];
    if (m == start) {
      out.junctionNodes = static_cast<uint32_t>(steps) + 1;
      return;
    }
    // Leaves before a fifteenth successor is appended, so a ring that never returns to its start
    // ends as damage instead of looping or overfilling `out`.
    if (steps == 14) break;
    edge = readEdge(m);
    out.append(m, wordOf(m >> 1, edge), costOf(routeType, m >> 1, edge));
  }
  damaged(kPlainReadFailed, kOpenRing, __LINE__);
}

// The unnamed argument has no effect on the costs here. In the adjacency layout the successors are
// appended during the walk, while the node's own word and cost are set after it, from the record
// the walk returns.
void GraphData2::successorRing(uint32_t routeType, uint32_t, uint32_t node, SuccessorRing& out) {
  out.nodes.clear();
  out.junctionNodes = 0;
  if (!adjacency_) return walkRing(routeType, node, out);
  withAreaBytes([&](auto areaBytes) {
    uint32_t successors = 0;
    const EdgeRecord own = adjacencyWalk(node, areaBytes, [&](uint32_t m, const EdgeRecord& record) {
      ++successors;
      out.append(m, wordOf(m >> 1, record), costOf(routeType, m >> 1, record));
    });
    out.junctionNodes = successors + 1;
    out.word = wordOf(node >> 1, own);
    out.cost = costOf(routeType, node >> 1, own);
  });
}

// Counted from 1 in the order of successorRing(); 0 when the successor is not among the first
// `limit`. The walk runs on after a match, so the check for lost pages at its end still covers the
// answer.
uint32_t GraphData2::successorPosition(uint32_t node, uint32_t successor, uint32_t limit) {
  if (!adjacency_) return AbstractGraphQuery::successorPosition(node, successor, limit);
  uint32_t position = 0;
  withAreaBytes([&](auto areaBytes) {
    uint32_t walked = 0;
    adjacencyWalk(node, areaBytes, [&](uint32_t m, const EdgeRecord&) {
      ++walked;
      if (position == 0 && walked <= limit && m == successor) position = walked;
    });
  });
  return position;
}

bool GraphData2::passable(uint32_t vehicle, uint32_t node) {
  return edge_attr::passable(vehicle, node, attributes(node));
}

int32_t GraphData2::cost(uint32_t routeType, uint32_t, uint32_t node) {
  return costOf(routeType, node >> 1, ownRecord(node));
}

// Vehicle 2 has a fixed speed and reads no record; vehicle 1 is held to 80. The table index comes
// from the file's attribute word, so overrides do not change the speed.
uint8_t GraphData2::speed(uint32_t vehicle, uint32_t node) {
  if (vehicle == 2) return 5;
  uint8_t v = speeds_[edge_attr::speedIndex(readEdge(node).attributes)];
  return vehicle == 1 && v > 80 ? 80 : v;
}

// Relies on the order by from node that readLayout() insists on; the turns of one node come out in
// file order.
void GraphData2::turnsOf(const std::vector<TurnPair>& list, uint32_t node, NodeList& out) {
  out.clear();
  auto it = std::lower_bound(list.begin(), list.end(), node,
                             [](const TurnPair& pair, uint32_t value) { return pair.from < value; });
  for (; it != list.end() && it->from == node; ++it) out.append(it->to);
}

void GraphData2::allowedTurns(uint32_t node, NodeList& out) { turnsOf(allowed_, node, out); }
void GraphData2::forbiddenTurns(uint32_t node, NodeList& out) { turnsOf(forbidden_, node, out); }

// A figure below 0.01 counts as not given and makes the ratio neutral, which also keeps the
// division from zero; 8.0 and 5.0 give 1.6.
void GraphData2::setConsumption(double urban, double extraUrban) {
  consumptionRatio_ = urban < 0.01 || extraUrban < 0.01 ? 1.0 : urban / extraUrban;
}

// Passing kFileAttributes stores the file's word as an override and does not remove the entry, so
// junctionInPlace() goes on refusing and ownRecord() goes on using readEdge().
void GraphData2::overrideAttributes(uint32_t node, uint32_t word) {
  // The stored word is read from the record, which overrides never touch.
  if (word == kFileAttributes) word = readEdge(node).attributes;
  overrides_[node >> 1] = word;
}

// Keeps the speed and its time factor in step: 50 gives 16384 / 50 = 327. A speed of 0 becomes 1,
// as it is the divisor. Any earlier preference in the entry's factor is lost.
void GraphData2::setSpeedEntry(uint32_t index, uint32_t speed) {
  if (speed == 0) speed = 1;
  timeFactors_[index & 0xFF] = 16384 / speed;
  speeds_[index & 0xFF] = static_cast<uint8_t>(speed);
}

void GraphData2::setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                                bool applyRestrictions) {
  for (uint32_t i = 0; i < kSpeedTableBytes; ++i) {
    uint32_t cls = (i >> 3) & 15;
    if (cls != functionClass) continue;
    // An index holds the category in bits 0 to 2, the function class in bits 3 to 6 and the urban
    // mark in bit 7. Index 0x9A is category 2 of class 3, urban, so an urban speed of 60 is cut to
    // 55. The 1000 exceeds any byte and so caps nothing.
    uint32_t cap = applyRestrictions ? speedCap(cls > 7 ? cls : (i & 7)) : 1000;
    uint32_t v = (i & 0x80) != 0 ? (urbanSpeed & 0xFF) : (nonUrbanSpeed & 0xFF);
    setSpeedEntry(i, std::min(v, cap));
  }
}

void GraphData2::setPreference(uint32_t functionClass, double factor) {
  factor = std::clamp(factor, 0.01, 2.0);
  for (uint32_t i = 0; i < kSpeedTableBytes; ++i) {
    if (((i >> 3) & 15) != functionClass) continue;
    // Restores the plain factor first, so that repeated calls replace one another instead of
    // multiplying. At speed 50 a preference of 0.5 turns 327 into 654, and 2.0 turns it into 163;
    // the speed itself stays.
    setSpeedEntry(i, speeds_[i]);
    auto scaled = static_cast<uint32_t>(timeFactors_[i] / factor);
    timeFactors_[i] = scaled == 0 ? 1 : scaled;
  }
}

// Works the factors out again from the current speeds. This drops the preferences, but speeds set
// by setClassSpeeds() stay; the file's own do not return.
void GraphData2::resetSpeeds() {
  for (uint32_t i = 0; i < kSpeedTableBytes; ++i) setSpeedEntry(i, speeds_[i]);
}

// Counts the blocks really made, not the slots for them; the mapping and the overrides are not
// included. sizeof does not evaluate blocks_[0], so an empty vector is no problem.
int32_t GraphData2::memoryUsage() const {
  return static_cast<int32_t>(sizeof(*this) + 4 * 256 + 4 * 256 + kTurnPairBytes * (allowed_.size() + forbidden_.size()) +
                              sizeof(blocks_[0]) * blocks_.size() + sizeof(RecordBlock) * uint64_t{blockCount_});
}
