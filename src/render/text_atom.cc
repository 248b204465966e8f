#include "render/text_atom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

#include "foundation/exception.h"
#include "foundation/int_math.h"
#include "foundation/site_log.h"
#include "platform/mul_div.h"
#include "render/compose_avx2.h"
#include "render/coverage_blend.h"
#include "render/coverage_blend_avx2.h"
#include "render/glyph_bitmaps.h"
#include "render/glyph_runs.h"
#include "render/glyph_source.h"
#include "render/glyph_strokes.h"
#include "render/pixmap_data.h"
#include "render/placed_outline.h"
#include "render/pool_font.h"

// After glyph_source.h, which brings ft2build.h.
#include FT_GLYPH_H
#include FT_STROKER_H

namespace ptolemaios {

// The glyphs of the last layout. A glyph is turned and moved into place in
// an outline of its own (outlines[i] for entries[i]) only when draw needs
// its outline (its bitmap is not kept); the outlines' arrays are reused by
// the later layouts.
struct GlyphArray {
  struct GlyphData {
    FT_UInt glyphIndex;
    // The placed outline, or null while none was needed.
    FT_Glyph glyph;
    // The pen offset along the text, 26.6.
    std::int32_t pen;
    // What is kept of the glyph, looked up by draw.
    KeptGlyph* kept;
    // Where the glyph is drawn, 26.6, y upwards from the target's bottom
    // row: the text's start for a straight text, the glyph's own origin for
    // a turned one. Its kept bitmaps are relative to its whole pixels.
    FT_Vector place;
  };

  void clear() { entries.clear(); }
  // As many outlines as there are entries.
  void growOutlines() {
    while (outlines.size() < entries.size()) outlines.push_back(std::make_unique<PlacedOutline>());
  }

