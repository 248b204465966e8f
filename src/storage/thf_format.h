// The flexible string index file (".thf"): a character tree over the folded
// texts of one column of a relation. Little-endian, unpadded, unaligned.
//
// Header (39 bytes, at offset 0):
//   offset  size  field
//   0       4     magic: kThfMagic
//   4       4     magic_instance: the relation file's instance number
//   8       2     _col_index: the indexed column's number in the relation
//   10      1     _search_type: 0 begin, 1 middle, 2 words
//   11      1     _alloc_type: 0 nodes are scanned, 1 binary-searched by byte
//   12      1     _chain_type: what an entry's A and B mean (ThfChainType)
//   13      4     _split_threshold: the builder's split threshold
//   17      4     _node_area_offset: file offset of the node area
//   21      4     _chains_area_offset: file offset of the chains area, 0: none
//   25      14    root entry: byte 0, child reference of the root node,
//                 A = 0, B = record count - 1
//
// Node entry (14 bytes): byte; child node offset (4, from the start of the
// node area); child entry count (1; 0: a leaf); A (4); B (4). A node is the
// run of its entries at node area offset + child node offset.
//
// Chain type: 0 range (A first row, B last row; searches lower A by the key
// length), 1 chain (A byte offset in the chains area, B row count; the rows
// stored 4 bytes each, descending), 2 rangenoext (A first, B last row), 3
// rangechain (A byte offset in the chains area, B record count; records of
// 5 bytes: 4-byte first row, 1-byte row count, in descending first row).
//
// Exact-key section (optional; begin indexes of chain types 1 and 2): the
// rows of every distinct non-empty folded text, found by hashing the text
// instead of walking the tree. It lies strictly after the chains area (type
// 1) or the node area (type 2) and runs to the end of the file, so that the
// bytes before it are a file of the format above; a reader that does not
// know it ignores it. From the section offset:
//   row lists (type 1 only): 4 bytes a row, each list descending
//   slot table: slot count slots of 12 bytes: A (4), B (4), tag (4); a tag
//     of 0 marks an empty slot
//   trailer (20 bytes, the file's last): section offset (4), row list bytes
//     (4), slot count (4), magic kThfExactMagic (8)
// The sizes add up exactly: section offset + row list bytes + 12 * slot count
// + 20 is the file size. A slot's A and B mean what an entry's mean under the
// chain type (type 1: A the offset of its row list from the chains area, B
// the row count; type 2: A the first, B the last row). The texts whose tag is
// the slot's own share the slot: it holds every row of each of them (for type
// 2 the range covering them). A text's slot is found by linear probing from
// slot thfExactHome(tag) (wrapping to slot 0 after the last), up to the
// first slot of its tag or the first empty slot (then no row has the text).
#ifndef AMBREL_STORAGE_THF_FORMAT_H_
#define AMBREL_STORAGE_THF_FORMAT_H_

#include <cstdint>
#include <string_view>

namespace tie_engine {

inline constexpr std::uint32_t kThfMagic = 0x42421426;
inline constexpr std::uint32_t kThfHeaderSize = 39;
inline constexpr std::uint32_t kThfEntrySize = 14;
inline constexpr std::uint32_t kThfRangeRecordSize = 5;
inline constexpr std::uint32_t kThfRootEntryOffset = 25;

inline constexpr std::uint64_t kThfExactMagic = 0x5443415845464854;  // the bytes "THFEXACT"
inline constexpr std::uint32_t kThfExactSlotSize = 12;
inline constexpr std::uint32_t kThfExactTrailerSize = 20;

enum ThfSearchType : std::uint8_t { kThfBegin = 0, kThfMiddle = 1, kThfWords = 2 };
enum ThfAllocType : std::uint8_t { kThfLinearScan = 0, kThfBinarySearch = 1 };
enum ThfChainType : std::uint8_t { kThfRange = 0, kThfChain = 1, kThfRangeNoExt = 2, kThfRangeChain = 3 };

struct ThfEntry {
  std::uint8_t byte = 0;
  std::uint32_t childOffset = 0;
  std::uint8_t childCount = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

struct ThfHeader {
  std::uint32_t magic = kThfMagic;
  std::uint32_t magic_instance = 0;
  std::uint16_t _col_index = 0;
  std::uint8_t _search_type = kThfBegin;
  std::uint8_t _alloc_type = kThfBinarySearch;
  std::uint8_t _chain_type = kThfChain;
  std::uint32_t _split_threshold = 0;
  std::uint32_t _node_area_offset = kThfHeaderSize;
  std::uint32_t _chains_area_offset = 0;
  ThfEntry root;
};

struct ThfRangeRecord {
  std::uint32_t first = 0;
  std::uint8_t count = 0;
};

struct ThfExactSlot {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t tag = 0;
};

struct ThfExactTrailer {
  std::uint32_t sectionOffset = 0;
  std::uint32_t rowBytes = 0;
  std::uint32_t slotCount = 0;
  std::uint64_t magic = kThfExactMagic;
};

void encodeThfEntry(const ThfEntry& entry, std::uint8_t* bytes);
ThfEntry decodeThfEntry(const std::uint8_t* bytes);
void encodeThfHeader(const ThfHeader& header, std::uint8_t* bytes);
ThfHeader decodeThfHeader(const std::uint8_t* bytes);
void encodeThfRangeRecord(const ThfRangeRecord& record, std::uint8_t* bytes);
ThfRangeRecord decodeThfRangeRecord(const std::uint8_t* bytes);
void encodeThfExactSlot(const ThfExactSlot& slot, std::uint8_t* bytes);
ThfExactSlot decodeThfExactSlot(const std::uint8_t* bytes);
void encodeThfExactTrailer(const ThfExactTrailer& trailer, std::uint8_t* bytes);
ThfExactTrailer decodeThfExactTrailer(const std::uint8_t* bytes);

// Whether an index of this header's kinds ends in an exact-key section when
// its builder writes it: a begin index of chain type 1 or 2.
inline bool thfTakesExactSection(const ThfHeader& header) {
  return header._search_type == kThfBegin &&
         (header._chain_type == kThfChain || header._chain_type == kThfRangeNoExt);
}

// The tag of a folded text: the high 32 bits of a 64-bit hash of its bytes,
// with a high byte of 0 made 1, so that a slot in use never ends in a zero
// byte (a range read in place from a mapping is sure at once when its last
// byte is not zero) and no tag is 0.
std::uint32_t thfExactTag(std::string_view text);
// The slot where probing for `tag` starts among `slotCount` slots (above 0):
// multiply-shift. The odd factor spreads the tags whose high byte was 1 or 0
// (twice as many as of any other high byte) over the table, where taken as
// they are they would crowd one stretch of it.
inline std::uint32_t thfExactHome(std::uint32_t tag, std::uint32_t slotCount) {
  const std::uint32_t spread = tag * 0x9E3779B1u;
  return static_cast<std::uint32_t>((std::uint64_t{spread} * slotCount) >> 32);
}

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_THF_FORMAT_H_
