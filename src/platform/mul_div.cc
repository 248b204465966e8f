/*
 * Works on unsigned magnitudes with the sign kept apart, so one rounding formula serves both
 * signs: -7 * 1 / 2 gives (14 + 2) / 4 = 4, returned as -4.
 */
#include "platform/mul_div.h"

namespace platform {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  std::int64_t product = std::int64_t{a} * b;
  bool negative = (product < 0) != (c < 0);
  std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  std::uint64_t divisor = c < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{c}) : static_cast<std::uint64_t>(c);
  // Rounded half away from zero: (2m + d) / 2d, which fits: m <= 2^62.
  std::uint64_t quotient = (2 * magnitude + divisor) / (2 * divisor);
  if (negative) {
    // A magnitude of 2^31 still fits here, as INT32_MIN, but not on the positive side.
    if (quotient > 0x80000000u) return -1;
    return static_cast<std::int32_t>(0 - static_cast<std::int64_t>(quotient));
  }
  if (quotient > 0x7FFFFFFFu) return -1;
  return static_cast<std::int32_t>(quotient);
}

}  // namespace platform
