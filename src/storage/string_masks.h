// The masks that scramble plain strings stored in relation records and their
// variable areas: every narrow character is combined by exclusive-or with the
// 8-bit mask, every wide unit with the 16-bit mask; applying a mask again
// restores the text. They are part of the relation file format. Coded strings
// are not scrambled.
#ifndef AMBREL_STORAGE_STRING_MASKS_H_
#define AMBREL_STORAGE_STRING_MASKS_H_

#include <cstdint>

namespace tie_engine {

inline constexpr std::uint8_t kNarrowStringMask = 0xA5;
inline constexpr std::uint16_t kWideStringMask = 0xA5A5;

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_STRING_MASKS_H_
