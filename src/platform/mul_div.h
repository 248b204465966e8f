// The Win32-style multiply-then-divide.
#ifndef AMBREL_PLATFORM_MUL_DIV_H_
#define AMBREL_PLATFORM_MUL_DIV_H_

#include <cstdint>

namespace platform {

// a * b / c with the product in 64 bits and the quotient rounded to nearest
// (halves away from zero); -1 when c is 0 or the result does not fit in 32
// bits.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace platform

#endif  // AMBREL_PLATFORM_MUL_DIV_H_
