// The value readers of TTH table files (storage/tth_table.h): each reads,
// decodes and rewrites values of one packed area.
//
// Values of b bits (b = 8k + r, r from 0 to 4, at most 32) are packed two by
// two into pairs of 2k bytes, plus one nibble byte when r is not 0: bytes 0..k-1
// hold the low 8k bits of the first value, bytes k..2k-1 those of the second,
// and the nibble byte holds the first value's top bits in its low half and the
// second's in its high half. Value i lies in pair i / 2.
//
// In a table with chains the top bit of every value is a flag; the flag
// readers leave it out of the value.
#ifndef AMBREL_STORAGE_TTH_TABLE_HELPERS_H_
#define AMBREL_STORAGE_TTH_TABLE_HELPERS_H_

#include <cstdint>
#include <vector>

namespace filedriver {
class FileDriver;
}

namespace tie_engine {

// Whether values of that width can be packed as above.
bool isPackableWidth(std::uint32_t width);
// Bytes of one pair of values of that width.
std::uint32_t pairSizeOf(std::uint32_t width);

class TTSlotBase {
 public:
  // A reader over the area at `areaOffset` whose buffer holds `pairs` pairs.
  TTSlotBase(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count, std::uint32_t pairs = 1);
  TTSlotBase(const TTSlotBase&) = delete;
  TTSlotBase& operator=(const TTSlotBase&) = delete;
  virtual ~TTSlotBase();

  // The current value (without the flag bit for the flag readers).
  virtual std::uint32_t value() const { return current_; }
  // Whether the current value's flag bit is set; false without flags.
  virtual bool hasFlag() const { return false; }
  // Rewrites the value of `index` in place, leaving the other value of its
  // pair as it is. The flag readers set the flag bit when `flag` is true and
  // clear it otherwise. Throws nolt::exception.
  virtual void write(filedriver::FileDriver& file, std::uint32_t index, std::uint32_t value, bool flag);

  // Loads the pair holding `index` and decodes its value. Throws nolt::exception.
  void readFromIdx(filedriver::FileDriver& file, std::uint32_t index);
  // Loads as many pairs as the buffer holds, from the pair holding `index`
  // (fewer at the file's end, at least one), and decodes the value of `index`.
  void readBlockFromIdx(filedriver::FileDriver& file, std::uint32_t index);
  // Steps to the next value in the buffer; false at the buffer's end.
  bool next();

 protected:
  virtual std::uint32_t withFlag(std::uint32_t value, bool) const { return value; }

 private:
  std::uint32_t seekPair(filedriver::FileDriver& file, std::uint32_t index, const char* seekText);
  void decode();
  void encode(std::uint32_t value);

  std::vector<std::uint8_t> buffer_;
  std::uint32_t pair_ = 0;  // current pair within the buffer
  std::uint32_t pairSize_;
  bool nibble_;
  bool second_ = false;
  std::uint32_t areaOffset_;
  std::uint32_t count_;
  std::uint32_t current_ = 0;
  std::uint32_t wholeBytes_;
  std::uint32_t loadedPairs_ = 0;
};

class TTMainSlot : public TTSlotBase {
 public:
  TTMainSlot(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count)
      : TTSlotBase(width, areaOffset, count) {}
};

class TTFlagSlotBase : public TTSlotBase {
 public:
  TTFlagSlotBase(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count, std::uint32_t pairs)
      : TTSlotBase(width, areaOffset, count, pairs), flagMask_(1u << (width - 1)) {}
  std::uint32_t value() const override { return TTSlotBase::value() & ~flagMask_; }
  bool hasFlag() const override { return (TTSlotBase::value() & flagMask_) != 0; }

 protected:
  std::uint32_t withFlag(std::uint32_t value, bool flag) const override {
    return flag ? value | flagMask_ : value & ~flagMask_;
  }

 private:
  std::uint32_t flagMask_;
};

class TTMainFlagSlot : public TTFlagSlotBase {
 public:
  TTMainFlagSlot(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count)
      : TTFlagSlotBase(width, areaOffset, count, 1) {}
};

// Reads whole chains: its buffer holds longest chain / 2 + 1 pairs.
class TTChainFlagSlot : public TTFlagSlotBase {
 public:
  TTChainFlagSlot(std::uint32_t width, std::uint32_t areaOffset, std::uint32_t count, std::uint32_t longestChain)
      : TTFlagSlotBase(width, areaOffset, count, longestChain / 2 + 1) {}
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_TTH_TABLE_HELPERS_H_
