/*
 * Keeps a row-by-row image of 32-bit pixels, in which one key value marks the pixels left
 * unpainted, and offers tinting, simple shapes, resizing and PNG loading on it. The buffer belongs
 * to words_, while pixels is a plain pointer into it that has to be set again whenever the buffer
 * changes. Constructors and the PNG loader go through resize, which leaves the image cleared to
 * the key, and then write their pixels over it.
 */
#include "render/pixmap.h"

#include <algorithm>
#include <vector>

#include "png/png_decoder.h"
#include "render/pixmap_loader.h"

namespace ptolemaios {
namespace {

constexpr std::uint32_t T = PixmapData::kKey;
// A small orange ball.
constexpr std::uint32_t kBuiltIn[2 + 64] = {
    8,        8,
    T,        T,        0xCE5810, 0xCE5810, 0xCE5810, 0xCE5810, T,        T,
    T,        0xCE5810, 0xF07226, 0xF07226, 0xE86312, 0xD65B10, 0xCE5810, T,
    0xCE5810, 0xF07226, 0xF6AF84, 0xF49C66, 0xF07226, 0xE86312, 0xD65B10, 0xCE5810,
    0xCE5810, 0xF07226, 0xF49C66, 0xF07226, 0xF07226, 0xE86312, 0xD65B10, 0xCE5810,
    0xCE5810, 0xE86312, 0xF07226, 0xF07226, 0xE86312, 0xE86312, 0xD65B10, 0xCE5810,
    0xCE5810, 0xD65B10, 0xE86312, 0xE86312, 0xE86312, 0xD65B10, 0xD65B10, 0xCE5810,
    T,        0xCE5810, 0xD65B10, 0xD65B10, 0xD65B10, 0xD65B10, 0xCE5810, T,
    T,        T,        0xCE5810, 0xCE5810, 0xCE5810, 0xCE5810, T,        T,
};

// Widened before multiplying, since 50000 x 50000 exceeds 32 bits. With a row number as height it
// gives the index of that row's first pixel.
std::int64_t area(std::int32_t width, std::int32_t height) { return std::int64_t{width} * height; }

// One channel of a tinted pixel of luminance l (0..65280) against the
// luminance split m = level x 256.
std::uint32_t tintChannel(std::uint32_t tint, std::uint32_t l, std::uint32_t level) {
  // Below m the channel runs from black to the tint, above it from the tint towards white. Tint
  // 100 at level 128 gives 50 for l = 16384 and 178 for l = 49152. Level 0 never reaches the
  // division by m, because l < 0 cannot hold.
  std::uint32_t m = level * 256;
  if (l < m) return tint * l / m;
  return 255 - ((65536 - l) * (255 - tint)) / ((256 - level) * 256);
}

}  // namespace

Pixmap::Pixmap(const std::uint32_t* table) {
  // The table starts with width and height, and must hold width x height pixels after them.
  resize(static_cast<std::int32_t>(table[0]), static_cast<std::int32_t>(table[1]));
  if (!isEmpty()) std::copy_n(table + 2, area(width, height), pixels);
}

Pixmap::Pixmap(const PixmapData& source, nolt::Colour tint, std::int32_t level) {
  resize(source.width, source.height);
  if (isEmpty() || source.isEmpty()) return;
  const std::int64_t count = area(width, height);
  // The key as tint means no tinting: the pixels are copied unchanged.
  if (tint.value() == kKey) {
    std::copy_n(source.pixels, count, pixels);
    return;
  }
  // At most 255, so that 256 - level in tintChannel stays above 0.
  const std::uint32_t b = static_cast<std::uint32_t>(std::clamp(level, 0, 255));
  const std::uint32_t flags = tint.hasFadeFlag() ? nolt::Colour::kFadeAllowedFlag : 0;
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint32_t word = source.pixels[i];
    // The target pixel already holds the key from resize.
    if (word == kKey) continue;
    nolt::Colour c = nolt::Colour::fromRaw(word);
    // The weights add up to 256, so white gives 255 x 256 = 65280.
    std::uint32_t l = 77u * c.red() + 151u * c.green() + 28u * c.blue();
    pixels[i] = flags | tintChannel(tint.red(), l, b) << 16 | tintChannel(tint.green(), l, b) << 8 |
                tintChannel(tint.blue(), l, b);
  }
}

