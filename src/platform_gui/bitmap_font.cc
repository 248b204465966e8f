/*
 * Measures and draws text with glyphs cut from one skin image. glyphString lists a code page's
 * characters, fromSkin pairs them with the column edges in the image's text chunk and refuses
 * edges that do not fit, and the constructor indexes the result. stringWidth and drawText share
 * that lookup and the same edges, so a measured width equals the distance drawText advances.
 */
#include "platform_gui/bitmap_font.h"

#include <charconv>

#include "platform_gui/skin_library.h"

namespace platform {
namespace {

// The 1987 edition of ISO 8859-7 leaves these codes of the printable range
// undefined.
bool absentFromGreek1987(int code) {
  return code == 0xA4 || code == 0xA5 || code == 0xAA || code == 0xAE || code == 0xD2 || code == 0xFF;
}

// Decimal numbers separated by blanks; false on anything else.
bool parseEdges(const std::string& text, std::vector<int>& edges) {
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    if (*at == ' ') {
      ++at;
      continue;
    }
    int value = 0;
    auto [next, ec] = std::from_chars(at, end, value);
    if (ec != std::errc() || (next < end && *next != ' ')) return false;
    edges.push_back(value);
    at = next;
  }
  return true;
}

}  // namespace

std::u16string glyphString(int codePage) {
  std::u16string glyphs;
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code > 0x7E && code < 0xA1) continue;
    // Six codes drop out here, so page 3 has 184 glyphs instead of 190 and needs 185 edges.
    if (codePage == 3 && absentFromGreek1987(code)) continue;
    glyphs.push_back(static_cast<char16_t>(code));
  }
  return glyphs;
}

BitmapFont::BitmapFont(std::unique_ptr<Surface> strip, std::u16string glyphs, std::vector<int> edges)
    : strip_(std::move(strip)), glyphs_(std::move(glyphs)), edges_(std::move(edges)), indexByCode_(0x100, -1) {
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    // The first of two equal glyphs wins, as in the scan that glyphIndex makes for codes from
    // 0x100 up.
    if (glyphs_[i] < 0x100 && indexByCode_[glyphs_[i]] < 0) indexByCode_[glyphs_[i]] = static_cast<int>(i);
  }
}

std::unique_ptr<BitmapFont> BitmapFont::fromSkin(const SkinImage& image, std::u16string glyphs) {
  const std::string* chunk = image.textValue("glyph-x");
  std::vector<int> edges;
  // The count is checked before front() and back() are used: at least one edge is required, so the
  // vector cannot be empty there.
  if (chunk == nullptr || !parseEdges(*chunk, edges) || edges.size() != glyphs.size() + 1) return nullptr;
  if (edges.front() < 0 || edges.back() > image.width) return nullptr;
  for (size_t i = 1; i < edges.size(); ++i) {
    // With the first and last edge in bounds, a strict rise keeps every edge inside the strip and
    // every glyph at least one column wide.
    if (edges[i] <= edges[i - 1]) return nullptr;
  }
  return std::make_unique<BitmapFont>(Surface::fromSkin(image), std::move(glyphs), std::move(edges));
}

int BitmapFont::glyphIndex(char16_t c) const {
  if (c < 0x100) return indexByCode_[c];
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    if (glyphs_[i] == c) return static_cast<int>(i);
  }
  return -1;
}

int BitmapFont::stringWidth(std::u16string_view text) const {
  int width = 0;
  for (char16_t c : text) {
    const int i = glyphIndex(c);
    if (i >= 0) width += edges_[i + 1] - edges_[i];
  }
  return width;
}

void BitmapFont::drawText(Surface& target, int x, int y, std::u16string_view text) const {
  const int h = height();
  for (char16_t c : text) {
    const int i = glyphIndex(c);
    if (i < 0) continue;
    const int w = edges_[i + 1] - edges_[i];
    target.blt(Rect{x, y, x + w, y + h}, *strip_, Rect{edges_[i], 0, edges_[i + 1], h}, kBltKeySource);
    x += w;
  }
}

}  // namespace platform
