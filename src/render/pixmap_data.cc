/*
 * Copies one pixel buffer onto another, straight, blended or turned, and tells which pixels such a
 * copy may touch. The unturned copies share one clipped walk over the overlap and differ only in
 * how a word is mixed in. The turned copy walks target pixels instead, maps each back into the
 * source and asks a sampler for a colour and a coverage weight, which scales the opacity. The area
 * query for turned copies uses the same angle threshold and reach, so the two have to change
 * together.
 */
#include "render/pixmap_data.h"

#include <algorithm>
#include <cmath>

#include "foundation/colour.h"
#include "foundation/int_math.h"

namespace ptolemaios {
namespace {

// Calls mix(targetWord, sourceWord) for every non-key source word that lands
// on the target when `source`'s top-left pixel is put at (x, y).
template <typename Mix>
void forEachOverlap(const PixmapData& source, PixmapData& target, std::int32_t x, std::int32_t y, Mix mix) {
  if (source.isEmpty() || target.isEmpty()) return;
  // The sums are 64-bit so that a position near the 32-bit limits cannot overflow before clipping.
  // With x = -3 and a source 10 wide on a target 100 wide, x0 is 0 and x1 is 7, and reading starts
  // at source column 3.
  std::int64_t x0 = std::max<std::int64_t>(x, 0);
  std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + source.width, target.width);
  std::int64_t y0 = std::max<std::int64_t>(y, 0);
  std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + source.height, target.height);
  if (x0 >= x1 || y0 >= y1) return;
  const std::uint32_t* from = source.pixels + (y0 - y) * source.width + (x0 - x);
  std::uint32_t* to = target.pixels + y0 * target.width + x0;
  std::int64_t run = x1 - x0;
  for (std::int64_t row = y0; row < y1; ++row) {
    for (std::int64_t i = 0; i < run; ++i) {
      if (from[i] != PixmapData::kKey) mix(to[i], from[i]);
    }
    from += source.width;
    to += target.width;
  }
}

std::uint32_t blended(std::uint32_t target, std::uint32_t source, std::uint32_t opacity) {
  return nolt::Colour::fromRaw(target).blend(nolt::Colour::fromRaw(source), opacity).value();
}

}  // namespace

void PixmapData::blitKeyed(PixmapData& target, std::int32_t x, std::int32_t y) const {
  forEachOverlap(*this, target, x, y, [](std::uint32_t& d, std::uint32_t s) { d = s; });
}

void PixmapData::blitAlpha(PixmapData& target, std::int32_t x, std::int32_t y, std::uint32_t opacity) const {
  // Full opacity stores the source word itself, so its flags replace the target's instead of being
  // ORed into them.
  if (opacity >= 255) {
    blitKeyed(target, x, y);
    return;
  }
  forEachOverlap(*this, target, x, y, [opacity](std::uint32_t& d, std::uint32_t s) { d = blended(d, s, opacity); });
}

void PixmapData::blitRotated(PixmapData& target, std::int32_t cx, std::int32_t cy, std::uint32_t opacity,
                             double angle) const {
  if (std::fabs(angle) < 0.001) {
    blitAlpha(target, cx - width / 2, cy - height / 2, opacity);
    return;
  }
  if (isEmpty() || target.isEmpty()) return;
  const std::int64_t r = turnedReach();
  std::int64_t dx0 = std::max<std::int64_t>(-r, -std::int64_t{cx});
  std::int64_t dx1 = std::min<std::int64_t>(r, std::int64_t{target.width} - cx);
  std::int64_t dy0 = std::max<std::int64_t>(-r, -std::int64_t{cy});
  std::int64_t dy1 = std::min<std::int64_t>(r, std::int64_t{target.height} - cy);
  // Sine and cosine in 1/64, rounded to nearest, turn a target offset back into a source offset.
  // At a quarter turn s is 64 and c is 0, so one step down the target moves one pixel right in the
  // source, which shows as a clockwise turn.
  std::int64_t s = static_cast<std::int64_t>(std::floor(std::sin(angle) * 64 + 0.5));
  std::int64_t c = static_cast<std::int64_t>(std::floor(std::cos(angle) * 64 + 0.5));
  // Source positions in 1/64 pixel of the frame shifted by one pixel; its
  // rectangle is inclusive on all four sides.
  std::int64_t right = (std::int64_t{width} + 2) * 64;
  std::int64_t bottom = (std::int64_t{height} + 2) * 64;
  PixelSampler sampler(*this);
  for (std::int64_t dy = dy0; dy < dy1; ++dy) {
    std::uint32_t* row = target.pixels + (cy + dy) * target.width + cx;
    for (std::int64_t dx = dx0; dx < dx1; ++dx) {
      // The target centre maps to the middle of the shifted frame: for width 10, right / 2 is 384,
      // and 384 >> 6 is 6 with no fraction, so the whole weight across falls on column 5, which is
      // width / 2.
      std::int64_t sx = c * dx + s * dy + right / 2;
      std::int64_t sy = c * dy - s * dx + bottom / 2;
      if (sx < 0 || sx > right || sy < 0 || sy > bottom) continue;
      sampler.sampleAt({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)});
      // Full coverage, 4096, becomes 255 and half becomes 127; at opacity 200 the half-covered
      // pixel is blended at 127 * 200 / 255 = 99.
      std::uint32_t weight = static_cast<std::uint32_t>(sampler.weightSum()) * 255 / 4096;
      std::uint32_t effective = weight * opacity / 255;
      row[dx] = blended(row[dx], sampler.colour(), effective);
    }
  }
}

