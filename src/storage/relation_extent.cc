// Where a relation file's contents end, for telling bytes added after them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "storage/column_header.h"
#include "storage/little_endian.h"
#include "storage/relation_ttr2.h"

namespace tie_engine {

// Works out the end from the headers and the last record alone, so no other record is read. False
// also covers every case in which the end cannot be told.
bool relationTtr2::hasBytesPastItsEnd() {
  for (const ColumnHeader& column : columns_) {
    // Variable columns keep their own offset and length in the record, which this calculation does
    // not follow.
    if ((column.flags & kColumnVariable) != 0) return false;
  }
  filedriver::FileRandom file;
  try {
    file.open(path_, filedriver::kModeRead);
  } catch (const nolt::exception&) {
    return false;
  }
  const std::uint32_t size = file.size();
  if (size == filedriver::kFailed) return false;
  // Widened before multiplying, because count times size can exceed 32 bits.
  const std::uint64_t records = std::uint64_t{header_.dataOffset} + std::uint64_t{header_.recordCount} * header_.recordSize;
  std::uint64_t end = std::max<std::uint64_t>(records, header_.variableOffset);
  const bool coded = std::any_of(columns_.begin(), columns_.end(),
                                 [](const ColumnHeader& column) { return (column.flags & kColumnCoded) != 0; });
  if (coded && header_.recordCount != 0) {
    if (maxVarItemSize_ == 0) return false;
    // The last record's codes begin at the bit its prefix names; parsing
    // them answers the bit after them, counted from that bit's byte.
    std::vector<std::uint8_t> record(header_.recordSize, 0);
    const std::uint64_t last = records - header_.recordSize;
    // The prefix takes 4 bytes, and seek receives a signed 32-bit position.
    if (header_.recordSize < 4 || last > 0x7FFFFFFF ||
        file.seek(static_cast<std::int32_t>(last), filedriver::kFromBeginning) == filedriver::kFailed ||
        file.read(record.data(), header_.recordSize) != header_.recordSize) {
      return false;
    }
    const std::uint32_t start = le::load32(record.data());
    std::uint32_t bits = 0;
    try {
      bits = codedValues_.parse(record.data(), file, header_.variableOffset, maxVarItemSize_);
    } catch (const nolt::exception&) {
      return false;
    }
    // With start 13 and bits 20, the codes begin in byte 1 and cover (20 + 7) / 8 = 3 bytes, so
    // they end 4 bytes into the variable area.
    end = std::max<std::uint64_t>(end, std::uint64_t{header_.variableOffset} + start / 8 + (bits + 7) / 8);
  }
  return size > end;
}

}  // namespace tie_engine
