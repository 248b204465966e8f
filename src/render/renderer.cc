#include "render/renderer.h"

#include <algorithm>
#include <cstring>

#include "render/pixmap_data.h"

namespace ptolemaios {
namespace {

// Colour c (0 fill, 1 frame, 2 style) of layer k; a list cut short reads as
// the transparent key.
nolt::Colour layerColour(std::span<const nolt::Colour> list, std::int32_t k, std::int32_t c) {
  std::size_t i = static_cast<std::size_t>(k) * 3 + c;
  return i < list.size() ? list[i] : nolt::Colour::transparent();
}

// The weight of the pixel below for layer byte i with or without flags.
void setAlphas(std::int32_t* alphas, std::int32_t i, std::int32_t weight) {
  for (std::int32_t flags : {0x00, 0x40, 0x80, 0xC0}) alphas[i | flags] = weight;
}

std::int32_t highestBit(std::uint32_t v) { return 31 - __builtin_clz(v); }

// Layers cover a small part of the region they are composed over: whole
// words of zero bytes are stepped over at once.
constexpr std::int32_t kWord = sizeof(std::uint64_t);

bool zeroWord(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word == 0;
}

}  // namespace

Renderer::Renderer(std::int32_t mode) : mode(mode) {}

Renderer::~Renderer() = default;

void Renderer::setSize(std::int32_t width, std::int32_t height) {
  dirty_.makeEmpty();
  if (width == width_ && height == height_) return;
  layerBuffer_.reset();
  width_ = width;
  height_ = height;
  if (width > 0 && height > 0) {
    layerBuffer_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * height);
  }
}

std::uint8_t* Renderer::bytePointer(std::int32_t x, std::int32_t y) {
  if (!layerBuffer_ || y < 0 || y >= height_) return nullptr;
  x = std::clamp(x, 0, width_);
  return layerBuffer_.get() + static_cast<std::size_t>(y) * width_ + x;
}

void Renderer::addDirtyBox(TmPoint<int> a, TmPoint<int> b) {
  if (a == kMissingPoint || b == kMissingPoint) return;
  dirty_.uniteBox({a.x, a.y, b.x, b.y});
}

const geometry::Rect& Renderer::inflateDirty(std::int32_t margin) {
  dirty_.inflate(margin);
  return dirty_;
}

bool Renderer::clippedDirty(geometry::Box& region) const {
  geometry::Box d = dirty_.empty ? geometry::emptyBox : dirty_.box();
  std::int64_t x0 = std::max<std::int64_t>(std::int64_t{d.minX} - 1, 0);
  std::int64_t y0 = std::max<std::int64_t>(std::int64_t{d.minY} - 1, 0);
  std::int64_t x1 = std::min<std::int64_t>(std::int64_t{d.maxX} + 1, width_);
  std::int64_t y1 = std::min<std::int64_t>(std::int64_t{d.maxY} + 1, height_);
  if (x0 >= x1 || y0 >= y1) return false;
  region = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1),
            static_cast<std::int32_t>(y1)};
  return true;
}

void Renderer::markSpans() {
  geometry::Box r;
  if (!layerBuffer_ || !clippedDirty(r)) return;
  // One walk along `count` bytes of a row: entering a covered run marks
  // its first byte, leaving it marks its last.
  auto walk = [](std::uint8_t* p, std::int32_t count) {
    bool inside = *p != 0;
    for (std::int32_t i = 0; i < count; ++i, ++p) {
      if (!inside && i + kWord <= count && zeroWord(p)) {
        i += kWord - 1;
        p += kWord - 1;
        continue;
      }
      if (*p != 0) {
        if (!inside) *p |= kOutlineBit;
        inside = true;
      } else {
        if (inside) p[-1] |= kOutlineBit;
        inside = false;
      }
    }
  };
  // The column walks, done a row pair at a time so that memory is read in
  // order: entering a run downwards marks its first byte, leaving it marks
  // its last. Marking keeps bytes non-zero, so the order of marks is free.
  for (std::int32_t y = r.minY + 1; y < r.maxY; ++y) {
    std::uint8_t* above = bytePointer(0, y - 1);
    std::uint8_t* here = bytePointer(0, y);
    for (std::int32_t x = r.minX; x < r.maxX; ++x) {
      if (x + kWord <= r.maxX && zeroWord(here + x) && zeroWord(above + x)) {
        x += kWord - 1;
        continue;
      }
      if ((here[x] != 0) == (above[x] != 0)) continue;
      if (here[x] != 0) {
        here[x] |= kOutlineBit;
      } else {
        above[x] |= kOutlineBit;
      }
    }
  }
  for (std::int32_t y = r.minY; y < r.maxY; ++y) walk(bytePointer(r.minX, y), r.maxX - r.minX);
}

