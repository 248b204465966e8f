/*
 * Looks up the values of an index in a bit-packed file, going to the file for each index below
 * count. The constructor checks the header and the extent of both areas, then creates a plain main
 * slot, or flag-reading main and chain slots when the file has chains. Lookups reposition these
 * shared slots, so a value must be taken before the next lookup starts.
 */
#include "storage/tth_table.h"

#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "storage/little_endian.h"

namespace tie_engine {

// Fields are loaded one by one at their byte offsets, since the packed layout leaves the 32-bit
// fields from offset 13 on unaligned. The caller must supply kSize bytes.
TthTableHeader decodeTthTableHeader(const std::uint8_t* bytes) {
  TthTableHeader header;
  header.magic = le::load32(bytes);
  header.count = le::load32(bytes + 8);
  header.mainWidth = bytes[12];
  header.mainOffset = le::load32(bytes + 13);
  header.defaultValue = le::load32(bytes + 17);
  header.chainCount = le::load32(bytes + 21);
  header.chainWidth = bytes[25];
  header.chainOffset = le::load32(bytes + 26);
  header.longestChain = le::load32(bytes + 30);
  return header;
}

}  // namespace tie_engine

TthTable::TthTable(const std::u16string& path) {
  using namespace tie_engine;
  file_.open(path, filedriver::kModeRead);
  std::uint8_t bytes[TthTableHeader::kSize];
  if (file_.read(bytes, sizeof bytes) != sizeof bytes) {
    NOLT_THROW(nolt::exception, "TthTable::TthTable cannot read header block from file '%ls'", path.c_str());
  }
  header_ = decodeTthTableHeader(bytes);
  // The chain width is tested only when there are chains; without them it may hold anything.
  bool chained = header_.chainCount != 0;
  if (header_.magic != kTthTableMagic || !isPackableWidth(header_.mainWidth) ||
      (chained && !isPackableWidth(header_.chainWidth))) {
    NOLT_THROW(nolt::exception, "TthOffset::TthTable file '%ls' is not in TTH table format", path.c_str());
  }
  // The areas hold count and chain count values, two to a pair: their whole
  // pairs must lie in the file, so that a count cannot promise values that
  // are not there.
  std::uint32_t size = file_.size();
  // The sum is formed in 64 bits, so a large offset or count cannot wrap around and pass. An
  // unknown file size counts as past the end.
  auto pastEnd = [&](std::uint32_t offset, std::uint32_t values, std::uint8_t width) {
    return size == filedriver::kFailed || offset + std::uint64_t{values} / 2 * pairSizeOf(width) > size;
  };
  if (pastEnd(header_.mainOffset, header_.count, header_.mainWidth) ||
      (chained && pastEnd(header_.chainOffset, header_.chainCount, header_.chainWidth))) {
    NOLT_THROW(nolt::exception, "TthTable::TthTable values reach past the end of file '%ls'", path.c_str());
  }
  if (!chained) {
    main_ = std::make_unique<TTMainSlot>(header_.mainWidth, header_.mainOffset, header_.count);
    return;
  }
  // The chain block is sized from the header: it must fit the file before
  // anything is allocated for it.
  std::uint64_t block = (std::uint64_t{header_.longestChain} / 2 + 1) * pairSizeOf(header_.chainWidth);
  // The extra pair allows for a chain that begins at the second value of a pair: 4 values can then
  // touch 3 pairs, and 4 / 2 + 1 = 3.
  if (block > size) {
    NOLT_THROW(nolt::exception, "TthTable::TthTable cannot read header block from file '%ls'", path.c_str());
  }
  main_ = std::make_unique<TTMainFlagSlot>(header_.mainWidth, header_.mainOffset, header_.count);
  chain_ = std::make_unique<TTChainFlagSlot>(header_.chainWidth, header_.chainOffset, header_.chainCount,
                                             header_.longestChain);
}

TthTable::~TthTable() = default;

std::uint32_t TthTable::valueAt(std::uint32_t index) {
  if (index >= header_.count) return header_.defaultValue;
  main_->readFromIdx(file_, index);
  return main_->value();
}

std::vector<std::uint32_t> TthTable::valuesAt(std::uint32_t index) {
  std::vector<std::uint32_t> values;
  if (index >= header_.count) return values;
  main_->readFromIdx(file_, index);
  // Only an unflagged value is compared with the default, as a flagged one is a position in the
  // chain area.
  if (!main_->hasFlag()) {
    if (main_->value() != header_.defaultValue) values.push_back(main_->value());
    return values;
  }
  chain_->readBlockFromIdx(file_, main_->value());
  // The first value carries the flag itself, so it is taken before any test. With flags 1, 0, 0, 1
  // the loop collects three values and stops at the fourth, where another chain begins.
  do {
    values.push_back(chain_->value());
  } while (chain_->next() && !chain_->hasFlag());
  return values;
}
