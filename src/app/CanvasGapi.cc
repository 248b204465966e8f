#include "app/CanvasGapi.h"

#include <algorithm>
#include <cstddef>

#include "platform_gui/surface.h"

namespace canvas {
namespace {

// Each word's top five bits of red and of blue and six of green (bits 19-23,
// 10-15, 3-7) into RGB565, the flag bits above dropped; written as masks of
// shifted words, which vectorise.
inline std::uint16_t toRgb565(std::uint32_t colour) {
  return static_cast<std::uint16_t>((colour >> 8 & 0xF800) | (colour >> 5 & 0x07E0) | (colour >> 3 & 0x001F));
}

// The top five bits of each channel (bits 19-23, 11-15, 3-7) into RGB555.
inline std::uint16_t toRgb555(std::uint32_t colour) {
  return static_cast<std::uint16_t>((colour >> 9 & 0x7C00) | (colour >> 6 & 0x03E0) | (colour >> 3 & 0x001F));
}

// A row of a frame into adjacent words. Cloned for AVX2: the conversion
// touches every pixel of every frame.
__attribute__((target_clones("avx2", "default"))) void packRow565(const std::uint32_t* in, int count,
                                                                  std::uint16_t* out) {
  for (int j = 0; j < count; ++j) out[j] = toRgb565(in[j]);
}

__attribute__((target_clones("avx2", "default"))) void packRow555(const std::uint32_t* in, int count,
                                                                  std::uint16_t* out) {
  for (int j = 0; j < count; ++j) out[j] = toRgb555(in[j]);
}

// The first `columns` pixels of each of the first `rows` rows of a frame
// `width` pixels wide.
template <std::uint16_t (*convert)(std::uint32_t), void (*packRow)(const std::uint32_t*, int, std::uint16_t*)>
void convertRows(const std::uint32_t* pixels, int width, int columns, int rows, std::uint16_t* words, int xPitch,
                 int yPitch) {
  for (int i = 0; i < rows; ++i) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(i) * width;
    std::uint16_t* out = words + static_cast<std::ptrdiff_t>(i) * yPitch;
    if (xPitch == 1) {
      packRow(in, columns, out);
    } else {
      for (int j = 0; j < columns; ++j) out[static_cast<std::ptrdiff_t>(j) * xPitch] = convert(in[j]);
    }
  }
}

}  // namespace

CanvasGapi::CanvasGapi() = default;

CanvasGapi::~CanvasGapi() = default;

void CanvasGapi::begin(std::int32_t width, std::int32_t height) {
  // Evened before the comparison, so an odd width keeps its frame too.
  if (width % 2 != 0) width += width > 0 ? 1 : -1;
  if (width == this->width && height == this->height && pixels != nullptr) return;
  ownedPixels_.reset();
  pixels = nullptr;
  this->width = width;
  this->height = height;
  if (width <= 0 || height <= 0) return;
  ownedPixels_.reset(new std::uint32_t[static_cast<std::size_t>(width) * height]);
  pixels = ownedPixels_.get();
}

void CanvasGapi::convertInto(platform::Surface& target) const {
  if (pixels == nullptr) return;
  const platform::SurfaceBuffer buffer = target.lockBuffer();
  const int columns = std::min(width, buffer.width);
  const int rows = std::min(height, buffer.height);
  if (buffer.format == platform::kPixelFormat565) {
    convertRows<toRgb565, packRow565>(pixels, width, columns, rows, buffer.pixels, buffer.xPitch / 2,
                                      buffer.yPitch / 2);
  } else if (buffer.format == platform::kPixelFormat555) {
    convertRows<toRgb555, packRow555>(pixels, width, columns, rows, buffer.pixels, buffer.xPitch / 2,
                                      buffer.yPitch / 2);
  }
  target.unlockBuffer();
}

}  // namespace canvas
