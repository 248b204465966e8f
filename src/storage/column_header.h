// A column header of a relation file: how one column's value is stored. The
// relation file keeps one 378-byte header per column:
//
//   offset  size  field
//   0       4     stored type code
//   4       4     width: bytes the value takes in the record
//   8       4     offset of the value from the start of the record
//   12      4     flags
//   16      64    column name, narrow, zero-padded (at most 63 characters)
//   80      42    codec name, narrow, zero-padded (at most 41 characters)
//   122     256   user name, 128 UTF-16LE units, zero-padded (at most 127)
#ifndef AMBREL_STORAGE_COLUMN_HEADER_H_
#define AMBREL_STORAGE_COLUMN_HEADER_H_

#include <cstdint>
#include <string>

namespace tie_engine {

// Stored type codes: the attribute type codes, except that a wide string is
// stored as 14 and the 24-bit integers as 15 (signed) and 16 (unsigned).
enum StoredType : std::uint32_t {
  kStoredInt = 1,
  kStoredLongLong = 2,
  kStoredDouble = 3,
  kStoredString = 4,
  kStoredWstringOld = 5,
  kStoredInt32 = 6,
  kStoredShort = 7,
  kStoredUshort = 8,
  kStoredChar = 9,
  kStoredUchar = 10,
  kStoredInt24Old = 11,
  kStoredUint24Old = 12,
  kStoredInt64 = 13,
  kStoredWstring = 14,
  kStoredInt24 = 15,
  kStoredUint24 = 16,
};

// Column flags.
enum ColumnFlag : std::uint32_t {
  kColumnVariable = 1,  // offset and length in the record, characters in the variable area
  kColumnDeclared = 2,  // the attribute's userFlag, stored and restored only
  kColumnImplicit = 4,  // the record's row number; takes no bytes
  kColumnCoded = 8,     // a code in the variable area's coded bit stream
};

struct ColumnHeader {
  static constexpr std::uint32_t kSize = 378;
  static constexpr std::size_t kNameCapacity = 64;
  static constexpr std::size_t kCodecCapacity = 42;
  static constexpr std::size_t kUserNameUnits = 128;

  std::uint32_t storedType = 0;
  std::uint32_t width = 0;
  std::uint32_t offset = 0;
  std::uint32_t flags = 0;
  std::string name;
  std::string codecName;
  std::u16string userName;
};

// A record whose relation has a coded column begins with its start position
// in the coded bit stream, 32 bits.
inline constexpr std::uint32_t kRecordPrefixSize = 4;

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_COLUMN_HEADER_H_
