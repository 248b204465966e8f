// The two checksums of the PNG format: CRC-32 over each chunk's type and
// data, Adler-32 over the uncompressed image data inside the zlib stream.
#ifndef AMBREL_PNG_PNG_CHECKSUMS_H_
#define AMBREL_PNG_PNG_CHECKSUMS_H_

#include <cstddef>
#include <cstdint>

namespace png {

// CRC-32 (polynomial 0xEDB88320, reflected) continued from `crc`, the CRC of
// the bytes before; 0 starts a new one.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

// Adler-32 continued from `adler`; 1 starts a new one.
std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count);

}  // namespace png

#endif  // AMBREL_PNG_PNG_CHECKSUMS_H_
