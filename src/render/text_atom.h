// TextAtom: lays out one line of text with the glyphs of a font-pool face
// and draws it anti-aliased into a pixel buffer. Laying out and drawing are
// two calls, so that the caller can first paint a box, a bubble or an
// underline at the returned corners. Inside the atom coordinates are 26.6
// (1/64 pixel); the corners are whole pixels, x to the right, y downwards.
#ifndef AMBREL_RENDER_TEXT_ATOM_H_
#define AMBREL_RENDER_TEXT_ATOM_H_

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/colour.h"
#include "foundation/tm_point.h"

namespace ptolemaios {

class GlyphBitmaps;
class GlyphRuns;
class GlyphStrokes;
class PixmapData;
class PoolFont;
struct GlyphArray;

// The text-style word of the text drawers.
namespace text_flags {
// Bits 0-7: fixed advance ratio r (each cell r x size / 64 pixels), 0 for
// proportional spacing.
constexpr std::uint32_t kAdvanceRatioMask = 0xFF;
// Bits 8-15: outline radius in 1/64 pixel, with the outline surround.
constexpr int kOutlineRadiusShift = 8;
constexpr std::uint32_t kUnderline = 1u << 16;
// Bits 24-25: 2 centre, 3 right, else left.
constexpr int kHorizontalShift = 24;
// Bits 26-27: 1 top, 2 middle, else bottom.
constexpr int kVerticalShift = 26;
// Bits 28-30: the surround.
constexpr int kSurroundShift = 28;
enum Surround : std::uint32_t { kBox = 2, kOutline = 3, kBubble = 4 };

constexpr std::uint32_t surround(std::uint32_t flags) { return (flags >> kSurroundShift) & 7; }
}  // namespace text_flags

class TextAtom {
 public:
  // The box of the last layout in target pixels.
  struct Corners {
    TmPoint<int> bottomLeft{INT_MAX, INT_MAX};   // where the text starts, bottom edge
    TmPoint<int> bottomRight{INT_MAX, INT_MAX};  // end of the text, bottom edge
    TmPoint<int> topLeft{INT_MAX, INT_MAX};      // above bottomLeft
  };

  TextAtom();
  virtual ~TextAtom();
  TextAtom(const TextAtom&) = delete;
  TextAtom& operator=(const TextAtom&) = delete;

  // Set by the owner before the first layout.
  void setPool(PoolFont* pool) { fontPool_ = pool; }

  // Fetches and places the glyphs of `text` (one glyph per UTF-16 unit) in
  // face `face` along `direction` (null, or dy = 0: left to right) and
  // returns the box, whose corner given by the alignment flags lies at
  // `anchor`. Throws nolt::exception when the face is not in the cache or a
  // glyph cannot be fetched; the corners then keep their values. A text's
  // glyphs and pen offsets are kept for its later layouts in the same face
  // and spacing until the font pool's faces change.
  const Corners& loadText(std::int32_t face, std::u16string_view text, TmPoint<int> anchor, std::uint32_t flags,
                          const TmPoint<int>* direction);
  // Renders the glyphs of the last layout into `target` (the same height the
  // box was computed for): the outline under the fill when the layout asked
  // for one. It moves the glyphs in place, so it runs once per layout. A
  // glyph that cannot be copied, stroked or rendered is skipped. The bitmaps are
  // kept for the next few frames, where the same glyph at the same angle and
  // fraction of a pixel is not rendered again. A turned text's glyphs are
  // each turned by the whole degree nearest to its direction and placed at
  // their own origins rounded to a quarter pixel; their outline is the kept
  // stroke of the unturned glyph, turned and placed.
  void draw(PixmapData& target, nolt::Colour fill, nolt::Colour outline);
  // Starts a frame: the bitmaps not drawn in any of the last few frames
  // are dropped.
  void startFrame();
  // The underline's ends for the last layout in `out[0]`, `out[1]`; returns
  // its thickness, 26.6.
  std::int32_t underline(TmPoint<int> out[2]) const;

  const Corners& corners() const { return corners_; }
  std::int32_t glyphCount() const;

 private:
  PoolFont* fontPool_ = nullptr;
  std::unique_ptr<GlyphArray> glyphs_;
  std::unique_ptr<GlyphBitmaps> bitmaps_;
  std::unique_ptr<GlyphStrokes> strokes_;
  std::unique_ptr<GlyphRuns> runs_;
  // The font pool's generations the bitmaps and strokes, and the runs,
  // belong to.
  std::uint32_t poolGeneration_ = 0;
  std::uint32_t runsGeneration_ = 0;
  std::int32_t face_ = -1;
  Corners corners_;
  std::int32_t marginX_ = 0;
  std::int32_t marginY_ = 0;
  std::int32_t outlineRadius_ = 0;
  std::int32_t sine_ = 0;
  std::int32_t cosine_ = 0x10000;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_TEXT_ATOM_H_