  std::vector<GlyphData> entries;
  std::vector<std::unique_ptr<PlacedOutline>> outlines;
  // The entries' keys and what is kept of them, as draw looks them up.
  std::vector<GlyphKey> keys;
  std::vector<KeptGlyph*> kept;
  // The turned stroke of the glyph being drawn.
  PlacedOutline stroke;
};

namespace {

std::int32_t shifted(std::int64_t product, int shift) { return static_cast<std::int32_t>(product >> shift); }

// Blends the coverage bytes into the target: the bitmap's top row on target
// row height - top, its first column on column left. The zero padding of
// the rows is blended too where the target row has room for it (it leaves
// the pixels as they are), so that rows end on whole groups of four.
void blendGlyphBitmap(const GlyphBitmap& bitmap, std::int32_t left, std::int32_t top, PixmapData& target,
                      nolt::Colour colour) {
  top = target.height - top;
  const std::int32_t rowBegin = std::max(0, -top);
  const std::int32_t rowEnd = std::min(bitmap.rows, target.height - top);
  const std::int32_t columnBegin = std::max(0, -left);
  const std::int32_t columnEnd = std::min(bitmap.stride, target.width - left);
  const std::uint32_t word = colour.value();
  if (rowEnd <= rowBegin || columnEnd <= columnBegin) return;
  const std::uint8_t* coverage =
      bitmap.coverage.data() + static_cast<std::ptrdiff_t>(rowBegin) * bitmap.stride + columnBegin;
  std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(top + rowBegin) * target.width + left + columnBegin;
  if (hasAvx2()) {
    blendCoverageRowsAvx2(line, target.width, coverage, bitmap.stride, rowEnd - rowBegin, columnEnd - columnBegin,
                          word);
    return;
  }
  for (std::int32_t row = rowBegin; row < rowEnd; ++row, coverage += bitmap.stride, line += target.width) {
    blendCoverageRow(line, coverage, columnEnd - columnBegin, word);
  }
}

// Starts reading the bitmap's coverage bytes, a cache line at a time.
void prefetchBitmap(const GlyphBitmap& bitmap) {
  constexpr std::size_t kLine = 64;
  const std::uint8_t* const bytes = bitmap.coverage.data();
  for (std::size_t at = 0; at < bitmap.coverage.size(); at += kLine) __builtin_prefetch(bytes + at);
}

// The coverage of a rendered glyph, its offsets less the whole pixels
// `whole` of its position.
GlyphBitmap copyBitmap(const FT_BitmapGlyph glyph, FT_Vector whole) {
  const FT_Bitmap& source = glyph->bitmap;
  GlyphBitmap bitmap;
  bitmap.left = glyph->left - static_cast<std::int32_t>(whole.x);
  bitmap.top = glyph->top - static_cast<std::int32_t>(whole.y);
  bitmap.width = static_cast<std::int32_t>(source.width);
  bitmap.rows = static_cast<std::int32_t>(source.rows);
  bitmap.stride = (bitmap.width + 3) & ~3;
  bitmap.coverage.assign(static_cast<std::size_t>(bitmap.stride) * bitmap.rows, 0);
  for (std::int32_t row = 0; row < bitmap.rows; ++row) {
    std::copy_n(source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch, bitmap.width,
                bitmap.coverage.data() + static_cast<std::ptrdiff_t>(row) * bitmap.stride);
  }
  return bitmap;
}

// A turned text's glyphs are drawn turned by the whole degree nearest to
// the text's direction, each at its own place rounded to a quarter pixel,
// so that a map turning with the car finds the bitmaps of a glyph again in
// later frames and along other labels of about the same direction. The
// place of each glyph along the text stays exact to the quarter pixel; the
// turn of a glyph is off by half a degree at most, a tenth of a pixel
// across a glyph of twelve.
constexpr std::int32_t kPlaceQuantum = 16;  // 26.6

// The turn by the whole degree nearest to the direction (cosine, sine),
// 16.16: exact for the quarter turns.
FT_Matrix turnByDegrees(std::int32_t cosine, std::int32_t sine) {
  static const std::array<FT_Vector, 360> kTurns = [] {
    std::array<FT_Vector, 360> turns{};
    for (std::size_t degree = 0; degree < turns.size(); ++degree) {
      const double radians = static_cast<double>(degree) * std::numbers::pi / 180;
      turns[degree] = {std::lround(std::cos(radians) * 0x10000), std::lround(std::sin(radians) * 0x10000)};
    }
    return turns;
  }();
  const double degrees = std::atan2(static_cast<double>(sine), static_cast<double>(cosine)) * 180 / std::numbers::pi;
  const FT_Vector turn = kTurns[static_cast<std::size_t>((std::lround(degrees) + 360) % 360)];
  return FT_Matrix{turn.x, -turn.y, turn.y, turn.x};
}

// The glyphs of `text` in the source's face with their pen offsets: one
// glyph per unit, kerned when the face has kerning and the spacing is
// proportional, or each centred in its cell of `fixedAdvance`. Throws when a
// glyph cannot be fetched.
GlyphRun shape(const GlyphSource& source, std::u16string_view text, std::int32_t fixedAdvance) {
  const bool kerning = fixedAdvance == 0 && FT_HAS_KERNING(source.face);
  GlyphRun run;
  run.glyphs.reserve(text.size());
  std::int32_t pen = 0;
  FT_UInt previous = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const FT_UInt index = source.glyphIndex(text[i]);
    FT_Glyph cached = source.glyph(index);
    if (cached == nullptr) NOLT_THROW(nolt::exception, "TextAtom::loadText - can't get glyph.");
    std::int32_t offset = pen;
    if (fixedAdvance != 0) {
      offset = fixedAdvance / 2 + pen - static_cast<std::int32_t>(cached->advance.x >> 11);
    } else if (kerning && i > 0 && index != 0) {
      FT_Vector delta{};
      if (FT_Get_Kerning(source.face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) {
        offset = pen + static_cast<std::int32_t>(delta.x);
      }
    }
    run.glyphs.push_back({index, offset});
    pen = fixedAdvance != 0 ? pen + fixedAdvance : offset + static_cast<std::int32_t>(cached->advance.x >> 10);
    previous = index;
  }
  run.advance = pen;
  return run;
}

}  // namespace

TextAtom::TextAtom()
    : glyphs_(std::make_unique<GlyphArray>()),
      bitmaps_(std::make_unique<GlyphBitmaps>()),
      strokes_(std::make_unique<GlyphStrokes>()),
      runs_(std::make_unique<GlyphRuns>()) {}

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

