/*
 * Picks a glyph strip by kind, code page and screen size and hands out the decoded font. Drawing
 * goes through font, measuring through measuringFont, and both reach the shared cache in strip.
 * The returned pointers belong to this object or, for the system font, to its creator, so callers
 * must not delete them.
 */
#include "app/FontStorage.h"

#include "app/ScreenMetrics.h"
#include "platform_gui/bitmap_font.h"
#include "platform_gui/skin_library.h"

namespace korvane {
namespace {

// Indexed by code page. There is no entry for page 4, so font must redirect that page before
// indexing.
constexpr int kLargeStrips[] = {100, 101, 178, 176};
constexpr int kSmallStrips[] = {142, 143, 179, 177, 181};
constexpr int kSymbolStrip = 144;

}  // namespace

FontStorage::FontStorage(platform::SkinLibrary& skinLibrary, const platform::BitmapFont* systemFont)
    : skinLibrary_(skinLibrary), systemFont_(systemFont) {}

FontStorage::~FontStorage() = default;

// Decoding a strip is most of the cost of a font, and a start draws with
// few of them: each is decoded when first asked for, once.
const platform::BitmapFont* FontStorage::strip(int id, int codePage) const {
  // The key is the id alone, so an id must always come with the same code page; the first call
  // decides the glyph string.
  auto found = strips_.find(id);
  if (found == strips_.end()) {
    std::unique_ptr<platform::BitmapFont> font;
    if (const platform::SkinImage* image = skinLibrary_.image(id)) {
      font = platform::BitmapFont::fromSkin(*image, platform::glyphString(codePage));
    }
    // A null font is stored too, so a missing strip is not looked up again.
    found = strips_.emplace(id, std::move(font)).first;
  }
  return found->second.get();
}

const platform::BitmapFont* FontStorage::font(int kind, int codePage) const {
  // Applies to every kind: even the system font is refused for a page out of range.
  if (codePage < 0 || codePage >= kCodePageCount) return nullptr;
  const bool large = isLargeScreen();
  switch (kind) {
    case 0:
      return systemFont_;
    case 1:
      if (!large) return systemFont_;
      // There is no kind-1 Latin-5 strip; the kind-2 one draws those texts.
      return codePage == 4 ? strip(kSmallStrips[4], 4) : strip(kLargeStrips[codePage], codePage);
    case 2:
      return strip(kSmallStrips[codePage], codePage);
    case 3:
      return strip(kSymbolStrip, 0);
    default:
      return nullptr;
  }
}

// Takes no code page: kinds 1 and 2 are measured with their page 1 strips, whichever page the text
// is drawn with.
const platform::BitmapFont* FontStorage::measuringFont(int kind) const {
  switch (kind) {
    case 0:
      return systemFont_;
    case 1:
      return isLargeScreen() ? strip(kLargeStrips[1], 1) : systemFont_;
    case 2:
      return strip(kSmallStrips[1], 1);
    case 3:
      return strip(kSymbolStrip, 0);
    default:
      return nullptr;
  }
}

int FontStorage::textWidth(int kind, std::u16string_view text) const {
  const platform::BitmapFont* measuring = measuringFont(kind);
  return measuring == nullptr ? 0 : measuring->stringWidth(text);
}

int FontStorage::height(int kind) const {
  const platform::BitmapFont* measuring = measuringFont(kind);
  return measuring == nullptr ? 0 : measuring->height();
}

}  // namespace korvane
