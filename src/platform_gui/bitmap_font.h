// Bitmap fonts: a strip of glyphs side by side on one surface, drawn keyed.
// Glyph i of the glyph string spans the strip's columns [x[i], x[i + 1]).
#ifndef AMBREL_PLATFORM_GUI_BITMAP_FONT_H_
#define AMBREL_PLATFORM_GUI_BITMAP_FONT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_gui/surface.h"

namespace platform {

struct SkinImage;

// The glyph string of a code page (0 ISO 8859-1, 1 -2, 2 -5, 3 -7 of 1987,
// 4 -9): the codes 0x20-0x7E and 0xA1-0xFF that the page defines, in order.
std::u16string glyphString(int codePage);

class BitmapFont {
 public:
  // `edges` holds one more entry than `glyphs`, increasing, within the strip.
  BitmapFont(std::unique_ptr<Surface> strip, std::u16string glyphs, std::vector<int> edges);

  // A font from a skin glyph strip and its "glyph-x" text chunk; null when
  // the chunk is missing or does not give glyphs.size() + 1 increasing
  // positions from 0 up to at most the strip's width.
  static std::unique_ptr<BitmapFont> fromSkin(const SkinImage& image, std::u16string glyphs);

  const Surface& strip() const { return *strip_; }
  const std::vector<int>& edges() const { return edges_; }
  int height() const { return strip_->height(); }
  // The sum of the glyphs' widths; characters without a glyph add nothing.
  int stringWidth(std::u16string_view text) const;
  // Draws the glyphs with their top-left at (x, y), key pixels skipped;
  // characters without a glyph are skipped without advancing.
  void drawText(Surface& target, int x, int y, std::u16string_view text) const;

 private:
  // The glyph index of a character, or -1.
  int glyphIndex(char16_t c) const;

  std::unique_ptr<Surface> strip_;
  std::u16string glyphs_;
  std::vector<int> edges_;
  std::vector<int> indexByCode_;  // for codes below 0x100
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_BITMAP_FONT_H_
