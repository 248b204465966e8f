/*
 * Converts the index file's header, tree entries, range records and exact-key structures between
 * memory and packed little-endian bytes, and computes the tag that keys the exact-key slots. Each
 * encoder and its decoder share the same byte offsets, so they must change together, and a change
 * makes existing files unreadable. None of them checks sizes or values: the caller supplies a
 * large enough buffer and judges what was decoded.
 */
#include "storage/thf_format.h"

#include "storage/little_endian.h"

namespace tie_engine {
namespace {

// A bijection of 64-bit values whose every output bit depends on every input
// bit (the finaliser of MurmurHash3).
std::uint64_t mix64(std::uint64_t x) {
  // Each step can be undone: the shift changes only the low bits, and multiplying by an odd
  // constant is invertible modulo 2^64.
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

// An entry takes 14 bytes without padding, so its 32-bit fields start at the unaligned offsets 1,
// 6 and 10. The child count has a single byte and cannot exceed 255.
void encodeThfEntry(const ThfEntry& entry, std::uint8_t* bytes) {
  bytes[0] = entry.byte;
  le::store32(bytes + 1, entry.childOffset);
  bytes[5] = entry.childCount;
  le::store32(bytes + 6, entry.a);
  le::store32(bytes + 10, entry.b);
}

ThfEntry decodeThfEntry(const std::uint8_t* bytes) {
  ThfEntry entry;
  entry.byte = bytes[0];
  entry.childOffset = le::load32(bytes + 1);
  entry.childCount = bytes[5];
  entry.a = le::load32(bytes + 6);
  entry.b = le::load32(bytes + 10);
  return entry;
}

void encodeThfHeader(const ThfHeader& header, std::uint8_t* bytes) {
  le::store32(bytes + 0, header.magic);
  le::store32(bytes + 4, header.magic_instance);
  le::store16(bytes + 8, header._col_index);
  bytes[10] = header._search_type;
  bytes[11] = header._alloc_type;
  bytes[12] = header._chain_type;
  le::store32(bytes + 13, header._split_threshold);
  le::store32(bytes + 17, header._node_area_offset);
  le::store32(bytes + 21, header._chains_area_offset);
  encodeThfEntry(header.root, bytes + kThfRootEntryOffset);
}

// The magic is copied like any other field, not compared here.
ThfHeader decodeThfHeader(const std::uint8_t* bytes) {
  ThfHeader header;
  header.magic = le::load32(bytes + 0);
  header.magic_instance = le::load32(bytes + 4);
  header._col_index = le::load16(bytes + 8);
  header._search_type = bytes[10];
  header._alloc_type = bytes[11];
  header._chain_type = bytes[12];
  header._split_threshold = le::load32(bytes + 13);
  header._node_area_offset = le::load32(bytes + 17);
  header._chains_area_offset = le::load32(bytes + 21);
  header.root = decodeThfEntry(bytes + kThfRootEntryOffset);
  return header;
}

void encodeThfRangeRecord(const ThfRangeRecord& record, std::uint8_t* bytes) {
  le::store32(bytes, record.first);
  bytes[4] = record.count;
}

ThfRangeRecord decodeThfRangeRecord(const std::uint8_t* bytes) {
  return ThfRangeRecord{le::load32(bytes), bytes[4]};
}

void encodeThfExactSlot(const ThfExactSlot& slot, std::uint8_t* bytes) {
  le::store32(bytes, slot.a);
  le::store32(bytes + 4, slot.b);
  le::store32(bytes + 8, slot.tag);
}

ThfExactSlot decodeThfExactSlot(const std::uint8_t* bytes) {
  // Filled by position, so ThfExactSlot must keep declaring its members in the order a, b, tag.
  return ThfExactSlot{le::load32(bytes), le::load32(bytes + 4), le::load32(bytes + 8)};
}

void encodeThfExactTrailer(const ThfExactTrailer& trailer, std::uint8_t* bytes) {
  le::store32(bytes, trailer.sectionOffset);
  le::store32(bytes + 4, trailer.rowBytes);
  le::store32(bytes + 8, trailer.slotCount);
  // The magic takes the trailer's last eight bytes, 12 to 19.
  le::store64(bytes + 12, trailer.magic);
}

ThfExactTrailer decodeThfExactTrailer(const std::uint8_t* bytes) {
  return ThfExactTrailer{le::load32(bytes), le::load32(bytes + 4), le::load32(bytes + 8), le::load64(bytes + 12)};
}

// The builder and the lookup must get the same tag for a text, so any change here invalidates the
// slots in existing files.
std::uint32_t thfExactTag(std::string_view text) {
  // Eight bytes at a time, the last ones padded with zeros; the length in the
  // start value tells texts apart that differ only in trailing zero bytes.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::uint64_t hash = mix64(0x9E3779B97F4A7C15ULL + text.size());
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) hash = mix64(hash ^ le::load64(bytes + at));
  if (at < text.size()) {
    std::uint64_t tail = 0;
    // Runs from the last byte down, which gives the little-endian order of the full blocks: a tail
    // of "abc" becomes 0x636261.
    for (std::size_t i = text.size(); i-- > at;) tail = tail << 8 | bytes[i];
    hash = mix64(hash ^ tail);
  }
  auto tag = static_cast<std::uint32_t>(hash >> 32);
  // A zero top byte becomes 1, so 0x00123456 turns into 0x01123456. No text therefore gets tag 0,
  // which marks an empty slot.
  return (tag >> 24) == 0 ? tag | 0x01000000 : tag;
}

}  // namespace tie_engine
