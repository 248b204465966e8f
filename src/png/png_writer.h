// PNG files of 32-bit pixel words (0x00RRGGBB): 8-bit RGBA, the image data
// deflated in stored blocks. The key word 0x80000000 is written transparent
// (alpha 0); every other word is opaque with its low 24 bits.
#ifndef AMBREL_PNG_PNG_WRITER_H_
#define AMBREL_PNG_PNG_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace png {

constexpr uint32_t kKeyWord = 0x80000000;

// The file's bytes for `height` rows of `width` words, each row starting
// `stride` words after the previous one.
std::vector<uint8_t> encodePng(const uint32_t* words, int width, int height, int stride);

// Writes encodePng's bytes to `path`; false when the file cannot be written.
bool writePng(const std::string& path, const uint32_t* words, int width, int height, int stride);

// The CRC-32 (ISO 3309) and Adler-32 (RFC 1950) of `size` bytes.
uint32_t crc32(const uint8_t* data, size_t size);
uint32_t adler32(const uint8_t* data, size_t size);

}  // namespace png

#endif  // AMBREL_PNG_PNG_WRITER_H_
