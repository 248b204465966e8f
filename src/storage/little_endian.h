// Little-endian loads and stores of the storage engine's packed fields.
#ifndef AMBREL_STORAGE_LITTLE_ENDIAN_H_
#define AMBREL_STORAGE_LITTLE_ENDIAN_H_

#include <cstdint>

namespace tie_engine::le {

// Converts between integers and bytes stored lowest first, one byte at a time, so neither the
// host's byte order nor the pointer's alignment matters: bytes 34 12 (hex) load as 0x1234.
inline std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t load32(const std::uint8_t* p) {
  // The top byte is widened first; shifted as an int it could reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t load64(const std::uint8_t* p) {
  // Widened before the shift, as shifting 32 bits by 32 is undefined.
  return load32(p) | (static_cast<std::uint64_t>(load32(p + 4)) << 32);
}

inline void store16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
  store16(p, static_cast<std::uint16_t>(v));
  store16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

inline void store64(std::uint8_t* p, std::uint64_t v) {
  store32(p, static_cast<std::uint32_t>(v));
  store32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace tie_engine::le

#endif  // AMBREL_STORAGE_LITTLE_ENDIAN_H_
