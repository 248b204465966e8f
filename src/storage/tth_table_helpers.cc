/*
 * Reads and rewrites packed values of one file area through a buffer of whole pairs. Seeking
 * selects the pair and the half, reading fills the buffer, and decoding turns the selected half
 * into the current value. Stepping with `next` works on the buffer alone, so a read must come
 * before it. Errors in seeking, reading or writing are thrown as nolt::exception.
 */
#include "storage/tth_table_helpers.h"

#include "foundation/exception.h"
#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"

namespace tie_engine {

bool isPackableWidth(std::uint32_t width) { return width >= 1 && width <= 32 && width % 8 <= 4; }

// Width 12 gives 2 * 1 + 1 = 3 bytes, width 16 gives 4, and width 3 gives just the nibble byte.
std::uint32_t pairSizeOf(std::uint32_t width) { return 2 * (width / 8) + (width % 8 != 0 ? 1 : 0); }

TTSlotBase::TTSlotBase(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count, std::uint32_t pairs)
    : pairSize_(pairSizeOf(width)),
      nibble_(width % 8 != 0),
      areaOffset_(areaOffset),
      count_(count),
      wholeBytes_(width / 8) {
  buffer_.assign(std::size_t{pairs} * pairSize_, 0);
}

TTSlotBase::~TTSlotBase() = default;

std::uint32_t TTSlotBase::seekPair(filedriver::FileDriver& file, std::uint32_t index, const char* seekText) {
  second_ = (index & 1) != 0;
  pair_ = 0;
  // The sum is taken in 64 bits so that it cannot wrap before the range check; `seek` gets a
  // signed 32-bit offset. With width 12, index 5 lies in pair 2, 6 bytes into the area.
  std::uint64_t at = areaOffset_ + std::uint64_t{index / 2} * pairSize_;
  if (at > 0x7FFFFFFF || file.seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(nolt::exception, "%s", seekText);
  }
  return static_cast<std::uint32_t>(at);
}

void TTSlotBase::readFromIdx(filedriver::FileDriver& file, std::uint32_t index) {
  seekPair(file, index, "TTSlotBase::readFromIdx cannot seek main file");
  if (file.read(buffer_.data(), pairSize_) != pairSize_) {
    NOLT_THROW(nolt::exception, "TTSlotBase::readFromIdx cannot read from file");
  }
  loadedPairs_ = 1;
  decode();
}

void TTSlotBase::readBlockFromIdx(filedriver::FileDriver& file, std::uint32_t index) {
  seekPair(file, index, "TTSlotBase::readFromIdx cannot seek main file");
  std::uint32_t read = file.read(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
  if (read < pairSize_) NOLT_THROW(nolt::exception, "TTSlotBase::readFromIdx cannot read from file");
  // Rounds down, so a pair cut off by the file's end is never stepped into.
  loadedPairs_ = read / pairSize_;
  decode();
}

bool TTSlotBase::next() {
  if (!second_) {
    second_ = true;
  } else {
    // A chain must not run past the block that was loaded.
    if (pair_ + 1 >= loadedPairs_) return false;
    ++pair_;
    second_ = false;
  }
  decode();
  return true;
}

void TTSlotBase::decode() {
  const std::uint8_t* pair = buffer_.data() + std::size_t{pair_} * pairSize_;
  std::uint32_t value = 0;
  if (nibble_) {
    std::uint8_t both = pair[2 * wholeBytes_];
    value = second_ ? both >> 4 : both & 0x0F;
  }
  const std::uint8_t* half = pair + (second_ ? wholeBytes_ : 0);
  // The nibble goes in first and the bytes follow from the highest down. With width 12, the pair
  // 34 78 21 (hex) decodes to 0x134 and 0x278.
  for (std::uint32_t i = wholeBytes_; i-- > 0;) value = (value << 8) | half[i];
  current_ = value;
}

void TTSlotBase::encode(std::uint32_t value) {
  std::uint8_t* pair = buffer_.data() + std::size_t{pair_} * pairSize_;
  std::uint8_t* half = pair + (second_ ? wholeBytes_ : 0);
  for (std::uint32_t i = 0; i < wholeBytes_; ++i) half[i] = static_cast<std::uint8_t>(value >> (8 * i));
  if (nibble_) {
    std::uint8_t top = static_cast<std::uint8_t>((std::uint64_t{value} >> (8 * wholeBytes_)) & 0x0F);
    std::uint8_t& both = pair[2 * wholeBytes_];
    // Only this value's half of the shared byte changes; the other half belongs to its neighbour.
    both = second_ ? static_cast<std::uint8_t>((both & 0x0F) | (top << 4))
                   : static_cast<std::uint8_t>((both & 0xF0) | top);
  }
  current_ = value;
}

void TTSlotBase::write(filedriver::FileDriver& file, std::uint32_t index, std::uint32_t value, bool flag) {
  // The pair is loaded first because it is written back whole, neighbour included. Reading moves
  // the file position, hence the second seek below.
  readFromIdx(file, index);
  encode(withFlag(value, flag));
  seekPair(file, index, "TTSlotBase::write cannot seek main file");
  if (file.write(buffer_.data(), pairSize_) != pairSize_) {
    NOLT_THROW(nolt::exception, "TTSlotBase::write cannot cannot read from file");
  }
}

}  // namespace tie_engine
