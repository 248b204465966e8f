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
#ifndef AMBREL_STORAGE_THF_FORMAT_H_
#define AMBREL_STORAGE_THF_FORMAT_H_

#include <cstdint>

namespace tie_engine {

inline constexpr std::uint32_t kThfMagic = 0x42421426;
inline constexpr std::uint32_t kThfHeaderSize = 39;
inline constexpr std::uint32_t kThfEntrySize = 14;
inline constexpr std::uint32_t kThfRangeRecordSize = 5;
inline constexpr std::uint32_t kThfRootEntryOffset = 25;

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

void encodeThfEntry(const ThfEntry& entry, std::uint8_t* bytes);
ThfEntry decodeThfEntry(const std::uint8_t* bytes);
void encodeThfHeader(const ThfHeader& header, std::uint8_t* bytes);
ThfHeader decodeThfHeader(const std::uint8_t* bytes);
void encodeThfRangeRecord(const ThfRangeRecord& record, std::uint8_t* bytes);
ThfRangeRecord decodeThfRangeRecord(const std::uint8_t* bytes);

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_THF_FORMAT_H_
