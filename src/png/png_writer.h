// Writes 32-bit pixel buffers as PNG files: 8-bit RGBA, no filtering, the
// image data deflated in stored (uncompressed) blocks. The transparent key
// 0x80000000 becomes a pixel of alpha 0; every other word an opaque pixel of
// its low 24 bits (flags are dropped).
#ifndef AMBREL_PNG_PNG_WRITER_H_
#define AMBREL_PNG_PNG_WRITER_H_

#include <cstdint>
#include <string>

namespace png {

// The PNG file of `width` x `height` words, row by row from the top; empty
// when either dimension is not positive.
std::string encodePng(std::int32_t width, std::int32_t height, const std::uint32_t* words);

// Writes encodePng's file to `path`; false (and no file promised) when the
// image is empty or the file cannot be written.
bool writePngFile(const std::string& path, std::int32_t width, std::int32_t height, const std::uint32_t* words);

}  // namespace png

#endif  // AMBREL_PNG_PNG_WRITER_H_
