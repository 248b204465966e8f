#include "app/CanvasGapi.h"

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

template <std::uint16_t (*convert)(std::uint32_t), void (*packRow)(const std::uint32_t*, int, std::uint16_t*)>
void convertRows(const std::uint32_t* pixels, int width, int height, std::uint16_t* words, int xPitch, int yPitch) {
  for (int i = 0; i < height; ++i) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(i) * width;
    std::uint16_t* out = words + static_cast<std::ptrdiff_t>(i) * yPitch;
    if (xPitch == 1) {
      packRow(in, width, out);
    } else {
      for (int j = 0; j < width; ++j) out[static_cast<std::ptrdiff_t>(j) * xPitch] = convert(in[j]);
    }
  }
}

}  // namespace

CanvasGapi::CanvasGapi() = default;

CanvasGapi::~CanvasGapi() = default;

void CanvasGapi::begin(std::int32_t width, std::int32_t height) {
  // Evened before the comparison, so an odd width keeps its frame too.
  if (width % 2 != 0) width += width > 0 ? 1 : -1;
  if (width == this->width && height == this->height && pixels != nullptr) {
    buffer_ = surface_->lockBuffer();
    return;
  }
  ownedPixels_.reset();
  pixels = nullptr;
  this->width = width;
  this->height = height;
  surface_ = std::make_unique<platform::Surface>(width, height);
  buffer_ = surface_->lockBuffer();
  xPitch_ = buffer_.xPitch / 2;
  yPitch_ = buffer_.yPitch / 2;
  if (width <= 0 || height <= 0) return;
  ownedPixels_.reset(new std::uint32_t[static_cast<std::size_t>(width) * height]);
  pixels = ownedPixels_.get();
}

void CanvasGapi::end() {
  if (pixels != nullptr) {
    if (buffer_.format == platform::kPixelFormat565) {
      convertRows<toRgb565, packRow565>(pixels, width, height, buffer_.pixels, xPitch_, yPitch_);
    } else if (buffer_.format == platform::kPixelFormat555) {
      convertRows<toRgb555, packRow555>(pixels, width, height, buffer_.pixels, xPitch_, yPitch_);
    }
  }
  surface_->unlockBuffer();
}

}  // namespace canvas
