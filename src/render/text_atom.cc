#include "render/text_atom.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/exception.h"
#include "foundation/int_math.h"
#include "foundation/site_log.h"
#include "platform/mul_div.h"
#include "render/glyph_source.h"
#include "render/pixmap_data.h"
#include "render/pool_font.h"

// After glyph_source.h, which brings ft2build.h.
#include FT_GLYPH_H
#include FT_STROKER_H

namespace ptolemaios {

// The glyph copies of the last layout, each placed (and, once drawn,
// turned) in place; released with the array.
struct GlyphArray {
  struct GlyphData {
    FT_UInt glyphIndex;
    FT_Glyph glyph;
  };

  ~GlyphArray() { clear(); }
  void clear() {
    for (GlyphData& entry : entries) FT_Done_Glyph(entry.glyph);
    entries.clear();
  }

  std::vector<GlyphData> entries;
};

namespace {

std::int32_t shifted(std::int64_t product, int shift) { return static_cast<std::int32_t>(product >> shift); }

// Blends the coverage bytes of a rendered glyph into the target: its top row
// on target row height - top, its first column on column left.
void blendGlyphBitmap(const FT_BitmapGlyph glyph, PixmapData& target, nolt::Colour colour) {
  const FT_Bitmap& bitmap = glyph->bitmap;
  const std::int32_t top = target.height - glyph->top;
  const std::int32_t rowBegin = std::max(0, -top);
  const std::int32_t rowEnd = std::min(static_cast<std::int32_t>(bitmap.rows), target.height - top);
  const std::int32_t columnBegin = std::max(0, -glyph->left);
  const std::int32_t columnEnd = std::min(static_cast<std::int32_t>(bitmap.width), target.width - glyph->left);
  for (std::int32_t row = rowBegin; row < rowEnd; ++row) {
    const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(top + row) * target.width + glyph->left;
    for (std::int32_t column = columnBegin; column < columnEnd; ++column) {
      const std::uint32_t alpha = coverage[column];
      if (alpha != 0) line[column] = nolt::Colour::fromRaw(line[column]).blend(colour, alpha).value();
    }
  }
}

// Renders a glyph (left as it is) to coverage bytes and blends them.
void renderGlyph(FT_Glyph glyph, PixmapData& target, nolt::Colour colour) {
  FT_Glyph bitmap = glyph;
  if (FT_Glyph_To_Bitmap(&bitmap, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0) return;
  blendGlyphBitmap(reinterpret_cast<FT_BitmapGlyph>(bitmap), target, colour);
  FT_Done_Glyph(bitmap);
}

}  // namespace

TextAtom::TextAtom() : glyphs_(std::make_unique<GlyphArray>()) {}

TextAtom::~TextAtom() = default;

std::int32_t TextAtom::glyphCount() const { return static_cast<std::int32_t>(glyphs_->entries.size()); }

const TextAtom::Corners& TextAtom::loadText(std::int32_t face, std::u16string_view text, TmPoint<int> anchor,
                                            std::uint32_t flags, const TmPoint<int>* direction) {
  face_ = face;
  glyphs_->clear();
  const GlyphSource source = fontPool_ != nullptr ? fontPool_->glyphSource(face) : GlyphSource();
  if (source.file == nullptr) NOLT_THROW(nolt::exception, "TextAtom::loadText - can't retrieve font from the cache.");
  const std::uint32_t surround = text_flags::surround(flags);
  const bool boxed = surround == text_flags::kBox || surround == text_flags::kBubble;
  marginX_ = boxed ? 3 * 64 : 0;
  marginY_ = boxed ? 64 : 0;
  outlineRadius_ = surround == text_flags::kOutline ? static_cast<std::int32_t>((flags >> 8) & 0xFF) : 0;
  const std::int32_t fixedAdvance = static_cast<std::int32_t>(flags & text_flags::kAdvanceRatioMask) * source.size;

  sine_ = 0;
  cosine_ = 0x10000;
  if (direction != nullptr && direction->y != 0) {
    const std::int32_t length = nolt::hypotInt(direction->x, direction->y);
    sine_ = -platform::mulDiv(0x10000, direction->y, length);
    cosine_ = platform::mulDiv(0x10000, direction->x, length);
  }
  const bool kerning = fixedAdvance == 0 && FT_HAS_KERNING(source.face);

  glyphs_->entries.reserve(text.size());
  std::int32_t pen = 0;
  FT_UInt previous = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const FT_UInt index = source.glyphIndex(text[i]);
    FT_Glyph cached = source.glyph(index);
    if (cached == nullptr) NOLT_THROW(nolt::exception, "TextAtom::loadText - can't get glyph.");
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(cached, &copy) != 0) NOLT_THROW(nolt::exception, "TextAtom::loadText - can't copy glyph.");
    glyphs_->entries.push_back({index, copy});
    std::int32_t offset = pen;
    if (fixedAdvance != 0) {
      offset = fixedAdvance / 2 + pen - static_cast<std::int32_t>(cached->advance.x >> 11);
    } else if (kerning && i > 0 && index != 0) {
      FT_Vector delta{};
      if (FT_Get_Kerning(source.face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) {
        offset = pen + static_cast<std::int32_t>(delta.x);
      }
    }
    FT_Vector move{offset, 0};
    FT_Glyph_Transform(copy, nullptr, &move);
    pen = fixedAdvance != 0 ? pen + fixedAdvance : offset + static_cast<std::int32_t>(cached->advance.x >> 10);
    previous = index;
  }

