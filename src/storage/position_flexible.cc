/*
 * Answers a folded key with row numbers in three storage forms: one span, a chain of rows, or a
 * chain of short ranges. Each refill empties its list, has findEntry walk the index for the pair A
 * and B, and reads that pair in its own way: as first and last row for the span, as offset and
 * item count for the chains, which readBlock then fetches. Afterwards advance works on memory
 * alone.
 */
#include "storage/position_flexible.h"

#include <algorithm>
#include <limits>

#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "query_core/tie_error.h"
#include "storage/index_flexible.h"
#include "storage/little_endian.h"

namespace tie_engine {
namespace {

// Reads `count` items of `itemSize` bytes at `offset` of the chains area into
// `bytes`. A block that cannot lie inside the file fails before anything is
// allocated, with the read-failure text.
void readBlock(IndexFlexible& index, std::uint32_t offset, std::uint32_t count, std::uint32_t itemSize,
               std::vector<std::uint8_t>& bytes, const char* seekFailure, const char* readFailure) {
  IndexFlexible::FileUse use(index);
  filedriver::FileRandom* file = &use.file();

  // Summed in 64 bits so that a large offset cannot wrap; the limit is there because seek takes a
  // signed 32-bit position.
  std::uint64_t at = std::uint64_t{index.header()._chains_area_offset} + offset;
  if (at > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      file->seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, seekFailure, index.path().c_str());
  }
  std::uint64_t wanted = std::uint64_t{count} * itemSize;
  if (!file->reaches(at + wanted)) {
    NOLT_THROW(tie::tieError, readFailure, index.path().c_str());
  }
  bytes.resize(static_cast<std::size_t>(wanted));
  // In place when the mapping holds the block whole and sure; else read.
  if (file->copyInPlace(at, bytes.data(), wanted)) return;
  if (file->readItems(bytes.data(), itemSize, count) != count) {
    NOLT_THROW(tie::tieError, readFailure, index.path().c_str());
  }
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> PositionFlexible::findEntry(std::string_view key,
                                                                                   bool exact) {
  const ThfEntry& root = index_.header().root;
  if (root.childCount == 0) return std::nullopt;
  IndexFlexible::FileUse use(index_);
  filedriver::FileRandom* file = &use.file();
  if (exact) {
    std::pair<std::uint32_t, std::uint32_t> slot;
    switch (index_.exactKeys().find(*file, key, slot.first, slot.second)) {
      case ThfExactKeys::Found::kSlot:
        return slot;
      case ThfExactKeys::Found::kNoRow:
        return std::nullopt;
      case ThfExactKeys::Found::kUnread:
        break;
    }
  }
  // The walk starts at the root, and the loop goes on from whatever entry and key position
  // descendInPlace leaves in current and i. It stops at an entry without children even if key
  // bytes remain, so those bytes go uncompared.
  ThfEntry current = root;
  std::size_t i = 0;
  if (!index_.descendInPlace(*file, key, current, i)) return std::nullopt;
  for (; i < key.size() && current.childCount != 0; ++i) {
    std::optional<ThfEntry> child = index_.lookupChild(*file, current, static_cast<std::uint8_t>(key[i]));
    if (!child) return std::nullopt;
    current = *child;
  }
  return std::make_pair(current.a, current.b);
}

void PositionFlexibleRange::refill(std::string_view key, bool exact) {
  current_ = kNoRow;
  last_ = 0;
  auto entry = findEntry(key, exact);
  if (!entry) return;
  RowNumber first = entry->first;
  // The test comes before the subtraction because row numbers are unsigned: with a key of 3 bytes,
  // first row 10 becomes 7, while 2 becomes 0 instead of wrapping.
  if (lowering_) first = first < key.size() ? 0 : static_cast<RowNumber>(first - key.size());
  current_ = first;
  last_ = entry->second;
}

void PositionFlexibleRange::advance() {
  if (current_ < last_) {
    ++current_;
  } else {
    current_ = kNoRow;
  }
}

void PositionFlexibleChain::refill(std::string_view key, bool exact) {
  rows_.clear();
  if (key.empty()) {
    const ThfEntry& root = index_.header().root;
    if (root.b == kNoRow) return;
    rows_.resize(std::size_t{root.b} + 1);
    // Filled in descending order like a stored chain, since rows are taken from the back: B = 4
    // gives 4, 3, 2, 1, 0 and yields 0 first.
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i] = static_cast<RowNumber>(root.b - i);
    return;
  }
  auto entry = findEntry(key, exact);
  // B is a count here, so 0 means no rows; in the empty-key branch above it is the last row
  // number, where 0 still means one row.
  if (!entry || entry->second == 0) return;
  readBlock(index_, entry->first, entry->second, 4, bytes_,
            "PositionFlexibleChain::PositionFlexibleChain cannot seek file '%ls'",
            "PositionFlexibleChain::PositionFlexibleChain cannot read block from file '%ls'");
  rows_.resize(entry->second);
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i] = le::load32(bytes_.data() + 4 * i);
}

void PositionFlexibleChain::advance() {
  if (!rows_.empty()) rows_.pop_back();
}

void PositionFlexibleChainOfRanges::refill(std::string_view key, bool exact) {
  ranges_.clear();
  current_ = kNoRow;
  if (key.empty()) {
    const ThfEntry& root = index_.header().root;
    if (root.b == kNoRow) return;
    // Records of at most 255 rows from A to B, the lowest first row last.
    for (std::uint64_t first = root.a; first <= root.b; first += 255) {
      // B is inclusive, hence the + 1: A = 0 and B = 599 give records starting at 0, 255 and 510
      // with counts 255, 255 and 90. The 64-bit first keeps the step of 255 from wrapping near the
      // top of the 32-bit range, which would keep the loop running.
      std::uint64_t count = std::min<std::uint64_t>(255, std::uint64_t{root.b} - first + 1);
      ranges_.push_back({static_cast<RowNumber>(first), static_cast<std::uint8_t>(count)});
    }
    std::reverse(ranges_.begin(), ranges_.end());
    if (!ranges_.empty()) current_ = ranges_.back().first;
    return;
  }
  auto entry = findEntry(key, exact);
  if (!entry || entry->second == 0) return;
  readBlock(index_, entry->first, entry->second, kThfRangeRecordSize, bytes_,
            "PositionFlexibleChainOfRanges::PositionFlexibleChainOfRanges cannot seek file '%ls'",
            "PositionFlexibleChainOfRanges::PositionFlexibleChainOfRanges cannot read block from file '%ls'");
  ranges_.resize(entry->second);
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    ranges_[i] = decodeThfRangeRecord(bytes_.data() + kThfRangeRecordSize * i);
  }
  // The count was checked against 0 above, so there is a last record to stand on.
  current_ = ranges_.back().first;
}

void PositionFlexibleChainOfRanges::advance() {
  if (ranges_.empty()) return;
  const ThfRangeRecord& last = ranges_.back();
  // A record of count 0 (never written) ends at its first row.
  std::uint64_t end = std::uint64_t{last.first} + std::max<std::uint8_t>(last.count, 1) - 1;
  // The end is inclusive: first row 10 with count 3 ends at 12. Once that row has been given, the
  // record is dropped and the next one starts at its own first row; the reference last is invalid
  // after pop_back.
  if (current_ >= end) {
    ranges_.pop_back();
    current_ = ranges_.empty() ? kNoRow : ranges_.back().first;
  } else {
    ++current_;
  }
}

}  // namespace tie_engine
