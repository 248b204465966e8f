#include "storage/thf_format.h"

#include "storage/little_endian.h"

namespace tie_engine {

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

}  // namespace tie_engine