void Renderer::compose(PixmapData& target, std::span<const nolt::Colour> layerColours, std::uint32_t opacity) {
  geometry::Box r;
  if (!layerBuffer_ || !clippedDirty(r)) return;
  bool opaque = opacity >= 255;
  std::int32_t layers = static_cast<std::int32_t>((layerColours.size() + 2) / 3);
  if (mode == kIndexMode) {
    layers = std::min(layers, kMaxIndexLayers);
    if (opaque) {
      buildIndexTable(layerColours, layers);
    } else {
      buildIndexTableAlpha(layerColours, layers, opacity);
    }
  } else if (mode == kMaskMode) {
    layers = std::min(layers, kMaxMaskLayers);
    if (opaque) {
      buildMaskTable(layerColours, layers);
    } else {
      buildMaskTableAlpha(layerColours, layers, opacity);
    }
  }
  // Pixels exist where the target has them; the whole region is cleared.
  std::int32_t pixelEnd = target.isEmpty() ? r.minX : std::min(r.maxX, target.width);
  std::int32_t pixelRows = target.isEmpty() ? 0 : target.height;
  for (std::int32_t y = r.minY; y < r.maxY; ++y) {
    std::uint8_t* bytes = bytePointer(0, y);
    if (y < pixelRows) {
      std::uint32_t* pixels = target.pixels + static_cast<std::size_t>(y) * target.width;
      for (std::int32_t x = r.minX; x < pixelEnd; ++x) {
        if (x + kWord <= pixelEnd && zeroWord(bytes + x)) {
          x += kWord - 1;
          continue;
        }
        std::uint8_t b = bytes[x];
        if (b == 0) continue;
        if (opaque) {
          pixels[x] = colours_[b].value();
        } else {
          nolt::Colour below = nolt::Colour::fromRaw(pixels[x]);
          pixels[x] = below.addScaled(colours_[b], static_cast<std::uint32_t>(alphas_[b])).value();
        }
      }
    }
    std::memset(bytes + r.minX, 0, static_cast<std::size_t>(r.maxX - r.minX));
  }
  dirty_.makeEmpty();
}

void Renderer::buildIndexTable(std::span<const nolt::Colour> list, std::int32_t layers) {
  for (std::int32_t i = 1; i <= layers; ++i) {
    colours_[i] = layerColour(list, i - 1, 0);
    colours_[i | kOutlineBit] = colours_[i | kOutlineBit | kStampBit] = layerColour(list, i - 1, 1);
    colours_[i | kStampBit] = layerColour(list, i - 1, 2);
  }
}

void Renderer::buildMaskTable(std::span<const nolt::Colour> list, std::int32_t layers) {
  for (std::int32_t i = 1; i < (1 << layers); ++i) {
    std::int32_t k = highestBit(static_cast<std::uint32_t>(i));
    colours_[i] = layerColour(list, k, 0);
    colours_[i | kOutlineBit] = colours_[i | kOutlineBit | kStampBit] = layerColour(list, k, 1);
    colours_[i | kStampBit] = layerColour(list, k, 2);
  }
}

void Renderer::buildIndexTableAlpha(std::span<const nolt::Colour> list, std::int32_t layers, std::uint32_t opacity) {
  std::int32_t rest = 255 - static_cast<std::int32_t>(opacity);
  for (std::int32_t i = 1; i <= layers; ++i) {
    colours_[i] = layerColour(list, i - 1, 0).scaled(opacity);
    colours_[i | kOutlineBit] = colours_[i | kOutlineBit | kStampBit] = layerColour(list, i - 1, 1).scaled(opacity);
    colours_[i | kStampBit] = layerColour(list, i - 1, 2).scaled(opacity);
    setAlphas(alphas_, i, rest);
  }
}

// Every covering layer is a translucent sheet, the highest on top: the j-th
// from the top shows with weight w_j = (w_(j-1) (255 - a) + 127) / 255 and
// the pixel below keeps what the sheets leave over.
void Renderer::buildMaskTableAlpha(std::span<const nolt::Colour> list, std::int32_t layers, std::uint32_t opacity) {
  std::int32_t a = static_cast<std::int32_t>(opacity);
  std::int32_t weights[kMaxMaskLayers];
  std::int32_t remainders[kMaxMaskLayers];
  for (std::int32_t j = 0; j < kMaxMaskLayers; ++j) {
    weights[j] = j == 0 ? a : (weights[j - 1] * (255 - a) + 127) / 255;
    remainders[j] = j == 0 ? 255 - a : remainders[j - 1] - weights[j];
  }
  for (std::int32_t i = 1; i < (1 << layers); ++i) {
    nolt::Colour fill = nolt::Colour::fromRaw(0);
    nolt::Colour frame = fill;
    nolt::Colour style = fill;
    std::int32_t j = 0;
    for (std::int32_t k = layers - 1; k >= 0; --k) {
      if ((i & (1 << k)) == 0) continue;
      std::uint32_t w = static_cast<std::uint32_t>(weights[j++]);
      fill = fill.add(layerColour(list, k, 0).scaled(w));
      frame = frame.add(layerColour(list, k, 1).scaled(w));
      style = style.add(layerColour(list, k, 2).scaled(w));
    }
    colours_[i] = fill;
    colours_[i | kOutlineBit] = colours_[i | kOutlineBit | kStampBit] = frame;
    colours_[i | kStampBit] = style;
    setAlphas(alphas_, i, remainders[j - 1]);
  }
}

}  // namespace ptolemaios
