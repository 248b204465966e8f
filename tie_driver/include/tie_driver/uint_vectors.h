// Comparison of lists of unsigned 32-bit values, as the hashed TTH files
// compare the full key values of their worst-case items.
#ifndef AMBREL_TIE_DRIVER_UINT_VECTORS_H_
#define AMBREL_TIE_DRIVER_UINT_VECTORS_H_

#include <cstdint>
#include <vector>

// True when both lists have the same length and the same values in the same
// order.
inline bool sameUintVectors(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second) {
  return first == second;
}

#endif  // AMBREL_TIE_DRIVER_UINT_VECTORS_H_
