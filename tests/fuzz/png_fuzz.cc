// A PNG file through the decoder, as 8-bit RGBA.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> rgba;
  png::PngInfo info;
  png::pngDecode(rgba, data, size, info);
  return 0;
}
