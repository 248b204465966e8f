// Pixmap: a pixel buffer that owns its words, resizes and paints simple
// shapes, and makes tinted copies of other buffers. Every painting operation
// does nothing on a pixmap without pixels.
#ifndef AMBREL_RENDER_PIXMAP_H_
#define AMBREL_RENDER_PIXMAP_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/colour.h"
#include "render/pixmap_data.h"

namespace ptolemaios {

class Pixmap : public PixmapData {
 public:
  // The level icons and tours are tinted at: luminances below the middle
  // darken towards the tint, the others lighten from it.
  static constexpr std::int32_t kTintLevel = 128;

  // 0 x 0, no pixels.
  Pixmap() = default;
  // From a table of the width, the height and then width x height words,
  // row by row.
  explicit Pixmap(const std::uint32_t* table);
  // A copy of `source` tinted with `tint` at `level` (clamped to 0..255):
  // pixel luminances below level x 256 run from black up to the tint,
  // the others from the tint up to white; the result's flag byte is the
  // tint's fade flag. The key as tint copies the words unchanged, and key
  // pixels stay key pixels.
  Pixmap(const PixmapData& source, nolt::Colour tint, std::int32_t level);
  ~Pixmap() override = default;

  // The new size, every pixel the key. The storage is reallocated only when
  // width x height changes, and freed when that is 0 or less.
  virtual void resize(std::int32_t newWidth, std::int32_t newHeight);
  // Paints the outermost rows and columns.
  virtual void drawBorder(nolt::Colour colour);
  // Paints the outline of the inscribed ellipse: per row the first inside
  // pixel from the left and per column the first from the top, each with
  // its point reflection.
  virtual void drawEllipse(nolt::Colour colour);
  virtual void fill(nolt::Colour colour);
  // Paints the pixels inside the inscribed ellipse.
  virtual void fillEllipse(nolt::Colour colour);
  // The new size keeping the overlapping pixels top left, the rest in
  // `colour`; nothing when width x height is 0 or less.
  virtual void resizeKeeping(std::int32_t newWidth, std::int32_t newHeight, nolt::Colour colour);
  // Every pixel the key.
  virtual void clear();
  // 0 x 0, the pixels freed.
  virtual void release();

  // Decodes a PNG file into this pixmap: alpha below 128 gives the key,
  // the rest opaque 0x00RRGGBB words. On a decoder error (logged as a
  // warning) the pixmap is released. Returns the decoder's code, 0 on
  // success.
  int loadPng(const std::uint8_t* bytes, std::size_t count);

  // The 8 x 8 image shown for images that could not be loaded.
  static const Pixmap& builtIn();

 private:
  // Whether pixel (x, y) lies inside the inscribed ellipse.
  bool insideEllipse(std::int32_t x, std::int32_t y) const;

  std::unique_ptr<std::uint32_t[]> words_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PIXMAP_H_
