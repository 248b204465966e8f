// PlacedOutline: a copy of an outline glyph turned and moved, made in arrays
// that it keeps and reuses, so that placing the glyphs of a label allocates
// nothing once the arrays have grown. The points are turned by FreeType's
// FT_Outline_Transform (FT_Vector_Transform of each point) and then moved,
// as FT_Glyph_Transform does, so the placed glyph equals, point for point,
// FT_Glyph_Copy followed by FT_Glyph_Transform with the same matrix and
// delta, and renders to the same bitmaps.
#ifndef AMBREL_RENDER_PLACED_OUTLINE_H_
#define AMBREL_RENDER_PLACED_OUTLINE_H_

#include <vector>

#include "render/glyph_source.h"

// After glyph_source.h, which brings ft2build.h.
#include FT_GLYPH_H

namespace ptolemaios {

class PlacedOutline {
 public:
  PlacedOutline() = default;
  PlacedOutline(const PlacedOutline&) = delete;
  PlacedOutline& operator=(const PlacedOutline&) = delete;

  // `source` (an outline glyph) turned by `matrix` about its origin, then
  // moved by `delta` (26.6), in this object's arrays. The glyph returned
  // is this object's, of `source`'s library and glyph class, and stays
  // valid until the next place while that library lives; its outline does
  // not own its arrays. FT_Glyph_To_Bitmap and FT_Glyph_Copy may take it
  // (not destroying it); nothing may release it.
  // Null when `source` is not an outline glyph.
  FT_Glyph place(FT_Glyph source, const FT_Matrix& matrix, FT_Vector delta);

 private:
  // Not made by FreeType: nothing of it is FreeType's to release.
  FT_OutlineGlyphRec glyph_{};
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> contours_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PLACED_OUTLINE_H_
