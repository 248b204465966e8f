// 16-bit drawing surfaces: RGB565 pixels with the magenta colour key, plain
// drawing, blits (copied, keyed, translucent, rotated, stretched and
// alpha-blended) and a GDI-style DC on the pixels.
//
// Colours handed to a surface are 0x00RRGGBB. Packing keeps the high bits
// of each channel; unpacking replicates the high bits into the low ones, so
// pack(unpack(word)) == word. Every operation clips to the destination and
// to the source: nothing outside either is read or written. A clipper
// narrows the destination further.
#ifndef AMBREL_PLATFORM_GUI_SURFACE_H_
#define AMBREL_PLATFORM_GUI_SURFACE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/colour.h"
#include "platform/window.h"

namespace platform {

class Dc;
struct SkinImage;

constexpr uint32_t kColourKey = 0xFF00FF;
constexpr uint16_t kColourKey565 = 0xF81F;
constexpr int kPixelFormat555 = 2;
constexpr int kPixelFormat565 = 4;

inline uint16_t pack565(uint32_t rgb) { return nolt::Colour::fromRgbValue(rgb).toRgb565(); }
constexpr uint32_t unpack565(uint16_t word) {
  uint32_t r = word >> 11, g = (word >> 5) & 0x3F, b = word & 0x1F;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}
// unpack565 of `count` pixels from `row` into `out`.
void unpack565Row(const uint16_t* row, int count, uint32_t* out);

// Blit flags, as the drawing layer passes them.
constexpr uint32_t kBltKeySource = 0x001;
constexpr uint32_t kBltOpacity = 0x004;
constexpr uint32_t kBltRotation = 0x100;
constexpr uint32_t kBltStretch = 0x200;

// What a blit's flags ask for beyond the copy: opacity 0 (nothing) to 255
// (opaque) and the angle in 1/100 degree, clockwise on the screen.
struct BltEffects {
  int opacity = 255;
  int angle = 0;
};

// What lockBuffer hands out: x pitch 2 and y pitch in bytes.
struct SurfaceBuffer {
  int width = 0;
  int height = 0;
  int xPitch = 0;
  int yPitch = 0;
  uint16_t* pixels = nullptr;
  int format = 0;
};

// An 8-bit alpha plane: 0 transparent to 255 opaque.
class AlphaSurface {
 public:
  AlphaSurface(int width, int height);
  // The alpha channel of a skin image (255 where it is opaque).
  static std::unique_ptr<AlphaSurface> fromSkin(const SkinImage& image);
  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t at(int x, int y) const { return alpha_[static_cast<size_t>(y) * width_ + x]; }
  uint8_t* row(int y) { return alpha_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* row(int y) const { return alpha_.data() + static_cast<size_t>(y) * width_; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> alpha_;
};

class Surface {
 public:
  // A surface filled with `rgb` (black unless given); negative sizes count
  // as 0.
  Surface(int width, int height, uint32_t rgb = 0);
  Surface(const Surface& other);
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  // The colour pixels of a skin image, packed.
  static std::unique_ptr<Surface> fromSkin(const SkinImage& image);

  int width() const { return width_; }
  int height() const { return height_; }
  uint16_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint16_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint16_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  // Whether a pixel of `part` (its share inside the surface) is the colour
  // key.
  bool holdsKey(const Rect& part) const;

  // Fills, outlines, lines and blits draw only inside `clip` (within the
  // surface) until clearClipper; each pixel inside gets what it gets
  // without a clipper. The DC is not clipped.
  void setClipper(const Rect& clip);
  void clearClipper();

  // Fills [left, right) x [top, bottom), or the whole surface.
  void fillRect(const Rect& rect, uint32_t rgb);
  void fillRect(uint32_t rgb);
  // The outline of [left, right) x [top, bottom): its outermost pixels.
  void drawRect(const Rect& rect, uint32_t rgb);
  // A line with both ends drawn.
  void drawLine(int x1, int y1, int x2, int y2, uint32_t rgb);

  // Copies the whole source with its top-left at (x, y). Flags: 0 copy,
  // kBltKeySource skips key pixels, kBltOpacity blends by effects.opacity.
  void bltFast(int x, int y, const Surface& source, uint32_t flags, const BltEffects& effects = {});
  // fillRect(under) and then bltFast(x, y, source, kBltKeySource), their
  // pixels in one pass that reads no destination pixel.
  void bltKeyedOver(int x, int y, const Surface& source, uint32_t under);
  // bltFast of a width x height source whose every pixel is `word`, with
  // the same flags and effects and the same pixels, without reading one.
  void bltPlain(int x, int y, int width, int height, uint16_t word, uint32_t flags, const BltEffects& effects = {});
  // Copies the source rectangle into the destination rectangle. Flags:
  // key, opacity and rotation (the source turned about its centre by
  // effects.angle into the destination's centre, nearest pixel), or
  // kBltStretch (nearest pixel, as sampling scales). A source rectangle
  // reaching outside the source draws nothing.
  void blt(const Rect& destination, const Surface& source, const Rect& sourceRect, uint32_t flags,
           const BltEffects& effects = {});
  // Blends the colour source by its alpha plane times `opacity`.
  void alphaBltFast(int x, int y, const Surface& colour, const AlphaSurface& alpha, int opacity);

  SurfaceBuffer lockBuffer();
  void unlockBuffer() {}

  // A DC drawing on the surface (GDI colours 0x00BBGGRR) through 8-bit
  // channels; releaseDc packs what it drew back. One DC at a time: a second
  // getDc before releaseDc answers the same DC.
  Dc* getDc();
  void releaseDc();

 private:
  int width_;
  int height_;
  // The drawable part of the surface: all of it without a clipper.
  Rect clip_;
  std::vector<uint16_t> pixels_;
  std::vector<uint32_t> dcPixels_;
  std::unique_ptr<Dc> dc_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_SURFACE_H_
