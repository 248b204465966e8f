// Layout of a codebook file (".tcb"), little-endian:
//
//   offset  size  field
//   0       4     magic 0x424200CB
//   4       1     code length L (the longest code), at most 32
//   5       4     total number of symbols (not aligned)
//   9       64    32 counts of 16 bits; count k, at 9 + 2k, is the number of
//                 codes of length k (count 0 unused; there is none for 32)
//   73            the symbols, grouped by code length, longest first; each is
//                 UTF-16LE units ending in a 0 unit. The empty symbol ends
//                 every encoded string.
#ifndef AMBREL_STORAGE_CODEBOOK_FORMAT_H_
#define AMBREL_STORAGE_CODEBOOK_FORMAT_H_

#include <cstdint>

namespace tie_engine::codebook_format {

inline constexpr std::uint32_t kMagic = 0x424200CB;
inline constexpr std::uint32_t kMaxCodeLength = 32;
inline constexpr int kCountSlots = 32;

inline constexpr int kMagicOffset = 0;
inline constexpr int kCodeLengthOffset = 4;
inline constexpr int kTotalOffset = 5;
inline constexpr int kCountsOffset = 9;
inline constexpr int kHeaderSize = 73;

}  // namespace tie_engine::codebook_format

#endif  // AMBREL_STORAGE_CODEBOOK_FORMAT_H_
