// PixmapText: a pixmap that renders lines of text with a font-pool face
// into an image that grows to fit them. With the box surround the image is
// rebuilt from the text alone at each drawText, in the background colour;
// otherwise an existing image never grows and later lines are clipped to it.
#ifndef AMBREL_RENDER_PIXMAP_TEXT_H_
#define AMBREL_RENDER_PIXMAP_TEXT_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "render/pixmap.h"

namespace ptolemaios {

class PoolFont;
class TextAtom;

class PixmapText : public Pixmap {
 public:
  PixmapText();
  ~PixmapText() override;

  void setPool(PoolFont* pool);
  // Selects the face for the following texts; -1 without a pool.
  void selectFont(const char16_t* family, const char16_t* style, std::int32_t size);
  std::int32_t face() const { return face_; }

  // Draws the lines of `text` ("\n" between them; empty lines are dropped)
  // from `anchor` downwards with the text flags `flags`. Nothing without a
  // pool, a face or text. A layout failure propagates.
  void drawText(std::u16string_view text, TmPoint<int> anchor, std::uint32_t flags);
  // Draws one line at `anchor`, sizing the image as described above;
  // returns the line's box height in pixels.
  std::int32_t drawLine(std::u16string_view line, TmPoint<int> anchor, std::uint32_t flags);

  // The glyphs' fill; black at first.
  nolt::Colour textColour = nolt::Colour::fromRgbValue(0);
  // The glyphs' outline and the box surround's background; black at first.
  nolt::Colour backColour = nolt::Colour::fromRgbValue(0);

 private:
  std::unique_ptr<TextAtom> atom_;
  PoolFont* fontPool_ = nullptr;
  std::int32_t face_ = -1;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PIXMAP_TEXT_H_