  const std::int64_t width = pen + 2 * marginX_;
  const std::int64_t height = 2 * marginY_ - source.descent + source.ascent;
  std::int32_t x = anchor.x * 64;
  std::int32_t y = anchor.y * 64;
  const std::uint32_t vertical = (flags >> text_flags::kVerticalShift) & 3;
  if (vertical == 1 || vertical == 2) {
    const int shift = vertical == 1 ? 16 : 17;
    x += shifted(sine_ * height, shift);
    y += shifted(cosine_ * height, shift);
  }
  const std::uint32_t horizontal = (flags >> text_flags::kHorizontalShift) & 3;
  if (horizontal == 2 || horizontal == 3) {
    const int shift = horizontal == 3 ? 16 : 17;
    x -= shifted(cosine_ * width, shift);
    y += shifted(sine_ * width, shift);
  }
  corners_.bottomLeft = {x >> 6, y >> 6};
  corners_.bottomRight = {(x + shifted(cosine_ * width, 16)) >> 6, (y - shifted(sine_ * width, 16)) >> 6};
  corners_.topLeft = {(x - shifted(sine_ * height, 16)) >> 6, (y - shifted(cosine_ * height, 16)) >> 6};
  return corners_;
}

void TextAtom::draw(PixmapData& target, nolt::Colour fill, nolt::Colour outline) {
  if (target.isEmpty() || glyphs_->entries.empty()) return;
  const GlyphSource source = fontPool_ != nullptr ? fontPool_->glyphSource(face_) : GlyphSource();
  FT_Matrix matrix{cosine_, -sine_, sine_, cosine_};
  const std::int64_t baseline = marginY_ - source.descent;
  FT_Vector delta{shifted(cosine_ * std::int64_t{marginX_} - sine_ * baseline, 16) + corners_.bottomLeft.x * 64,
                  shifted(cosine_ * baseline + sine_ * std::int64_t{marginX_}, 16) +
                      (target.height - corners_.bottomLeft.y) * 64};
  for (GlyphArray::GlyphData& entry : glyphs_->entries) FT_Glyph_Transform(entry.glyph, &matrix, &delta);

  FT_Stroker stroker = nullptr;
  if (outlineRadius_ != 0 && source.library != nullptr && FT_Stroker_New(source.library, &stroker) == 0) {
    FT_Stroker_Set(stroker, outlineRadius_, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    for (GlyphArray::GlyphData& entry : glyphs_->entries) {
      FT_Glyph stroked = nullptr;
      if (FT_Glyph_Copy(entry.glyph, &stroked) != 0) continue;
      if (FT_Glyph_Stroke(&stroked, stroker, 1) == 0 &&
          FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        blendGlyphBitmap(reinterpret_cast<FT_BitmapGlyph>(stroked), target, outline);
      }
      FT_Done_Glyph(stroked);
    }
    FT_Stroker_Done(stroker);
  }
  for (GlyphArray::GlyphData& entry : glyphs_->entries) renderGlyph(entry.glyph, target, fill);
}

std::int32_t TextAtom::underline(TmPoint<int> out[2]) const {
  const GlyphSource source = fontPool_ != nullptr ? fontPool_->glyphSource(face_) : GlyphSource();
  if (source.face == nullptr) {
    out[0] = corners_.bottomLeft;
    out[1] = corners_.bottomRight;
    return 0;
  }
  const std::int32_t position = platform::mulDiv(source.face->underline_position, source.lineHeight, source.face->height);
  const TmPoint<int> offset{shifted(std::int64_t{position} * sine_, 22), shifted(std::int64_t{position} * cosine_, 22)};
  out[0] = {corners_.bottomLeft.x + offset.x, corners_.bottomLeft.y + offset.y};
  out[1] = {corners_.bottomRight.x + offset.x, corners_.bottomRight.y + offset.y};
  return platform::mulDiv(source.face->underline_thickness, source.lineHeight, source.face->height);
}

}  // namespace ptolemaios
