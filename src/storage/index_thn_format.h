// The layout of hash index files (".thn"; ".thd" for the compact kind), kept
// in one place. All numbers little-endian and unsigned; W, the entry width,
// is fixed by the magic number.
//
//   0  u32 magic_number     0x42420405 (W 4), 0x42420406 (W 2), 0x42420407 (W 8, compact)
//   4  u32 magic_instance   the relation's magic_instance at the build
//   8  u32 111              written, never read
//  12  u32 num_key_items    K
//  16  u32 num_hash_items   N, the buckets
//  20  u32 hash_offset      32 + 5 K
//  24  u32 overflow_offset  hash_offset + N W
//  28  u32 max_chain_len    the longest chain's value count (0: no chain)
//  32  K key items of 5 bytes: u32 column index, u8 shift
//  hash_offset      N entries of W bytes
//  overflow_offset  the chains, back to back in bucket order, to the end
//
// An entry with every bit set marks an empty bucket; any other entry with its
// top bit (the flag) set holds the bucket's only value in its other bits; an
// entry with the flag clear is the byte offset of the bucket's chain from
// overflow_offset. A chain is a W-byte count and that many W-byte values in
// ascending order. Values are row numbers, or packed records in the compact
// kind.
#ifndef AMBREL_STORAGE_INDEX_THN_FORMAT_H_
#define AMBREL_STORAGE_INDEX_THN_FORMAT_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/filedriver/file_driver.h"

namespace tie_engine::thn {

inline constexpr std::uint32_t kMagic32 = 0x42420405;
inline constexpr std::uint32_t kMagic16 = 0x42420406;
inline constexpr std::uint32_t kMagicCompact = 0x42420407;
inline constexpr std::uint32_t kBuilderWord = 111;
inline constexpr std::uint32_t kHeaderSize = 32;
inline constexpr std::uint32_t kKeyItemSize = 5;

// The eight header words, in file order.
struct Header {
  std::uint32_t magicNumber = 0;
  std::uint32_t magicInstance = 0;
  std::uint32_t builderWord = 0;
  std::uint32_t numKeyItems = 0;
  std::uint32_t numHashItems = 0;
  std::uint32_t hashOffset = 0;
  std::uint32_t overflowOffset = 0;
  std::uint32_t maxChainLen = 0;
};

struct KeyItem {
  std::uint32_t column = 0;  // position in the relation's column list
  std::uint8_t shift = 0;    // bit position in the 64-bit key
};

// The entry width of a magic number; 0 for an unknown one.
inline std::uint32_t entryWidth(std::uint32_t magic) {
  switch (magic) {
    case kMagic16:
      return 2;
    case kMagic32:
      return 4;
    case kMagicCompact:
      return 8;
    default:
      return 0;
  }
}

inline std::uint64_t loadLittle(const std::uint8_t* p, std::uint32_t width) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < width; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

inline void storeLittle(std::uint8_t* p, std::uint64_t v, std::uint32_t width) {
  for (std::uint32_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Header parseHeader(const std::uint8_t* p) {
  Header h;
  h.magicNumber = static_cast<std::uint32_t>(loadLittle(p, 4));
  h.magicInstance = static_cast<std::uint32_t>(loadLittle(p + 4, 4));
  h.builderWord = static_cast<std::uint32_t>(loadLittle(p + 8, 4));
  h.numKeyItems = static_cast<std::uint32_t>(loadLittle(p + 12, 4));
  h.numHashItems = static_cast<std::uint32_t>(loadLittle(p + 16, 4));
  h.hashOffset = static_cast<std::uint32_t>(loadLittle(p + 20, 4));
  h.overflowOffset = static_cast<std::uint32_t>(loadLittle(p + 24, 4));
  h.maxChainLen = static_cast<std::uint32_t>(loadLittle(p + 28, 4));
  return h;
}

inline void storeHeader(std::uint8_t* p, const Header& h) {
  const std::uint32_t words[] = {h.magicNumber, h.magicInstance, h.builderWord, h.numKeyItems,
                                 h.numHashItems, h.hashOffset,   h.overflowOffset, h.maxChainLen};
  for (int i = 0; i < 8; ++i) storeLittle(p + 4 * i, words[i], 4);
}

inline KeyItem parseKeyItem(const std::uint8_t* p) {
  return KeyItem{static_cast<std::uint32_t>(loadLittle(p, 4)), p[4]};
}

inline void storeKeyItem(std::uint8_t* p, const KeyItem& item) {
  storeLittle(p, item.column, 4);
  p[4] = item.shift;
}

// The bits that one key item's value adds to the 64-bit key: the value
// widened with its sign (as the builder has always written them) and shifted
// by its item's shift.
inline std::uint64_t keyPart(const KeyItem& item, std::uint32_t value) {
  std::uint64_t widened = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
  return item.shift < 64 ? widened << item.shift : 0;
}

// The key of one value per key item.
inline std::uint64_t packKey(const std::vector<KeyItem>& items, const std::vector<std::uint32_t>& values) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < items.size() && i < values.size(); ++i) key |= keyPart(items[i], values[i]);
  return key;
}

// Moves the file to `offset` from its beginning, also past 2 GiB; false when
// the offset lies beyond 32 bits or the file cannot move there.
inline bool seekTo(filedriver::FileDriver& file, std::uint64_t offset) {
  if (offset >= filedriver::kFailed) return false;
  constexpr std::uint64_t kStep = std::numeric_limits<std::int32_t>::max();
  std::uint64_t first = offset < kStep ? offset : kStep;
  if (file.seek(static_cast<std::int32_t>(first), filedriver::kFromBeginning) == filedriver::kFailed) return false;
  return offset == first ||
         file.seek(static_cast<std::int32_t>(offset - first), filedriver::kFromCurrent) != filedriver::kFailed;
}

}  // namespace tie_engine::thn

#endif  // AMBREL_STORAGE_INDEX_THN_FORMAT_H_
