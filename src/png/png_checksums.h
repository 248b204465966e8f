// What the PNG decoder, its inflater and the writer share of the format: the
// file's signature, its big-endian words, and the two checksums (CRC-32
// over each chunk's type and data, Adler-32 over the uncompressed image data
// inside the zlib stream).
#ifndef AMBREL_PNG_PNG_CHECKSUMS_H_
#define AMBREL_PNG_PNG_CHECKSUMS_H_

#include <cstddef>
#include <cstdint>

namespace png {

// The eight bytes every PNG file starts with.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The big-endian word at `p`.
inline std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// CRC-32 (polynomial 0xEDB88320, reflected) continued from `crc`, the CRC of
// the bytes before; 0 starts a new one.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

// Adler-32 continued from `adler`; 1 starts a new one.
std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count);

}  // namespace png

#endif  // AMBREL_PNG_PNG_CHECKSUMS_H_