void Pixmap::resize(std::int32_t newWidth, std::int32_t newHeight) {
  // Compared with the old width and height, so this comes before they are overwritten. An equal
  // pixel count, such as 8 x 4 to 4 x 8, reuses the buffer.
  const std::int64_t count = area(newWidth, newHeight);
  if (count <= 0) {
    words_.reset();
  } else if (pixels == nullptr || count != area(width, height)) {
    words_ = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(count));
  }
  pixels = words_.get();
  width = newWidth;
  height = newHeight;
  clear();
}

void Pixmap::drawBorder(nolt::Colour colour) {
  if (isEmpty()) return;
  std::fill_n(pixels, width, colour.value());
  std::fill_n(pixels + area(width, height - 1), width, colour.value());
  // The corners are already painted, so the sides skip the first and last rows.
  for (std::int32_t y = 1; y < height - 1; ++y) {
    pixels[area(width, y)] = colour.value();
    pixels[area(width, y) + width - 1] = colour.value();
  }
}

bool Pixmap::insideEllipse(std::int32_t x, std::int32_t y) const {
  const double h = height, w = width;
  // Twice the distance of the pixel's centre from the image's centre, which avoids halves. In an 8
  // x 8 image, (1, 0) gives 49/64 + 25/64 and is outside, while (2, 0) gives 49/64 + 9/64 and is
  // inside.
  const double a = 2.0 * y + 1 - h, b = 2.0 * x + 1 - w;
  return a * a / (h * h) + b * b / (w * w) < 1;
}

void Pixmap::drawEllipse(nolt::Colour colour) {
  if (isEmpty()) return;
  auto paint = [&](std::int32_t x, std::int32_t y) {
    pixels[area(width, y) + x] = colour.value();
    // The same pixel turned half round the centre, so a left edge also yields a right one and a
    // top edge a bottom one.
    pixels[area(width, height - 1 - y) + width - 1 - x] = colour.value();
  };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (insideEllipse(x, y)) {
        paint(x, y);
        break;
      }
    }
  }
  // The row pass paints one pixel per row and its mirror, leaving gaps where the outline is flat:
  // in row 0 of an 8 x 8 image it finds only x = 2, and this pass adds 3 to 5.
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      if (insideEllipse(x, y)) {
        paint(x, y);
        break;
      }
    }
  }
}

void Pixmap::fill(nolt::Colour colour) {
  if (isEmpty()) return;
  std::fill_n(pixels, area(width, height), colour.value());
}

void Pixmap::fillEllipse(nolt::Colour colour) {
  if (isEmpty()) return;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (insideEllipse(x, y)) pixels[area(width, y) + x] = colour.value();
    }
  }
}

void Pixmap::resizeKeeping(std::int32_t newWidth, std::int32_t newHeight, nolt::Colour colour) {
  const std::int64_t count = area(newWidth, newHeight);
  // Unlike resize, an empty size leaves the image as it was.
  if (count <= 0) return;
  auto words = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(count));
  std::fill_n(words.get(), count, colour.value());
  if (!isEmpty()) {
    const std::int32_t keptRows = std::min(height, newHeight);
    const std::int32_t keptColumns = std::min(width, newWidth);
    for (std::int32_t y = 0; y < keptRows; ++y) {
      // Rows are copied singly because their offsets change: from width 4 to 6, row 2 moves from
      // index 8 to 12.
      std::copy_n(pixels + area(width, y), keptColumns, words.get() + area(newWidth, y));
    }
  }
  words_ = std::move(words);
  pixels = words_.get();
  width = newWidth;
  height = newHeight;
}

void Pixmap::clear() { fill(nolt::Colour::fromRaw(kKey)); }

void Pixmap::release() { resize(0, 0); }

int Pixmap::loadPng(const std::uint8_t* bytes, std::size_t count) {
  std::vector<std::uint8_t> rgba;
  png::PngInfo info;
  if (int error = PixmapLoader::decodePng(rgba, bytes, count, info)) {
    // A failed load leaves the image empty, not with its former content.
    release();
    return error;
  }
  resize(static_cast<std::int32_t>(info.width), static_cast<std::int32_t>(info.height));
  if (!isEmpty()) PixmapLoader::convertRgba(rgba.data(), area(width, height), pixels);
  return 0;
}

const Pixmap& Pixmap::builtIn() {
  // Built on the first call and shared by later ones.
  static const Pixmap image(kBuiltIn);
  return image;
}

}  // namespace ptolemaios
