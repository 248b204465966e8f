#include "render/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "render/compose_avx2.h"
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

// A row is split into at most this many chunks of at least 16 bytes.
constexpr std::int32_t kRowChunks = 64;
constexpr std::int32_t kMinChunkShift = 4;

// Layers cover a small part of the region they are composed over: whole
// words of zero bytes are stepped over at once, four at a time.
constexpr std::int32_t kWord = sizeof(std::uint64_t);

// Byte i of a layer word read from memory is its bits 8i..8i+7.
static_assert(std::endian::native == std::endian::little);
std::uint64_t wordAt(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

bool zeroWord(const std::uint8_t* p) { return wordAt(p) == 0; }

// Inside an area every byte of a word is the same: one colour for all.
bool sameBytes(std::uint64_t word) { return word == (word & 0xFF) * 0x0101010101010101; }

// Four pixels, or four layer bytes widened to pixels: a word with bytes
// drawn is composed in two halves without a branch per byte.
using Lanes = std::uint32_t __attribute__((vector_size(16)));

// Marks the outline bytes of `count` bytes of a row into `out`: their copy
// sits in guarded[1..count] between the two bytes beside them (non-zero for
// none); `above` and `below` are the neighbouring rows (the copy itself
// where the region has none). `out` may be the row in the buffer. Cloned for
// AVX2: every row of every outlined category is marked.
__attribute__((target_clones("avx2", "default"))) void markRow(std::uint8_t* __restrict out,
                                                               const std::uint8_t* __restrict guarded,
                                                               const std::uint8_t* above, const std::uint8_t* below,
                                                               std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // Bitwise, not short-circuit operators: the loop stays free of branches
    // and is vectorised.
    const std::uint8_t byte = guarded[i + 1];
    const std::uint8_t edge = (guarded[i] == 0) | (guarded[i + 2] == 0) | (above[i] == 0) | (below[i] == 0);
    out[i] = static_cast<std::uint8_t>(byte | ((byte != 0) & edge) * Renderer::kOutlineBit);
  }
}

}  // namespace

Renderer::Renderer(std::int32_t mode) : mode(mode) {}

Renderer::~Renderer() = default;

void Renderer::setSize(std::int32_t width, std::int32_t height) {
  dirty_.makeEmpty();
  if (width == width_ && height == height_) return;
  layerBuffer_.reset();
  rowCopy_.reset();
  markedRow_.reset();
  rowChunks_.reset();
  width_ = width;
  height_ = height;
  if (width > 0 && height > 0) {
    layerBuffer_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * height + kSlack);
    rowCopy_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) + 2);
    markedRow_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width));
    rowChunks_ = std::make_unique<std::uint64_t[]>(static_cast<std::size_t>(height));
    chunkShift_ = kMinChunkShift;
    while (((std::int64_t{width} - 1) >> chunkShift_) >= kRowChunks) ++chunkShift_;
  }
}

std::uint8_t* Renderer::bytePointer(std::int32_t x, std::int32_t y) {
  std::uint8_t* line = row(y);
  if (line == nullptr) return nullptr;
  noteSpan(y, 0, width_);
  return line + std::clamp(x, 0, width_);
}

bool Renderer::isClear() {
  if (!layerBuffer_) return true;
  for (std::int32_t y = 0; y < height_; ++y) {
    std::int32_t x0, x1;
    if (!notedStretch(y, 0, width_, x0, x1)) continue;
    const std::uint8_t* bytes = row(y);
    if (std::any_of(bytes + x0, bytes + x1, [](std::uint8_t b) { return b != 0; })) return false;
    rowChunks_[static_cast<std::size_t>(y)] = 0;
  }
  return true;
}

bool Renderer::notedStretch(std::int32_t y, std::int32_t minX, std::int32_t maxX, std::int32_t& x0,
                            std::int32_t& x1) const {
  const std::uint64_t chunks = rowChunks_[static_cast<std::size_t>(y)] & chunksOf(minX, maxX - 1);
  if (chunks == 0) return false;
  x0 = std::max(std::countr_zero(chunks) << chunkShift_, minX);
  x1 = std::min((64 - std::countl_zero(chunks)) << chunkShift_, maxX);
  return true;
}

