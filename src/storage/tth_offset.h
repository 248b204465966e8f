// TTH offset files (".ofs", magic 0x4242ECD4): number the members of
// consecutive groups densely, converting a pair (group, number within the
// group) into one compact position and back. Little-endian:
//
//   offset   size  field
//   0        4     magic 0x4242ECD4
//   4        4     returned to the caller of init
//   8        4     base: the first group number
//   12       4     N: number of groups
//   16       4     (not read)
//   20 + 8j  4     entry j: the smallest number within group base + j
//   24 + 8j  4     entry j: the compact position after the group's last member
//
// Group base + j holds the compact positions from the previous entry's second
// field (0 for the first) up to its own second field.
#ifndef AMBREL_STORAGE_TTH_OFFSET_H_
#define AMBREL_STORAGE_TTH_OFFSET_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr std::uint32_t kTthOffsetMagic = 0x4242ECD4;

// Reads its file once, in init, and answers from memory.
class TthOffset {
 public:
  TthOffset() { clear(); }

  // An empty table with base 0.
  void clear();
  // Reads the offset file; answers the header field at offset 4. Throws
  // nolt::exception.
  std::uint32_t init(const std::u16string& path);

  // The compact position of a pair; the number is not checked against the
  // group's range. Throws nolt::exception for a group outside the table.
  std::uint32_t pair2Compact(std::uint32_t group, std::uint32_t number) const;
  // The (group, number) pair of a compact position. Throws nolt::exception at
  // or past the last position.
  std::pair<std::uint32_t, std::uint32_t> compact2Pair(std::uint32_t position) const;

 private:
  std::uint32_t base_ = 0;
  // Entry 0 is (0, 0); entries 1 to N are the file's.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> table_;
};

#endif  // AMBREL_STORAGE_TTH_OFFSET_H_
