/*
 * Loads DejaVu Sans through FreeType and draws text with it into 32-bit pixel buffers. createFont
 * opens a face, scales it to a cell height and wraps it in a FreeTypeFont, which renders each
 * character on first use and keeps the result. Opening and closing faces share one process-wide
 * library and its mutex.
 */
#include "platform_gui/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

constexpr int kDefaultHeight = 16;

std::string fontPath(bool bold) {
  const char* dir = std::getenv("AMBREL_FONT_DIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/usr/share/fonts/truetype/dejavu";
  return path + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

// The FreeType library of the process; faces are opened under its mutex.
struct Library {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool failed = false;
};

// Made on first use and never freed, so a font destroyed late in the process still finds the
// mutex. A failed start is remembered and not tried again.
Library& library() {
  static Library* l = [] {
    auto* lib = new Library;
    lib->failed = FT_Init_FreeType(&lib->library) != 0;
    return lib;
  }();
  return *l;
}

struct Glyph {
  int left = 0;
  int top = 0;  // above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;
};

// Owns its face. The glyph cache has no lock, so a font must not be used by two threads at once.
class FreeTypeFont : public Font {
 public:
  FreeTypeFont(FT_Face face, int cellHeight, int baseline)
      : face_(face), cellHeight_(cellHeight), baseline_(baseline) {}
  ~FreeTypeFont() override {
    std::lock_guard<std::mutex> lock(library().mutex);
    FT_Done_Face(face_);
  }

  int cellHeight() const override { return cellHeight_; }
  int baseline() const override { return baseline_; }

  // Adds up the same advances that draw steps by, so measured and drawn widths agree.
  int advance(std::u16string_view text) override {
    int sum = 0;
    for (char16_t c : text) sum += glyph(c).advance;
    return sum;
  }

  void draw(uint32_t* pixels, int stride, const Rect& clip, int x, int top,
            std::u16string_view text, uint32_t rgb) override {
    int baselineY = top + baseline_;
    for (char16_t c : text) {
      const Glyph& g = glyph(c);
      int gx = x + g.left, gy = baselineY - g.top;
      // Cutting the glyph to the clip is the only bounds check, so the clip must lie within the
      // pixel buffer.
      Rect area = intersect(Rect{gx, gy, gx + g.width, gy + g.rows}, clip);
      for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* in = g.coverage.data() + static_cast<size_t>(y - gy) * g.width;
        uint32_t* out = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int px = area.left; px < area.right; ++px) {
          uint32_t a = in[px - gx];
          if (a != 0) out[px] = blend(out[px], rgb, a);
        }
      }
      x += g.advance;
    }
  }

 private:
  static uint32_t blend(uint32_t under, uint32_t over, uint32_t alpha) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t u = under >> shift & 0xFF, o = over >> shift & 0xFF;
      // Adding 127 rounds the division: 200 over 100 at alpha 128 gives 38427 / 255 = 150. The top
      // byte of the result stays 0.
      result |= ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
  }

  const Glyph& glyph(char16_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    // The entry exists before loading, so a character that fails stays an empty glyph of no width
    // and is not retried. References to it survive later insertions, as unordered_map does not
    // move its elements.
    Glyph& g = glyphs_[c];
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER) == 0) {
      FT_GlyphSlot slot = face_->glyph;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(slot->bitmap.width);
      g.rows = static_cast<int>(slot->bitmap.rows);
      // FreeType counts advances in 64ths of a pixel: 640 becomes 10.
      g.advance = static_cast<int>(slot->advance.x >> 6);
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      for (int y = 0; y < g.rows; ++y) {
        // FreeType's rows may be padded, so they are stepped by pitch and stored packed at the
        // glyph's width.
        const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
        std::copy(row, row + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
      }
    }
    return g;
  }

  FT_Face face_;
  int cellHeight_;
  int baseline_;
  std::unordered_map<char16_t, Glyph> glyphs_;
};

}  // namespace

std::unique_ptr<Font> createFont(int height, int weight, std::u16string_view /*face*/) {
  // The sign of the height is dropped: 16 and -16 both ask for a cell of 16.
  int cell = height == 0 ? kDefaultHeight : std::abs(height);
  Library& lib = library();
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.failed || FT_New_Face(lib.library, fontPath(weight >= 600).c_str(), 0, &face) != 0) {
      return nullptr;
    }
  }
  // The cell (ascender plus descender) is scaled to the height asked for.
  int64_t a = face->ascender, d = -face->descender;
  // Adding half the divisor rounds to the nearest 64th. With 2048 units, ascender 1500 and
  // descender -500, a cell of 16 gives 1049, about 16.4 pixels, and the baseline below is 12. At
  // 72 dpi a point is one pixel.
  int64_t size = (cell * 64 * static_cast<int64_t>(face->units_per_EM) + (a + d) / 2) / (a + d);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size), 72, 72);
  int baseline = static_cast<int>(std::floor(static_cast<double>(cell) * a / (a + d) + 0.5));
  return std::make_unique<FreeTypeFont>(face, cell, baseline);
}

// The font is made once and released from its owner, because setDefaultFont is given the bare
// pointer.
Font* guiDefaultFont() {
  static Font* font = [] {
    Font* f = createFont(0, kFwNormal, u"tahoma").release();
    setDefaultFont(f);
    return f;
  }();
  return font;
}

}  // namespace platform