std::uint64_t Renderer::chunksOutside(std::int32_t y, std::int32_t minX, std::int32_t maxX) const {
  // The last chunk ends at the row's end.
  const std::uint64_t chunks = rowChunks_[static_cast<std::size_t>(y)];
  const std::int32_t firstWhole = (minX + (1 << chunkShift_) - 1) >> chunkShift_;
  const std::int32_t endWhole = maxX == width_ ? ((width_ - 1) >> chunkShift_) + 1 : maxX >> chunkShift_;
  return firstWhole < endWhole ? chunks & ~chunksOf(firstWhole << chunkShift_, (endWhole << chunkShift_) - 1) : chunks;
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
  // A byte is an outline byte when it is non-zero and one of its four
  // neighbours inside the region is zero; a neighbour outside the region
  // never is. Marking keeps bytes non-zero, so rows already marked serve as
  // neighbours unchanged. Only the noted stretch of a row holds non-zero
  // bytes: it is copied between two guard bytes, the zero bytes beside it
  // or, at the region's ends, non-zero ones, so that one branch-free pass
  // over it decides every byte.
  std::uint8_t* copy = rowCopy_.get();
  for (std::int32_t y = r.minY; y < r.maxY; ++y) {
    std::int32_t x0, x1;
    if (!notedStretch(y, r.minX, r.maxX, x0, x1)) continue;
    const std::int32_t count = x1 - x0;
    std::uint8_t* here = row(y) + x0;
    copy[0] = x0 == r.minX ? 1 : 0;
    copy[count + 1] = x1 == r.maxX ? 1 : 0;
    std::memcpy(copy + 1, here, static_cast<std::size_t>(count));
    const std::uint8_t* above = y > r.minY ? here - width_ : copy + 1;
    const std::uint8_t* below = y + 1 < r.maxY ? here + width_ : copy + 1;
    markRow(here, copy, above, below, count);
  }
}

void Renderer::composeOutlined(PixmapData& target, std::span<const nolt::Colour> layerColours, std::uint32_t opacity) {
  geometry::Box r;
  if (!layerBuffer_ || !clippedDirty(r)) return;
  const Way way = prepareTable(layerColours, opacity);
  // Marking a row reads the rows beside it, which stay as drawn until the
  // row below has been marked too: only then is a row cleared.
  std::uint8_t* copy = rowCopy_.get();
  std::uint8_t* marked = markedRow_.get();
  std::int32_t waiting = -1, waitingX0 = 0, waitingX1 = 0;
  for (std::int32_t y = r.minY; y < r.maxY; ++y) {
    std::int32_t x0, x1;
    const bool noted = notedStretch(y, r.minX, r.maxX, x0, x1);
    if (noted) {
      const std::int32_t count = x1 - x0;
      const std::uint8_t* here = row(y) + x0;
      copy[0] = x0 == r.minX ? 1 : 0;
      copy[count + 1] = x1 == r.maxX ? 1 : 0;
      std::memcpy(copy + 1, here, static_cast<std::size_t>(count));
      const std::uint8_t* above = y > r.minY ? here - width_ : copy + 1;
      const std::uint8_t* below = y + 1 < r.maxY ? here + width_ : copy + 1;
      markRow(marked + x0, copy, above, below, count);
      composeStretch(marked, target, way, y, x0, x1);
    }
    if (waiting >= 0) clearStretch(r, waiting, waitingX0, waitingX1);
    waiting = noted ? y : -1;
    waitingX0 = x0;
    waitingX1 = x1;
  }
  if (waiting >= 0) clearStretch(r, waiting, waitingX0, waitingX1);
  dirty_.makeEmpty();
}

void Renderer::compose(PixmapData& target, std::span<const nolt::Colour> layerColours, std::uint32_t opacity) {
  geometry::Box r;
  if (!layerBuffer_ || !clippedDirty(r)) return;
  const Way way = prepareTable(layerColours, opacity);
  for (std::int32_t y = r.minY; y < r.maxY; ++y) {
    std::int32_t x0, x1;
    if (!notedStretch(y, r.minX, r.maxX, x0, x1)) continue;
    composeStretch(row(y), target, way, y, x0, x1);
    clearStretch(r, y, x0, x1);
  }
  dirty_.makeEmpty();
}

Renderer::Way Renderer::prepareTable(std::span<const nolt::Colour> layerColours, std::uint32_t opacity) {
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
  if (!hasAvx2()) return opaque ? Way::kOpaque : Way::kBlended;
  for (std::size_t i = 0; i < std::size(colours_); ++i) colourValues_[i] = colours_[i].value();
  return opaque ? Way::kGathered : Way::kGatheredBlend;
}