std::int64_t PixmapData::turnedReach() const {
  // floor(sqrt(4 (w^2 + h^2))), a little over the diagonal, then quartered
  // with rounding: the half-diagonal bounds every turned pixel.
  return (std::int64_t{nolt::hypotInt(2 * width, 2 * height)} + 2) >> 2;
}

PixelArea PixmapData::areaAt(std::int32_t x, std::int32_t y) const {
  return {x, y, std::int64_t{x} + width, std::int64_t{y} + height};
}

PixelArea PixmapData::rotatedAreaAt(std::int32_t cx, std::int32_t cy, double angle) const {
  if (std::fabs(angle) < 0.001) return areaAt(cx - width / 2, cy - height / 2);
  const std::int64_t r = turnedReach();
  return {cx - r, cy - r, cx + r, cy + r};
}

bool PixmapData::isOpaqueAt(TmPoint<int> point, bool fromCentre) const {
  if (isEmpty()) return false;
  std::int64_t x = point.x;
  std::int64_t y = point.y;
  if (fromCentre) {
    x += width / 2;
    y += height / 2;
  }
  if (x < 0 || x >= width || y < 0 || y >= height) return false;
  return pixels[x + y * width] != kKey;
}

void PixelSampler::sampleAt(TmPoint<int> position) {
  red_ = green_ = blue_ = weightSum_ = 0;
  totalWeight_ = 4096;
  std::int32_t px = position.x >> 6;
  std::int32_t fx = position.x & 63;
  std::int32_t py = position.y >> 6;
  std::int32_t fy = position.y & 63;
  // The four weights add up to 64 * 64 = 4096. At position.x = 80, px is 1 and fx is 16, so column
  // 0 gets 48 parts across and column 1 gets 16.
  add(px - 1, py - 1, (64 - fx) * (64 - fy));
  add(px, py - 1, fx * (64 - fy));
  add(px - 1, py, (64 - fx) * fy);
  add(px, py, fx * fy);
}

void PixelSampler::add(std::int32_t x, std::int32_t y, std::int32_t weight) {
  if (x < 0 || x >= source_.width || y < 0 || y >= source_.height) return;
  std::uint32_t word = source_.pixels[x + static_cast<std::int64_t>(y) * source_.width];
  if (word == PixmapData::kKey) return;
  weightSum_ += weight;
  red_ += weight * static_cast<std::int32_t>((word >> 16) & 0xFF);
  green_ += weight * static_cast<std::int32_t>((word >> 8) & 0xFF);
  blue_ += weight * static_cast<std::int32_t>(word & 0xFF);
}

std::uint32_t PixelSampler::colour() const {
  if (weightSum_ == 0) return 0;
  // Dividing by the weight found, not by 4096, keeps border colours from darkening: one pixel with
  // red 255 at weight 1024 gives 255, not 63. The missing weight lowers the opacity in blitRotated
  // instead.
  auto channel = [this](std::int32_t sum) { return static_cast<std::uint32_t>(sum / weightSum_); };
  return channel(red_) << 16 | channel(green_) << 8 | channel(blue_);
}

}  // namespace ptolemaios
