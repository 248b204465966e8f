// TTH table files (".tth", magic 0x4242ECD5): map a dense index to one value,
// or to a list of values stored as a chain, every value packed into a fixed
// number of bits (storage/tth_table_helpers.h). Little-endian; the 34-byte
// header is packed:
//
//   offset  size  field
//   0       4     magic 0x4242ECD5
//   4       4     (not read)
//   8       4     count: indexes 0 .. count - 1 have a main value
//   12      1     main value width in bits
//   13      4     file offset of the main area
//   17      4     default value: the value of every index at or above count;
//                 without chains, the stored value that means "no value"
//   21      4     chain count: values in the chain area; 0 = no chains
//   25      1     chain value width in bits
//   26      4     file offset of the chain area
//   30      4     longest chain: the most values one chain holds
//
// With chains, the top bit of every value is a flag. In the main area a set
// flag makes the value a chain position; in the chain area it marks the first
// value of a chain, which runs up to the next flagged value.
#ifndef AMBREL_STORAGE_TTH_TABLE_H_
#define AMBREL_STORAGE_TTH_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "storage/tth_table_helpers.h"

namespace tie_engine {

inline constexpr std::uint32_t kTthTableMagic = 0x4242ECD5;

struct TthTableHeader {
  static constexpr std::uint32_t kSize = 34;

  std::uint32_t magic = 0;
  std::uint32_t count = 0;
  std::uint8_t mainWidth = 0;
  std::uint32_t mainOffset = 0;
  std::uint32_t defaultValue = 0;
  std::uint32_t chainCount = 0;
  std::uint8_t chainWidth = 0;
  std::uint32_t chainOffset = 0;
  std::uint32_t longestChain = 0;
};

TthTableHeader decodeTthTableHeader(const std::uint8_t* bytes);

}  // namespace tie_engine

// Keeps its file open for its whole life and reads it on every lookup; one
// lookup at a time.
class TthTable {
 public:
  // Throws nolt::exception when the file cannot be opened, its header cannot
  // be read, or it is not a TTH table of widths this reader packs.
  explicit TthTable(const std::u16string& path);
  ~TthTable();
  TthTable(const TthTable&) = delete;
  TthTable& operator=(const TthTable&) = delete;

  // The value of an index (a chained index: its chain position); the default
  // value at or above count.
  std::uint32_t valueAt(std::uint32_t index);
  // Every value of an index: empty at or above count and, without chains,
  // where the stored value is the default.
  std::vector<std::uint32_t> valuesAt(std::uint32_t index);

  const tie_engine::TthTableHeader& header() const { return header_; }

 private:
  tie_engine::TthTableHeader header_;
  filedriver::FileRandom file_;
  std::unique_ptr<tie_engine::TTSlotBase> main_;
  std::unique_ptr<tie_engine::TTSlotBase> chain_;
};

#endif  // AMBREL_STORAGE_TTH_TABLE_H_
