// PixmapData: a 32-bit pixel buffer that the frame, images and the paint
// context derive from. It copies itself onto other buffers (keyed, at an
// opacity, or turned with bilinear sampling) and never owns its pixels: the
// derived class that allocates the words frees them.
//
// Pixel (x, y) is word x + y * width, a nolt::Colour word. The word
// 0x80000000 exactly is the transparent key: copies skip it, samples ignore
// it. A buffer is empty when width * height is 0 or it has no pixels; every
// operation on an empty source or target does nothing.
#ifndef AMBREL_RENDER_PIXMAP_DATA_H_
#define AMBREL_RENDER_PIXMAP_DATA_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace ptolemaios {

// A rectangle of frame pixels, [left, right) x [top, bottom), in any
// position; empty when left >= right or top >= bottom.
struct PixelArea {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

class PixmapData {
 public:
  static constexpr std::uint32_t kKey = 0x80000000;

  // 0 x 0, no pixels.
  PixmapData() = default;
  // A view of `pixels`, which must hold width * height words.
  PixmapData(std::int32_t width, std::int32_t height, std::uint32_t* pixels)
      : width(width), height(height), pixels(pixels) {}
  virtual ~PixmapData() = default;
  PixmapData(const PixmapData&) = delete;
  PixmapData& operator=(const PixmapData&) = delete;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t* pixels = nullptr;

  bool isEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }

  // Copies this buffer onto `target` with its top-left pixel at (x, y);
  // key words leave the target as it was, every other word is stored as it
  // is, flags included.
  void blitKeyed(PixmapData& target, std::int32_t x, std::int32_t y) const;
  // The same, each non-key word blended into the target at `opacity`
  // (0..255, nolt::Colour::blend: flags ORed); 255 is blitKeyed.
  void blitAlpha(PixmapData& target, std::int32_t x, std::int32_t y, std::uint32_t opacity) const;
  // Copies this buffer centred on (cx, cy) of the target, turned clockwise
  // by `angle` radians, sampled bilinearly in 1/64 pixel and blended at
  // `opacity`; pixels at the image's border come out partly transparent.
  // Below 0.001 radians it is blitAlpha at (cx - width/2, cy - height/2).
  void blitRotated(PixmapData& target, std::int32_t cx, std::int32_t cy, std::uint32_t opacity,
                   double angle) const;
  // The target pixels that blitKeyed or blitAlpha at (x, y) may write,
  // before clipping to the target.
  PixelArea areaAt(std::int32_t x, std::int32_t y) const;
  // The same for blitRotated centred on (cx, cy) turned by `angle`.
  PixelArea rotatedAreaAt(std::int32_t cx, std::int32_t cy, double angle) const;
  // Whether the pixel at `point` (relative to the centre (width/2,
  // height/2) when `fromCentre`) exists and is not the key.
  bool isOpaqueAt(TmPoint<int> point, bool fromCentre) const;

 private:
  // The half side of the square around the centre that a turned copy
  // reaches.
  std::int64_t turnedReach() const;
};

// Bilinear sampling of a buffer at positions in 1/64 pixel of a frame
// shifted by one pixel, so that the image's outer ring of neighbours (all
// key) blends its border out.
class PixelSampler {
 public:
  explicit PixelSampler(const PixmapData& source) : source_(source) {}

  // Samples the four pixels around (X, Y): (X >> 6) - 1 and X >> 6 across,
  // likewise down, weighted by the 1/64 fractions.
  void sampleAt(TmPoint<int> position);
  // Adds one source pixel; one outside the buffer counts as the key, and a
  // key adds nothing.
  void add(std::int32_t x, std::int32_t y, std::int32_t weight);
  // The weighted mean of what was added (each channel truncated), no flags;
  // 0 when nothing was added.
  std::uint32_t colour() const;
  // The weight of what was added, out of totalWeight().
  std::int32_t weightSum() const { return weightSum_; }
  std::int32_t totalWeight() const { return totalWeight_; }

 private:
  const PixmapData& source_;
  std::int32_t red_ = 0;
  std::int32_t green_ = 0;
  std::int32_t blue_ = 0;
  std::int32_t weightSum_ = 0;
  std::int32_t totalWeight_ = 4096;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PIXMAP_DATA_H_
