#include "platform_gui/surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dc.h"
#include "platform_gui/skin_library.h"

namespace platform {
namespace {

// One 565 channel of s over d at opacity o (0..255), rounded.
inline uint32_t blendChannel(uint32_t s, uint32_t d, uint32_t o) {
  return (s * o + d * (255 - o) + 127) / 255;
}

inline uint16_t blend565(uint16_t s, uint16_t d, uint32_t o) {
  uint32_t r = blendChannel(s >> 11, d >> 11, o);
  uint32_t g = blendChannel((s >> 5) & 0x3F, (d >> 5) & 0x3F, o);
  uint32_t b = blendChannel(s & 0x1F, d & 0x1F, o);
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// blendChannel in 16-bit arithmetic, which the compiler turns into vector
// code: for channels of up to 6 bits the rounded sum stays below 2^15, and
// (x + 1 + (x >> 8)) >> 8 == x / 255 for every x below 2^16 - 1.
inline uint16_t blendChannel16(uint16_t s, uint16_t d, uint16_t o, uint16_t p) {
  const uint16_t x = static_cast<uint16_t>(s * o + d * p + 127);
  return static_cast<uint16_t>(static_cast<uint16_t>(x + 1 + (x >> 8)) >> 8);
}

// The row loops of the blits below, and the unpacking of rows, are compiled
// twice, for AVX2 and for the baseline, and the processor's own is chosen
// when the program loads: the same code on twice the pixels a step, and the
// same pixels either way. A progress bar's band over the map is tens of
// thousands of them.
#define AMBREL_ROW_LOOP __attribute__((target_clones("avx2", "default")))

// blend565 by blendChannel16: s over d at opacity o, p = 255 - o.
inline uint16_t blendPixel16(uint16_t s, uint16_t d, uint16_t o, uint16_t p) {
  const uint16_t r = blendChannel16(s >> 11, d >> 11, o, p);
  const uint16_t g = blendChannel16((s >> 5) & 0x3F, (d >> 5) & 0x3F, o, p);
  const uint16_t b = blendChannel16(s & 0x1F, d & 0x1F, o, p);
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// A row of a blit that blends by opacity `o` (below 255), key pixels
// skipped when `keyed`: each pixel is worked out and then kept or not, so
// that the loop has no branch.
AMBREL_ROW_LOOP void blendRow(uint16_t* out, const uint16_t* in, int count, uint16_t o, bool keyed) {
  const uint16_t p = static_cast<uint16_t>(255 - o);
  for (int i = 0; i < count; ++i) {
    const uint16_t s = in[i], d = out[i];
    const uint16_t blended = blendPixel16(s, d, o, p);
    out[i] = keyed && s == kColourKey565 ? d : blended;
  }
}

// A row of blendRow from a source of the one colour `s`, read from no
// picture. Black at opacity 128 (the progress bar's band over the map) is
// each channel halved: the blend's rounding gives exactly that for every
// channel of up to 6 bits, so the row needs no multiply.
AMBREL_ROW_LOOP void tintRow(uint16_t* out, int count, uint16_t s, uint16_t o) {
  if (s == 0 && o == 128) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(out[i] >> 1 & 0x7BEF);
    return;
  }
  const uint16_t p = static_cast<uint16_t>(255 - o);
  for (int i = 0; i < count; ++i) out[i] = blendPixel16(s, out[i], o, p);
}

// A row of a keyed blit: every pixel is stored, its own or the source's, so
// that the loop has no branch.
AMBREL_ROW_LOOP void keyedRow(uint16_t* out, const uint16_t* in, int count) {
  for (int i = 0; i < count; ++i) out[i] = in[i] == kColourKey565 ? out[i] : in[i];
}

// A row of a keyed blit over a fill of `under`: the pixels the fill and
// then keyedRow give, with no destination pixel read.
AMBREL_ROW_LOOP void keyedOverRow(uint16_t* out, const uint16_t* in, int count, uint16_t under) {
  for (int i = 0; i < count; ++i) out[i] = in[i] == kColourKey565 ? under : in[i];
}

// Whether a row holds the colour key: every pixel is read, so that the
// loop has no branch.
AMBREL_ROW_LOOP bool keyInRow(const uint16_t* row, int count) {
  uint16_t keyed = 0;
  for (int i = 0; i < count; ++i) keyed |= static_cast<uint16_t>(row[i] == kColourKey565);
  return keyed != 0;
}

// Writes source pixels by a blit's key and opacity flags.
class PixelWriter {
 public:
  PixelWriter(uint32_t flags, const BltEffects& effects)
      : keyed_((flags & kBltKeySource) != 0),
        blended_((flags & kBltOpacity) != 0 && effects.opacity < 255),
        opacity_(static_cast<uint32_t>(std::clamp(effects.opacity, 0, 255))) {}
  // Nothing shows at opacity 0.
  bool invisible() const { return blended_ && opacity_ == 0; }
  // Every source pixel is written as it is.
  bool plain() const { return !keyed_ && !blended_; }
  bool keyed() const { return keyed_; }
  bool blended() const { return blended_; }
  uint32_t opacity() const { return opacity_; }
  void put(uint16_t& destination, uint16_t source) const {
    if (keyed_ && source == kColourKey565) return;
    destination = blended_ ? blend565(source, destination, opacity_) : source;
  }

 private:
  bool keyed_;
  bool blended_;
  uint32_t opacity_;
};

// The part of [left, right) x [top, bottom) inside `bounds` (its left not
// past its right, its top not below its bottom),
// computed without overflow for any int inputs.
Rect clipTo(int64_t left, int64_t top, int64_t right, int64_t bottom, const Rect& bounds) {
  Rect r;
  r.left = static_cast<int>(std::clamp<int64_t>(left, bounds.left, bounds.right));
  r.top = static_cast<int>(std::clamp<int64_t>(top, bounds.top, bounds.bottom));
  r.right = static_cast<int>(std::clamp<int64_t>(right, bounds.left, bounds.right));
  r.bottom = static_cast<int>(std::clamp<int64_t>(bottom, bounds.top, bounds.bottom));
  if (r.empty()) return Rect{};
  return r;
}

Rect clipTo(int64_t left, int64_t top, int64_t right, int64_t bottom, int width, int height) {
  return clipTo(left, top, right, bottom, Rect{0, 0, width, height});
}

// Floor division for a positive divisor.
inline int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// unpack565 worked out in 16-bit halves, which the vector code does on
// twice the pixels a step that 32-bit lanes would: the low half is green
// and blue, each channel's high bits repeated below it, the high half red.
// Sixteen pixels a step have their halves interleaved into eight words each
// way rather than each half widened, shifted and joined. A present unpacks
// every pixel of the area it shows.
AMBREL_ROW_LOOP void unpack565Row(const uint16_t* row, int count, uint32_t* out) {
  static_assert(std::endian::native == std::endian::little, "the low half of a word comes first");
  using Halves = uint16_t __attribute__((vector_size(32)));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    Halves w;
    std::memcpy(&w, row + i, sizeof w);
    const Halves greenBlue = (w << 5 & 0xFC00) | (w >> 1 & 0x0300) | (w << 3 & 0x00F8) | (w >> 2 & 0x0007);
    const Halves red = (w >> 8 & 0xF8) | w >> 13;
    const Halves first =
        __builtin_shufflevector(greenBlue, red, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const Halves second =
        __builtin_shufflevector(greenBlue, red, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    std::memcpy(out + i, &first, sizeof first);
    std::memcpy(out + i + 8, &second, sizeof second);
  }
  for (; i < count; ++i) out[i] = unpack565(row[i]);
}

AlphaSurface::AlphaSurface(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), alpha_(static_cast<size_t>(width_) * height_, 0) {}

std::unique_ptr<AlphaSurface> AlphaSurface::fromSkin(const SkinImage& image) {
  auto surface = std::make_unique<AlphaSurface>(image.width, image.height);
  const size_t count = static_cast<size_t>(surface->width_) * surface->height_;
  for (size_t i = 0; i < count; ++i) surface->alpha_[i] = image.rgba[i * 4 + 3];
  return surface;
}

Surface::Surface(int width, int height, uint32_t rgb)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      clip_{0, 0, width_, height_},
      pixels_(static_cast<size_t>(width_) * height_, pack565(rgb)) {}

Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), clip_{0, 0, width_, height_}, pixels_(other.pixels_) {}

Surface::~Surface() = default;

std::unique_ptr<Surface> Surface::fromSkin(const SkinImage& image) {
  auto surface = std::make_unique<Surface>(image.width, image.height);
  const size_t count = static_cast<size_t>(surface->width_) * surface->height_;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    surface->pixels_[i] = pack565(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
  }
  return surface;
}

void Surface::setClipper(const Rect& clip) { clip_ = clipTo(clip.left, clip.top, clip.right, clip.bottom, width_, height_); }

bool Surface::holdsKey(const Rect& part) const {
  const Rect r = clipTo(part.left, part.top, part.right, part.bottom, width_, height_);
  for (int y = r.top; y < r.bottom; ++y) {
    if (keyInRow(row(y) + r.left, r.width())) return true;
  }
  return false;
}

void Surface::clearClipper() { clip_ = Rect{0, 0, width_, height_}; }

void Surface::fillRect(const Rect& rect, uint32_t rgb) {
  Rect r = clipTo(rect.left, rect.top, rect.right, rect.bottom, clip_);
  const uint16_t word = pack565(rgb);
  for (int y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, word);
}

void Surface::fillRect(uint32_t rgb) { fillRect(clip_, rgb); }

void Surface::drawRect(const Rect& rect, uint32_t rgb) {
  if (rect.empty()) return;
  fillRect(Rect{rect.left, rect.top, rect.right, rect.top + 1}, rgb);
  fillRect(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, rgb);
  fillRect(Rect{rect.left, rect.top, rect.left + 1, rect.bottom}, rgb);
  fillRect(Rect{rect.right - 1, rect.top, rect.right, rect.bottom}, rgb);
}

void Surface::drawLine(int x1, int y1, int x2, int y2, uint32_t rgb) {
  const uint16_t word = pack565(rgb);
  // Bresenham over 64-bit steps, plotting only the pixels inside.
  int64_t x = x1, y = y1;
  const int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) row(static_cast<int>(y))[x] = word;
    if (x == x2 && y == y2) break;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void Surface::bltFast(int x, int y, const Surface& source, uint32_t flags, const BltEffects& effects) {
  const PixelWriter writer(flags, effects);
  if (writer.invisible()) return;
  Rect to = clipTo(x, y, int64_t{x} + source.width_, int64_t{y} + source.height_, clip_);
  for (int row = to.top; row < to.bottom; ++row) {
    const uint16_t* in = source.row(row - y) + (to.left - x);
    uint16_t* out = this->row(row) + to.left;
    const int count = to.width();
    if (writer.plain()) {
      std::copy(in, in + count, out);
    } else if (!writer.blended()) {
      keyedRow(out, in, count);
    } else {
      blendRow(out, in, count, static_cast<uint16_t>(writer.opacity()), writer.keyed());
    }
  }
}

void Surface::bltKeyedOver(int x, int y, const Surface& source, uint32_t under) {
  const Rect to = clipTo(x, y, int64_t{x} + source.width_, int64_t{y} + source.height_, clip_);
  if (to.empty()) {
    fillRect(under);
    return;
  }
  // The fill around the source's rectangle: above, below, left and right.
  fillRect(Rect{clip_.left, clip_.top, clip_.right, to.top}, under);
  fillRect(Rect{clip_.left, to.bottom, clip_.right, clip_.bottom}, under);
  fillRect(Rect{clip_.left, to.top, to.left, to.bottom}, under);
  fillRect(Rect{to.right, to.top, clip_.right, to.bottom}, under);
  const uint16_t word = pack565(under);
  for (int row = to.top; row < to.bottom; ++row) {
    keyedOverRow(this->row(row) + to.left, source.row(row - y) + (to.left - x), to.width(), word);
  }
}

void Surface::bltPlain(int x, int y, int width, int height, uint16_t word, uint32_t flags, const BltEffects& effects) {
  const PixelWriter writer(flags, effects);
  if (writer.invisible() || (writer.keyed() && word == kColourKey565)) return;
  const Rect to = clipTo(x, y, int64_t{x} + std::max(0, width), int64_t{y} + std::max(0, height), clip_);
  for (int row = to.top; row < to.bottom; ++row) {
    uint16_t* out = this->row(row) + to.left;
    if (writer.blended()) {
      tintRow(out, to.width(), word, static_cast<uint16_t>(writer.opacity()));
    } else {
      std::fill(out, out + to.width(), word);
    }
  }
}

void Surface::blt(const Rect& destination, const Surface& source, const Rect& sourceRect, uint32_t flags,
                  const BltEffects& effects) {
  const PixelWriter writer(flags, effects);
  Rect from = clipTo(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom, source.width_,
                     source.height_);
  if (writer.invisible() || from.empty() || destination.empty() || sourceRect != from) return;
  Rect to = clipTo(destination.left, destination.top, destination.right, destination.bottom, clip_);
  if ((flags & kBltStretch) != 0) {
    const int64_t dw = destination.width(), dh = destination.height();
    // The source column of each destination column, worked out once.
    std::vector<int> columns(static_cast<size_t>(to.width()));
    for (int x = to.left; x < to.right; ++x) {
      columns[x - to.left] =
          from.left + static_cast<int>((2 * (x - int64_t{destination.left}) + 1) * from.width() / (2 * dw));
    }
    int previousRow = -1;
    for (int y = to.top; y < to.bottom; ++y) {
      const int sy = from.top + static_cast<int>((2 * (y - int64_t{destination.top}) + 1) * from.height() / (2 * dh));
      uint16_t* out = row(y) + to.left;
      if (writer.plain() && sy == previousRow && &source != this) {
        // An enlarged row repeats the one just written.
        std::copy(out - width_, out - width_ + columns.size(), out);
        continue;
      }
      const uint16_t* in = source.row(sy);
      if (writer.plain()) {
        for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
      } else {
        for (size_t i = 0; i < columns.size(); ++i) writer.put(out[i], in[columns[i]]);
      }
      previousRow = sy;
    }
    return;
  }
  // Each destination pixel centre turned back about the centres of the two
  // boxes, in half pixels scaled by 65536, the cosine and sine rounded to
  // 1/65536 so that quarter turns are exact.
  int64_t c = 65536, s = 0;
  if ((flags & kBltRotation) != 0 && effects.angle != 0) {
    const double radians = effects.angle / 5729.578;
    c = static_cast<int64_t>(std::floor(std::cos(radians) * 65536 + 0.5));
    s = static_cast<int64_t>(std::floor(std::sin(radians) * 65536 + 0.5));
  }
  const int64_t centreX2 = int64_t{destination.left} + destination.right;
  const int64_t centreY2 = int64_t{destination.top} + destination.bottom;
  const int64_t sourceX2 = (int64_t{from.left} + from.right) * 65536;
  const int64_t sourceY2 = (int64_t{from.top} + from.bottom) * 65536;
  for (int y = to.top; y < to.bottom; ++y) {
    const int64_t dy2 = 2 * int64_t{y} + 1 - centreY2;
    uint16_t* out = row(y);
    for (int x = to.left; x < to.right; ++x) {
      const int64_t dx2 = 2 * int64_t{x} + 1 - centreX2;
      const int64_t sx = floorDiv(sourceX2 + dx2 * c + dy2 * s, 2 * 65536);
      const int64_t sy = floorDiv(sourceY2 + dy2 * c - dx2 * s, 2 * 65536);
      if (sx < from.left || sx >= from.right || sy < from.top || sy >= from.bottom) continue;
      writer.put(out[x], source.row(static_cast<int>(sy))[sx]);
    }
  }
}

void Surface::alphaBltFast(int x, int y, const Surface& colour, const AlphaSurface& alpha, int opacity) {
  const uint32_t o = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
  const int width = std::min(colour.width_, alpha.width());
  const int height = std::min(colour.height_, alpha.height());
  Rect to = clipTo(x, y, int64_t{x} + width, int64_t{y} + height, clip_);
  for (int row = to.top; row < to.bottom; ++row) {
    const uint16_t* in = colour.row(row - y) + (to.left - x);
    const uint8_t* a = alpha.row(row - y) + (to.left - x);
    uint16_t* out = this->row(row) + to.left;
    for (int i = 0; i < to.width(); ++i) {
      const uint32_t weight = (a[i] * o + 127) / 255;
      if (weight == 255) out[i] = in[i];
      else if (weight != 0) out[i] = blend565(in[i], out[i], weight);
    }
  }
}

SurfaceBuffer Surface::lockBuffer() {
  return SurfaceBuffer{width_, height_, 2, width_ * 2, pixels_.data(), kPixelFormat565};
}

Dc* Surface::getDc() {
  if (dc_ != nullptr) return dc_.get();
  dcPixels_.resize(pixels_.size());
  unpack565Row(pixels_.data(), static_cast<int>(pixels_.size()), dcPixels_.data());
  dc_ = std::make_unique<Dc>(dcPixels_.data(), width_, Point{}, Rect{0, 0, width_, height_});
  return dc_.get();
}

void Surface::releaseDc() {
  if (dc_ == nullptr) return;
  std::transform(dcPixels_.begin(), dcPixels_.end(), pixels_.begin(), pack565);
  dc_.reset();
  dcPixels_.clear();
  dcPixels_.shrink_to_fit();
}

}  // namespace platform