  if (fontPool_->generation() != runsGeneration_) {
    runs_->clear();
    runsGeneration_ = fontPool_->generation();
  }
  const GlyphRun* run = runs_->find(source.file, source.size, fixedAdvance, text);
  if (run == nullptr) run = &runs_->add(source.file, source.size, fixedAdvance, text, shape(source, text, fixedAdvance));
  glyphs_->entries.reserve(run->glyphs.size());
  for (const GlyphRun::Glyph& glyph : run->glyphs) {
    glyphs_->entries.push_back({glyph.index, nullptr, glyph.pen, nullptr, {}});
  }
  const std::int32_t pen = run->advance;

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

void TextAtom::startFrame() { bitmaps_->startFrame(); }

void TextAtom::draw(PixmapData& target, nolt::Colour fill, nolt::Colour outline) {
  if (target.isEmpty() || glyphs_->entries.empty()) return;
  const GlyphSource source = fontPool_ != nullptr ? fontPool_->glyphSource(face_) : GlyphSource();
  if (fontPool_ != nullptr && fontPool_->generation() != poolGeneration_) {
    bitmaps_->clear();
    strokes_->clear();
    poolGeneration_ = fontPool_->generation();
  }
  const std::int64_t baseline = marginY_ - source.descent;
  const FT_Vector delta{
      shifted(cosine_ * std::int64_t{marginX_} - sine_ * baseline, 16) + corners_.bottomLeft.x * 64,
      shifted(cosine_ * baseline + sine_ * std::int64_t{marginX_}, 16) + (target.height - corners_.bottomLeft.y) * 64};
  // A straight text is drawn as laid out, its glyphs moved along by their
  // pen offsets, and kept relative to the whole pixels of its start. Each
  // glyph of a turned one is turned by whole degrees and placed on its own
  // (turnByDegrees).
  const bool straight = sine_ == 0 && cosine_ == 0x10000;
  const FT_Matrix matrix = straight ? FT_Matrix{0x10000, 0, 0, 0x10000} : turnByDegrees(cosine_, sine_);
  GlyphKey key{.file = source.file,
               .size = source.size,
               .cosine = static_cast<std::int32_t>(matrix.xx),
               .sine = static_cast<std::int32_t>(matrix.yx),
               .turned = !straight};
  bitmaps_->makeRoom(glyphs_->entries.size());
  glyphs_->keys.clear();
  for (GlyphArray::GlyphData& entry : glyphs_->entries) {
    FT_Vector origin = delta;
    if (straight) {
      key.pen = entry.pen;
    } else {
      origin.x += shifted(std::int64_t{cosine_} * entry.pen, 16);
      origin.y += shifted(std::int64_t{sine_} * entry.pen, 16);
      origin.x = (origin.x + kPlaceQuantum / 2) & -kPlaceQuantum;
      origin.y = (origin.y + kPlaceQuantum / 2) & -kPlaceQuantum;
    }
    entry.place = origin;
    key.index = entry.glyphIndex;
    key.fractionX = static_cast<std::int32_t>(origin.x & 63);
    key.fractionY = static_cast<std::int32_t>(origin.y & 63);
    glyphs_->keys.push_back(key);
  }
  glyphs_->kept.resize(glyphs_->keys.size());
  bitmaps_->lookUpAll(glyphs_->keys, glyphs_->kept);
  for (std::size_t i = 0; i < glyphs_->entries.size(); ++i) glyphs_->entries[i].kept = glyphs_->kept[i];
  // Each kept bitmap's bytes lie apart from the others': the reads of the
  // whole text's are started before the first glyph is blended, so that
  // their misses overlap instead of stalling one blend after the other.
  for (const KeptGlyph* kept : glyphs_->kept) {
    if (outlineRadius_ != 0 && kept->outline && kept->stroke == outlineRadius_) prefetchBitmap(*kept->outline);
    if (kept->fill) prefetchBitmap(*kept->fill);
  }
  // The glyph's outline in place; false when it cannot be placed.
  glyphs_->growOutlines();
  auto place = [&](GlyphArray::GlyphData& entry) {
    if (entry.glyph != nullptr) return true;
    PlacedOutline& outline = *glyphs_->outlines[static_cast<std::size_t>(&entry - glyphs_->entries.data())];
    const FT_Glyph cached = source.glyph(entry.glyphIndex);
    // A straight glyph is moved along by its pen offset, then to the
    // text's start; the identity turn leaves its points as they are.
    const FT_Vector move = straight ? FT_Vector{delta.x + entry.pen, delta.y} : entry.place;
    entry.glyph = outline.place(cached, matrix, move);
    return entry.glyph != nullptr;
  };
  auto blend = [&](const GlyphArray::GlyphData& entry, const GlyphBitmap& bitmap, nolt::Colour colour) {
    blendGlyphBitmap(bitmap, bitmap.left + static_cast<std::int32_t>(entry.place.x >> 6),
                     bitmap.top + static_cast<std::int32_t>(entry.place.y >> 6), target, colour);
  };
  // Keeps in `slot` and blends a bitmap FreeType rendered.
  auto blendRendered = [&](const GlyphArray::GlyphData& entry, std::optional<GlyphBitmap>& slot, FT_Glyph rendered,
                           nolt::Colour colour) {
    slot = copyBitmap(reinterpret_cast<FT_BitmapGlyph>(rendered), {entry.place.x >> 6, entry.place.y >> 6});
    blend(entry, *slot, colour);
  };

  if (outlineRadius_ != 0 && source.library != nullptr) {
    FT_Stroker stroker = nullptr;
    // The outline stroke of the glyph in place, null when it cannot be
    // made. A straight text's glyphs are stroked in place, the stroke
    // `owned` and released by the caller; a turned text's take the kept
    // stroke of the unturned glyph, turned and placed in the array's
    // stroke outline.
    auto stroke = [&](GlyphArray::GlyphData& entry, bool& owned) -> FT_Glyph {
      FT_Glyph stroked = nullptr;
      owned = straight;
      if (straight) {
        if (!place(entry) || FT_Glyph_Copy(entry.glyph, &stroked) != 0) return nullptr;
        if (FT_Glyph_Stroke(&stroked, stroker, 1) == 0) return stroked;
        FT_Done_Glyph(stroked);
        return nullptr;
      }
      const GlyphStrokes::Key key{source.file, source.size, entry.glyphIndex, outlineRadius_};
      FT_Glyph unturned = strokes_->find(key);
      if (unturned == nullptr) {
        const FT_Glyph cached = source.glyph(entry.glyphIndex);
        if (cached == nullptr || FT_Glyph_Copy(cached, &stroked) != 0) return nullptr;
        if (FT_Glyph_Stroke(&stroked, stroker, 1) != 0) {
          FT_Done_Glyph(stroked);
          return nullptr;
        }
        unturned = strokes_->add(key, stroked);
      }
      return glyphs_->stroke.place(unturned, matrix, entry.place);
    };
    for (GlyphArray::GlyphData& entry : glyphs_->entries) {
      KeptGlyph& kept = *entry.kept;
      if (kept.outline && kept.stroke == outlineRadius_) {
        blend(entry, *kept.outline, outline);
        continue;
      }
      if (stroker == nullptr) {
        if (FT_Stroker_New(source.library, &stroker) != 0) break;
        FT_Stroker_Set(stroker, outlineRadius_, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      }
      bool owned = false;
      FT_Glyph stroked = stroke(entry, owned);
      if (stroked == nullptr) continue;
      FT_Glyph bitmap = stroked;
      if (FT_Glyph_To_Bitmap(&bitmap, FT_RENDER_MODE_NORMAL, nullptr, 0) == 0) {
        kept.stroke = outlineRadius_;
        blendRendered(entry, kept.outline, bitmap, outline);
        FT_Done_Glyph(bitmap);
      }
      if (owned) FT_Done_Glyph(stroked);
    }
    if (stroker != nullptr) FT_Stroker_Done(stroker);
  }
  for (GlyphArray::GlyphData& entry : glyphs_->entries) {
    KeptGlyph& kept = *entry.kept;
    if (kept.fill) {
      blend(entry, *kept.fill, fill);
      continue;
    }
    if (!place(entry)) continue;
    FT_Glyph bitmap = entry.glyph;
    if (FT_Glyph_To_Bitmap(&bitmap, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0) continue;
    blendRendered(entry, kept.fill, bitmap, fill);
    FT_Done_Glyph(bitmap);
  }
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
