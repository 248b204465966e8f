// The relation file (".ttr"): one table of fixed-size records with typed
// columns, followed by a variable area. All integers are little-endian,
// unsigned 32-bit unless said otherwise.
//
//   offset        size       field
//   0             4          magic: kRelationMagic, or kRelationMagicOld ("32BB")
//   4             4          magic instance: drawn at creation (0..32767);
//                            every index file of the relation repeats it
//   8             4          record count
//   12            4          column count N
//   16            4          record size in bytes
//   20            4          data offset: file offset of record 0
//   24            4          variable-area offset
//   28            256        user name: 128 UTF-16LE units, zero-padded
//   284           4          max_varitem_size (current format only): the most
//                            variable-area bytes one record's coded values take
//   288 (old: 284) N x 378   column headers (storage/column_header.h)
//   data offset   count x record size   the records
//   variable-area offset .. end         the variable area
//
// Readers take the data and variable-area offsets from the header. A file made
// here has data offset 288 + N x 378; right after creation the variable-area
// offset equals it, after the bulk insert it follows the last record.
#ifndef AMBREL_STORAGE_RELATION_FORMAT_H_
#define AMBREL_STORAGE_RELATION_FORMAT_H_

#include <cstdint>
#include <string>

#include "storage/column_header.h"

namespace tie_engine {

inline constexpr std::uint32_t kRelationMagic = 0x4242320F;
inline constexpr std::uint32_t kRelationMagicOld = 0x42423233;

struct RelationHeader {
  // The header block: every field up to and including the user name.
  static constexpr std::uint32_t kBlockSize = 284;
  // The max_varitem_size field that follows the block in the current format.
  static constexpr std::uint32_t kVarItemFieldSize = 4;
  static constexpr std::size_t kUserNameUnits = 128;
  // max_varitem_size of a file of the older format, which does not store it.
  static constexpr std::uint32_t kOldMaxVarItemSize = 1024;

  std::uint32_t magic = kRelationMagic;
  std::uint32_t magicInstance = 0;
  std::uint32_t recordCount = 0;
  std::uint32_t columnCount = 0;
  std::uint32_t recordSize = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t variableOffset = 0;
  std::u16string userName;  // up to its first zero unit
};

// Where the column headers begin in a file of that magic.
std::uint32_t columnHeadersOffset(std::uint32_t magic);

// The data offset of a file made here with `columns` columns.
std::uint32_t createdDataOffset(std::uint32_t columns);

// The header block, field by field. `userName` must be at most 127 units.
void encodeHeaderBlock(const RelationHeader& header, std::uint8_t* block);
RelationHeader decodeHeaderBlock(const std::uint8_t* block);

// One 378-byte column header. Names must fit their fields with a zero after
// them (63, 41 and 127 characters).
void encodeColumnHeader(const ColumnHeader& column, std::uint8_t* bytes);
ColumnHeader decodeColumnHeader(const std::uint8_t* bytes);

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_RELATION_FORMAT_H_
