/*
 * Translates the relation header and the column headers between structs and their bytes in the
 * file. Encoder and decoder of each pair share one set of offsets, so moving a field changes both
 * directions at once. Text passes through helpers that fill or read a fixed, zero-padded field.
 * Nothing here touches a file or keeps state: the caller supplies a buffer of the full size and
 * checks the decoded values.
 */
#include "storage/relation_format.h"

#include <algorithm>
#include <cstring>

#include "storage/little_endian.h"

namespace tie_engine {
namespace {

// Column header field offsets.
constexpr std::size_t kTypeAt = 0;
constexpr std::size_t kWidthAt = 4;
constexpr std::size_t kOffsetAt = 8;
constexpr std::size_t kFlagsAt = 12;
constexpr std::size_t kNameAt = 16;
constexpr std::size_t kCodecAt = 80;
// The text fields adjoin: 16 + 64 = 80, 80 + 42 = 122, and 122 + 2 x 128 = 378, the size of a
// whole column header.
constexpr std::size_t kUserNameAt = 122;

// Header block field offsets.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kInstanceAt = 4;
constexpr std::size_t kCountAt = 8;
constexpr std::size_t kColumnsAt = 12;
constexpr std::size_t kRecordSizeAt = 16;
constexpr std::size_t kDataAt = 20;
constexpr std::size_t kVariableAt = 24;
// The name's 256 bytes end at 284, which is kBlockSize; max_varitem_size starts there and is
// handled apart from the block.
constexpr std::size_t kRelationUserNameAt = 28;

// Clearing the whole field first leaves a zero after the text and no stale bytes behind it. Longer
// text is cut to capacity - 1, so 70 characters in a field of 64 keep 63.
void putNarrow(std::uint8_t* field, std::size_t capacity, const std::string& text) {
  std::memset(field, 0, capacity);
  std::memcpy(field, text.data(), std::min(text.size(), capacity - 1));
}

// The search stops at the field's end, so a field without a zero gives all its bytes and never
// runs into the next one.
std::string getNarrow(const std::uint8_t* field, std::size_t capacity) {
  const std::uint8_t* end = std::find(field, field + capacity, 0);
  return std::string(field, end);
}

// Capacity is counted in 16-bit units, hence the doubled byte count; the last unit always stays
// zero.
void putWide(std::uint8_t* field, std::size_t units, const std::u16string& text) {
  std::memset(field, 0, units * 2);
  std::size_t count = std::min(text.size(), units - 1);
  for (std::size_t i = 0; i < count; ++i) le::store16(field + 2 * i, text[i]);
}

std::u16string getWide(const std::uint8_t* field, std::size_t units) {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t unit = static_cast<char16_t>(le::load16(field + 2 * i));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace

// Any magic but the old one gets 288, so readHeaders rejects unknown values before asking.
std::uint32_t columnHeadersOffset(std::uint32_t magic) {
  return magic == kRelationMagicOld ? RelationHeader::kBlockSize
                                    : RelationHeader::kBlockSize + RelationHeader::kVarItemFieldSize;
}

// Two columns give 288 + 2 x 378 = 1044.
std::uint32_t createdDataOffset(std::uint32_t columns) {
  return columnHeadersOffset(kRelationMagic) + columns * ColumnHeader::kSize;
}

// Seven 4-byte fields and the 256-byte name fill all 284 bytes, which lets writeNewFile pass an
// uninitialised block.
void encodeHeaderBlock(const RelationHeader& header, std::uint8_t* block) {
  le::store32(block + kMagicAt, header.magic);
  le::store32(block + kInstanceAt, header.magicInstance);
  le::store32(block + kCountAt, header.recordCount);
  le::store32(block + kColumnsAt, header.columnCount);
  le::store32(block + kRecordSizeAt, header.recordSize);
  le::store32(block + kDataAt, header.dataOffset);
  le::store32(block + kVariableAt, header.variableOffset);
  putWide(block + kRelationUserNameAt, RelationHeader::kUserNameUnits, header.userName);
}

// Accepts any bytes; readHeaders tests the magic and column count afterwards, and checkLayout the
// sizes and offsets.
RelationHeader decodeHeaderBlock(const std::uint8_t* block) {
  RelationHeader header;
  header.magic = le::load32(block + kMagicAt);
  header.magicInstance = le::load32(block + kInstanceAt);
  header.recordCount = le::load32(block + kCountAt);
  header.columnCount = le::load32(block + kColumnsAt);
  header.recordSize = le::load32(block + kRecordSizeAt);
  header.dataOffset = le::load32(block + kDataAt);
  header.variableOffset = le::load32(block + kVariableAt);
  header.userName = getWide(block + kRelationUserNameAt, RelationHeader::kUserNameUnits);
  return header;
}

void encodeColumnHeader(const ColumnHeader& column, std::uint8_t* bytes) {
  le::store32(bytes + kTypeAt, column.storedType);
  le::store32(bytes + kWidthAt, column.width);
  le::store32(bytes + kOffsetAt, column.offset);
  le::store32(bytes + kFlagsAt, column.flags);
  putNarrow(bytes + kNameAt, ColumnHeader::kNameCapacity, column.name);
  putNarrow(bytes + kCodecAt, ColumnHeader::kCodecCapacity, column.codecName);
  putWide(bytes + kUserNameAt, ColumnHeader::kUserNameUnits, column.userName);
}

// Type and flags are taken as stored; checkLayout and buildAttributes refuse the combinations that
// cannot be read.
ColumnHeader decodeColumnHeader(const std::uint8_t* bytes) {
  ColumnHeader column;
  column.storedType = le::load32(bytes + kTypeAt);
  column.width = le::load32(bytes + kWidthAt);
  column.offset = le::load32(bytes + kOffsetAt);
  column.flags = le::load32(bytes + kFlagsAt);
  column.name = getNarrow(bytes + kNameAt, ColumnHeader::kNameCapacity);
  column.codecName = getNarrow(bytes + kCodecAt, ColumnHeader::kCodecCapacity);
  column.userName = getWide(bytes + kUserNameAt, ColumnHeader::kUserNameUnits);
  return column;
}

}  // namespace tie_engine
