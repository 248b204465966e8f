#include "render/placed_outline.h"

#include <algorithm>

// After placed_outline.h, which brings ft2build.h.
#include FT_OUTLINE_H

namespace ptolemaios {
namespace {

// FreeType's own turn of a vector, so that the points are FT_Glyph_Transform's.
FT_Vector transformed(FT_Vector v, const FT_Matrix& m) {
  FT_Vector_Transform(&v, &m);
  return v;
}

}  // namespace

FT_Glyph PlacedOutline::place(FT_Glyph source, const FT_Matrix& matrix, FT_Vector delta) {
  if (source == nullptr || source->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // The library and class of the source, which FreeType's glyph functions
  // take from the glyph: the source's may be another library than the last.
  glyph_.root.library = source->library;
  glyph_.root.clazz = source->clazz;
  glyph_.root.format = FT_GLYPH_FORMAT_OUTLINE;
  const FT_Outline& from = reinterpret_cast<FT_OutlineGlyph>(source)->outline;
  const auto points = static_cast<std::size_t>(std::max<int>(from.n_points, 0));
  const auto contours = static_cast<std::size_t>(std::max<int>(from.n_contours, 0));
  if (points_.size() < points) {
    points_.resize(points);
    tags_.resize(points);
  }
  if (contours_.size() < contours) contours_.resize(contours);
  FT_Outline& to = glyph_.outline;
  to.n_points = from.n_points;
  to.n_contours = from.n_contours;
  to.points = points_.data();
  to.tags = tags_.data();
  to.contours = contours_.data();
  to.flags = from.flags & ~FT_OUTLINE_OWNER;
  std::copy_n(from.tags, points, tags_.data());
  std::copy_n(from.contours, contours, contours_.data());
  // The identity turns every point into itself (FT_MulFix by 1.0 and by
  // 0 are exact): a straight text's glyphs are only moved. Another turn
  // is FT_Outline_Transform's over the copied points, one call for the
  // outline (it turns each point by FT_Vector_Transform), then the move.
  const bool identity = matrix.xx == 0x10000 && matrix.yy == 0x10000 && matrix.xy == 0 && matrix.yx == 0;
  if (identity) {
    for (std::size_t i = 0; i < points; ++i) points_[i] = {from.points[i].x + delta.x, from.points[i].y + delta.y};
  } else {
    std::copy_n(from.points, points, points_.data());
    FT_Outline_Transform(&to, &matrix);
    for (std::size_t i = 0; i < points; ++i) points_[i] = {points_[i].x + delta.x, points_[i].y + delta.y};
  }
  glyph_.root.advance = transformed(source->advance, matrix);
  return &glyph_.root;
}

}  // namespace ptolemaios
