#include "render/text_atom_strokes.h"

#include <algorithm>

#include FT_STROKER_H

namespace ptolemaios {
namespace {

// 2^16 pixels, 26.6: further than any glyph reaches to the left or below
// its origin.
constexpr FT_Pos kFar = FT_Pos{1} << 22;

}  // namespace

std::size_t GlyphStrokes::KeyHash::operator()(const Key& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.file);
  for (std::uint32_t v : {static_cast<std::uint32_t>(key.size), static_cast<std::uint32_t>(key.index),
                          static_cast<std::uint32_t>(key.radius)}) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

bool GlyphStrokes::strokeGlyph(const GlyphSource& source, FT_Glyph glyph, std::int32_t radius, Stroke& out) {
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(source.library, &stroker) != 0) return false;
  FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  // The stroker halves sums of coordinates (the midpoints of conic
  // curves) truncating towards 0, which differs from halving the same sums
  // moved by whole units only when they are negative: stroked far in the
  // positive quarter and moved back, the stroke is the one of the glyph
  // placed anywhere on a target.
  FT_Vector far{kFar, kFar};
  FT_Glyph stroked = nullptr;
  bool done = FT_Glyph_Copy(glyph, &stroked) == 0 && FT_Glyph_Transform(stroked, nullptr, &far) == 0 &&
              FT_Glyph_Stroke(&stroked, stroker, 1) == 0 && stroked->format == FT_GLYPH_FORMAT_OUTLINE;
  if (done) {
    const FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(stroked)->outline;
    out.points.assign(outline.points, outline.points + outline.n_points);
    for (FT_Vector& point : out.points) {
      point.x -= kFar;
      point.y -= kFar;
    }
    out.tags.assign(outline.tags, outline.tags + outline.n_points);
    out.contours.assign(outline.contours, outline.contours + outline.n_contours);
    out.flags = outline.flags;
  }
  FT_Done_Glyph(stroked);
  FT_Stroker_Done(stroker);
  return done;
}

FT_Glyph GlyphStrokes::copy(const GlyphSource& source, FT_UInt index, std::int32_t radius) {
  const FT_Glyph glyph = source.glyph(index);
  if (glyph == nullptr || glyph->format != FT_GLYPH_FORMAT_OUTLINE || source.library == nullptr) return nullptr;
  const Key key{source.file, source.size, index, radius};
  auto found = strokes_.find(key);
  if (found == strokes_.end()) {
    Stroke stroke;
    if (!strokeGlyph(source, glyph, radius, stroke)) return nullptr;
    if (strokes_.size() >= kMaxStrokes) strokes_.clear();
    found = strokes_.emplace(key, std::move(stroke)).first;
  }
  const Stroke& stroke = found->second;
  // A copy of the face's glyph (its advance and class) whose outline is
  // replaced by the stroke's, as FT_Glyph_Stroke replaces it.
  FT_Glyph copy = nullptr;
  if (FT_Glyph_Copy(glyph, &copy) != 0) return nullptr;
  FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(copy)->outline;
  FT_Outline_Done(source.library, &outline);
  if (FT_Outline_New(source.library, static_cast<FT_UInt>(stroke.points.size()),
                     static_cast<FT_Int>(stroke.contours.size()), &outline) != 0) {
    FT_Done_Glyph(copy);
    return nullptr;
  }
  std::copy(stroke.points.begin(), stroke.points.end(), outline.points);
  std::copy(stroke.tags.begin(), stroke.tags.end(), outline.tags);
  std::copy(stroke.contours.begin(), stroke.contours.end(), outline.contours);
  outline.flags = stroke.flags | FT_OUTLINE_OWNER;
  return copy;
}

}  // namespace ptolemaios
