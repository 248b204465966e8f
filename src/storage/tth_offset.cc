/*
 * Loads a table of group boundaries into memory and converts between pairs and compact positions
 * by arithmetic on two neighbouring entries. The entry of a group gives its smallest number and
 * its end, and the entry before it gives its start, which is why (0, 0) stands in front of the
 * file's entries. An init that rejects its file leaves the empty table behind, for which both
 * conversions throw.
 */
#include "storage/tth_offset.h"

#include <algorithm>

#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "storage/little_endian.h"

namespace {

constexpr std::uint32_t kHeaderSize = 20;
constexpr std::uint32_t kEntrySize = 8;

}  // namespace

void TthOffset::clear() {
  base_ = 0;
  table_.assign(1, {0, 0});
}

std::uint32_t TthOffset::init(const std::u16string& path) {
  namespace le = tie_engine::le;
  clear();
  filedriver::FileRandom file;
  file.open(path, filedriver::kModeRead);
  std::uint8_t header[kHeaderSize];
  if (file.read(header, sizeof header) != sizeof header) {
    NOLT_THROW(nolt::exception, "TthOffset::init cannot read header block from file '%ls'", path.c_str());
  }
  if (le::load32(header) != kTthOffsetMagic) {
    NOLT_THROW(nolt::exception, "TthOffset::init file '%ls' is not in TTH offset format", path.c_str());
  }
  std::uint32_t count = le::load32(header + 12);
  // The header was read in full, so the file has at least 20 bytes and the subtraction below does
  // not wrap.
  std::uint32_t size = file.size();
  // The entries must lie in the file before the table is sized for them.
  if (size == filedriver::kFailed || std::uint64_t{count} * kEntrySize > size - kHeaderSize) {
    NOLT_THROW(nolt::exception, "TthOffset::init cannot read data from file '%ls'", path.c_str());
  }
  std::vector<std::uint8_t> entries(std::size_t{count} * kEntrySize);
  std::uint32_t bytes = static_cast<std::uint32_t>(entries.size());
  if (file.read(entries.data(), bytes) != bytes) {
    NOLT_THROW(nolt::exception, "TthOffset::init cannot read data from file '%ls'", path.c_str());
  }
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint8_t* entry = entries.data() + std::size_t{j} * kEntrySize;
    table_.emplace_back(le::load32(entry), le::load32(entry + 4));
  }
  base_ = le::load32(header + 8);
  file.close();
  return le::load32(header + 4);
}

std::uint32_t TthOffset::pair2Compact(std::uint32_t group, std::uint32_t number) const {
  if (group < base_) NOLT_THROW(nolt::exception, "TthOffset::pair2Compact first index exceeds (%u<%u)", group, base_);
  std::uint32_t i = group - base_;
  std::uint32_t groups = static_cast<std::uint32_t>(table_.size() - 1);
  if (i >= groups) NOLT_THROW(nolt::exception, "TthOffset::pair2Compact first index exceeds (%u>=%u)", i, groups);
  // With file entries (5, 3) and (2, 7), the second group starts at position 3 with number 2, so
  // its number 4 lies at 3 + 4 - 2 = 5.
  return table_[i].second + number - table_[i + 1].first;
}

std::pair<std::uint32_t, std::uint32_t> TthOffset::compact2Pair(std::uint32_t position) const {
  // The search needs end positions that never decrease. It finds the first entry ending after the
  // position, so empty groups are passed over, and (0, 0) is never the match, which keeps j - 1
  // valid below. With entries (5, 3) and (2, 7), position 5 stops at j = 2 and gives group base_ +
  // 1, number 2 + 5 - 3 = 4.
  auto found = std::upper_bound(table_.begin(), table_.end(), position,
                                [](std::uint32_t p, const auto& entry) { return p < entry.second; });
  if (found == table_.end()) {
    NOLT_THROW(nolt::exception, "TthOffset::compact2Pair compacted value exceeds (%u>=%u)", position,
               table_.back().second);
  }
  std::uint32_t j = static_cast<std::uint32_t>(found - table_.begin());
  return {base_ + j - 1, found->first + position - table_[j - 1].second};
}
