// The layout of the hashed TTH files (".tth", magic 0x42423234): a read-only
// hash table on disk from a key of small unsigned integers to a list of
// entries. This header is the one place that knows the byte layout.
//
// File, little-endian unless stated otherwise:
//   header (48 bytes), K key column descriptors, D data column descriptors,
//   the slot area, the chain area, the worst-case items.
//
// Header:
//   0  u32  magic 0x42423234
//   4  u32  not read
//   8  u16  wide-string files: payload bytes of slot and chain items
//  10  u16  wide-string files: payload bytes of the data part of worst cases
//  12  u8   K, key columns
//  13  u16  D, data columns
//  15  u8   check modulus
//  16  u32  slot count (the hash modulus)
//  20  u32  slot item size
//  24  u32  chain item size
//  28  u32  longest chain, in items
//  32  u32  worst-case items
//  36  u32  offset of the slot area
//  40  u32  offset of the chain area
//  44  u32  offset of the worst-case items (0: none)
//
// Column descriptor (65 bytes): type (u8), name (64 bytes, zero-terminated).
//
// Items begin with a flags byte: bits 0-6 the check value of the entry's key
// (packed key modulo the check modulus), bit 7 per kind. A slot item's first
// four bytes read big-endian are its link N: 0xFFFFFFFF empty, bit 31 set a
// chain starting at chain item N & 0x7FFFFFFF, otherwise the slot item is the
// slot's only entry (flags with bit 7 clear, then the payload). A chain item
// is flags and payload; bit 7 marks the first item of a chain. A worst-case
// item is K full key values (u32 each) and the payload.
#ifndef AMBREL_TIE_DRIVER_TTH_FORMAT_H_
#define AMBREL_TIE_DRIVER_TTH_FORMAT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tie_engine {

inline constexpr std::uint32_t kTthMagic = 0x42423234;
inline constexpr std::uint32_t kTthHeaderSize = 48;
inline constexpr std::uint32_t kTthColumnSize = 65;
inline constexpr std::uint32_t kTthColumnNameSize = 64;
inline constexpr std::uint32_t kTthEmptySlot = 0xFFFFFFFF;
inline constexpr std::uint32_t kTthChainLink = 0x80000000;
inline constexpr std::uint8_t kTthFirstFlag = 0x80;
inline constexpr std::uint8_t kTthCheckMask = 0x7F;

// Column types; the names are those of the write range errors.
enum TthColumnType : std::uint8_t {
  tth_char = 1,     // 1 byte, 0..127
  tth_uchar = 2,    // 1 byte, 0..255
  tth_short = 3,    // 2 bytes, 0..32767
  tth_ushort = 4,   // 2 bytes, 0..65535
  tth_3uchar = 6,   // 3 bytes, 0..16777215
  tth_int = 7,      // 4 bytes, 0..2147483647
  tth_uint = 8,     // 4 bytes, any value
  tth_wstring = 10  // a compressed wide string (data columns of wide-string files)
};

// Bytes of an integer column of that type in a payload and in the key layout;
// 0 for any other type.
inline std::uint32_t tthFieldSize(std::uint8_t type) {
  switch (type) {
    case tth_char:
    case tth_uchar:
      return 1;
    case tth_short:
    case tth_ushort:
      return 2;
    case tth_3uchar:
      return 3;
    case tth_int:
    case tth_uint:
      return 4;
    default:
      return 0;
  }
}

// A key or data column. Key columns carry their bit position in the packed key.
struct TthColumn {
  std::string name;
  std::uint8_t type = 0;
  bool key = false;
  std::uint32_t shift = 0;
};
using TthColumns = std::vector<TthColumn>;

struct TthHeader {
  std::uint32_t magic = 0;
  std::uint16_t itemPayloadSize = 0;
  std::uint16_t worstPayloadSize = 0;
  std::uint8_t keyCount = 0;
  std::uint16_t dataCount = 0;
  std::uint8_t checkModulus = 0;
  std::uint32_t slotCount = 0;
  std::uint32_t slotItemSize = 0;
  std::uint32_t chainItemSize = 0;
  std::uint32_t longestChain = 0;
  std::uint32_t worstCount = 0;
  std::uint32_t slotOffset = 0;
  std::uint32_t chainOffset = 0;
  std::uint32_t worstOffset = 0;
};

namespace tth {

inline std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t load32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint32_t load32BigEndian(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

inline void store32BigEndian(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// The header from its 48 bytes.
inline TthHeader parseHeader(const std::uint8_t* p) {
  TthHeader h;
  h.magic = load32(p);
  h.itemPayloadSize = load16(p + 8);
  h.worstPayloadSize = load16(p + 10);
  h.keyCount = p[12];
  h.dataCount = load16(p + 13);
  h.checkModulus = p[15];
  h.slotCount = load32(p + 16);
  h.slotItemSize = load32(p + 20);
  h.chainItemSize = load32(p + 24);
  h.longestChain = load32(p + 28);
  h.worstCount = load32(p + 32);
  h.slotOffset = load32(p + 36);
  h.chainOffset = load32(p + 40);
  h.worstOffset = load32(p + 44);
  return h;
}

// A column from its 65-byte descriptor; a name without a terminator takes
// all 64 bytes.
inline TthColumn parseColumn(const std::uint8_t* p) {
  TthColumn column;
  column.type = p[0];
  const char* name = reinterpret_cast<const char*>(p + 1);
  std::size_t length = 0;
  while (length < kTthColumnNameSize && name[length] != '\0') ++length;
  column.name.assign(name, length);
  return column;
}

}  // namespace tth
}  // namespace tie_engine

#endif  // AMBREL_TIE_DRIVER_TTH_FORMAT_H_