void Renderer::composeStretch(const std::uint8_t* bytes, PixmapData& target, Way way, std::int32_t y, std::int32_t x0,
                              std::int32_t x1) const {
  // Pixels exist where the target has them.
  if (target.isEmpty() || y >= target.height) return;
  const std::int32_t end = std::min(x1, target.width);
  if (x0 >= end) return;
  std::uint32_t* pixels = target.pixels + static_cast<std::size_t>(y) * target.width;
  switch (way) {
    case Way::kGathered: return composeRowAvx2(bytes, pixels, x0, end, colourValues_);
    case Way::kOpaque: return composeRow(bytes, pixels, x0, end);
    case Way::kBlended: return blendRow(bytes, pixels, x0, end);
    case Way::kGatheredBlend: return blendRowAvx2(bytes, pixels, x0, end, colourValues_, alphas_);
  }
}

void Renderer::clearStretch(const geometry::Box& r, std::int32_t y, std::int32_t x0, std::int32_t x1) {
  std::memset(row(y) + x0, 0, static_cast<std::size_t>(x1 - x0));
  rowChunks_[static_cast<std::size_t>(y)] = chunksOutside(y, r.minX, r.maxX);
}

void Renderer::composeRow(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end) const {
  // One test for four zero words, one for four words of one byte; other
  // words drawn are composed alone.
  for (; x + 4 * kWord <= end; x += 4 * kWord) {
    const std::uint64_t a = wordAt(bytes + x), b = wordAt(bytes + x + kWord);
    const std::uint64_t c = wordAt(bytes + x + 2 * kWord), d = wordAt(bytes + x + 3 * kWord);
    if ((a | b | c | d) == 0) continue;
    if (((a ^ b) | (a ^ c) | (a ^ d)) == 0 && sameBytes(a)) {
      std::fill_n(pixels + x, 4 * kWord, colours_[a & 0xFF].value());
      continue;
    }
    if (a != 0) composeWord(a, pixels + x);
    if (b != 0) composeWord(b, pixels + x + kWord);
    if (c != 0) composeWord(c, pixels + x + 2 * kWord);
    if (d != 0) composeWord(d, pixels + x + 3 * kWord);
  }
  for (; x + kWord <= end; x += kWord) {
    const std::uint64_t word = wordAt(bytes + x);
    if (word != 0) composeWord(word, pixels + x);
  }
  for (; x < end; ++x) {
    if (bytes[x] != 0) pixels[x] = colours_[bytes[x]].value();
  }
}

void Renderer::composeWord(std::uint64_t word, std::uint32_t* pixels) const {
  if (sameBytes(word)) {
    std::fill_n(pixels, kWord, colours_[word & 0xFF].value());
    return;
  }
  // Otherwise the word is written whole, the pixels under its zero bytes
  // with themselves.
  for (std::int32_t half = 0; half < 2; ++half, word >>= 32, pixels += 4) {
    const Lanes layer = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                         static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    const Lanes colour = {colours_[layer[0]].value(), colours_[layer[1]].value(), colours_[layer[2]].value(),
                          colours_[layer[3]].value()};
    const Lanes kept = __builtin_convertvector(layer == 0, Lanes);
    Lanes below;
    std::memcpy(&below, pixels, sizeof below);
    below = (below & kept) | (colour & ~kept);
    std::memcpy(pixels, &below, sizeof below);
  }
}

void Renderer::blendRow(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end) const {
  // Inside an area the same byte mostly lies over the same pixel colour:
  // the last blend is reused while both stay.
  std::uint8_t lastByte = 0;
  std::uint32_t lastBelow = 0;
  std::uint32_t lastResult = 0;
  for (; x < end; ++x) {
    if (x + kWord <= end && zeroWord(bytes + x)) {
      x += kWord - 1;
      continue;
    }
    const std::uint8_t b = bytes[x];
    if (b == 0) continue;
    if (b != lastByte || pixels[x] != lastBelow) {
      lastByte = b;
      lastBelow = pixels[x];
      lastResult =
          nolt::Colour::fromRaw(lastBelow).addScaled(colours_[b], static_cast<std::uint32_t>(alphas_[b])).value();
    }
    pixels[x] = lastResult;
  }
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
