/*
 * Keeps an off-screen back buffer and renders a bordered bitmap font from an outline font. Glyphs
 * are drawn side by side into a 32-bit scratch strip, then each pixel is sorted into white ink,
 * black border or colour key. The font is made once, at construction; resizing replaces the back
 * buffer alone.
 */
#include "platform_gui/surface_display.h"

#include "platform/dc.h"
#include "platform_gui/fonts.h"

namespace platform {
namespace {

constexpr int kSystemFontHeight = 16;

}  // namespace

std::unique_ptr<BitmapFont> makeSystemFontBorder() {
  std::unique_ptr<Font> font = createFont(kSystemFontHeight, kFwBold, u"DejaVu Sans");
  if (font == nullptr) return nullptr;
  const std::u16string glyphs = glyphString(0);
  // Each glyph gets a column of border on both sides.
  std::vector<int> edges{0};
  // Advances of 7 and 9 give edges 0, 9, 20: glyph i spans edges[i] to edges[i + 1], so there is
  // one edge more than glyphs.
  for (char16_t c : glyphs) edges.push_back(edges.back() + font->advance(std::u16string_view(&c, 1)) + 2);
  const int width = edges.back();
  // White glyphs on black give the coverage; the border rings what is at
  // least half covered.
  std::vector<uint32_t> coverage(static_cast<size_t>(width) * kSystemFontHeight, 0);
  const Rect whole{0, 0, width, kSystemFontHeight};
  for (size_t i = 0; i < glyphs.size(); ++i) {
    font->draw(coverage.data(), width, whole, edges[i] + 1, 0, std::u16string_view(&glyphs[i], 1), 0xFFFFFF);
  }
  auto inked = [&](int x, int y) {
    return x >= 0 && x < width && y >= 0 && y < kSystemFontHeight &&
           (coverage[static_cast<size_t>(y) * width + x] & 0xFF) >= 128;
  };
  auto strip = std::make_unique<Surface>(width, kSystemFontHeight);
  for (int y = 0; y < kSystemFontHeight; ++y) {
    uint16_t* row = strip->row(y);
    for (int x = 0; x < width; ++x) {
      bool ringed = false;
      for (int dy = -1; dy <= 1 && !ringed; ++dy) {
        for (int dx = -1; dx <= 1 && !ringed; ++dx) ringed = inked(x + dx, y + dy);
      }
      // Ink is tested first because an inked pixel also counts as ringed by itself.
      row[x] = inked(x, y) ? 0xFFFF : ringed ? 0x0000 : kColourKey565;
    }
  }
  return std::make_unique<BitmapFont>(std::move(strip), glyphs, std::move(edges));
}

Display::Display(int width, int height)
    : backBuffer_(std::make_unique<Surface>(width, height)), systemFont_(makeSystemFontBorder()) {}

Display::~Display() = default;

void Display::resize(int width, int height) {
  // Freeing the old buffer first avoids holding both at once; references taken from backBuffer()
  // dangle afterwards.
  backBuffer_.reset();
  backBuffer_ = std::make_unique<Surface>(width, height);
}

}  // namespace platform
