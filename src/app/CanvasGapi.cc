#include "app/CanvasGapi.h"

namespace canvas {
namespace {

inline std::uint16_t toRgb565(std::uint32_t colour) {
  return static_cast<std::uint16_t>((colour >> 19 & 0x1F) << 11 | (colour >> 10 & 0x3F) << 5 | (colour >> 3 & 0x1F));
}

inline std::uint16_t toRgb555(std::uint32_t colour) {
  return static_cast<std::uint16_t>((colour >> 19 & 0x1F) << 10 | (colour >> 11 & 0x1F) << 5 | (colour >> 3 & 0x1F));
}

template <std::uint16_t (*convert)(std::uint32_t)>
void convertRows(const std::uint32_t* pixels, int width, int height, std::uint16_t* words, int xPitch, int yPitch) {
  for (int i = 0; i < height; ++i) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(i) * width;
    std::uint16_t* out = words + static_cast<std::ptrdiff_t>(i) * yPitch;
    if (xPitch == 1) {
      for (int j = 0; j < width; ++j) out[j] = convert(in[j]);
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
      convertRows<toRgb565>(pixels, width, height, buffer_.pixels, xPitch_, yPitch_);
    } else if (buffer_.format == platform::kPixelFormat555) {
      convertRows<toRgb555>(pixels, width, height, buffer_.pixels, xPitch_, yPitch_);
    }
  }
  surface_->unlockBuffer();
}

}  // namespace canvas
