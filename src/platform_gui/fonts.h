// Fonts for DCs by FreeType: every face is DejaVu Sans, weights of 600 and
// more DejaVu Sans Bold, anti-aliased, each glyph rendered once.
#ifndef AMBREL_PLATFORM_GUI_FONTS_H_
#define AMBREL_PLATFORM_GUI_FONTS_H_

#include <memory>
#include <string_view>

#include "platform/dc.h"

namespace platform {

constexpr int kFwNormal = 400;
constexpr int kFwBold = 700;

// A positive height is the cell height as in GDI (getTextExtent's cy); 0
// is the default height, 16. The face name is accepted and not used. Null
// when the font files cannot be loaded.
std::unique_ptr<Font> createFont(int height, int weight, std::u16string_view face);

// The default font of DCs and controls (height 16, normal weight), made on
// first use and also set with setDefaultFont.
Font* guiDefaultFont();

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_FONTS_H_
