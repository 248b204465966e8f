// GlyphStrokes: the outline strokes (halos) of the glyphs a text atom drew,
// each stroked once as the glyph stands in its face: unturned, its origin
// at the pen. Stroking costs several times rendering the stroke, and a
// label whose direction changed by the rounding of its ends (the map moved
// by a fraction of a pixel) finds none of its kept bitmaps; its halo is then
// rendered from the kept stroke, moved and turned into place, instead of
// stroking the placed glyph again. Stroking commutes with moving by whole
// 26.6 units exactly, and with turning up to the 26.6 rounding of the
// turned points.
//
// A stroke depends on the face file, its size, the glyph index and the
// stroke radius only. The points are kept in this set's own memory, not
// FreeType's, so that they may outlive the library; the strokes belong to
// one font-pool generation: the owner clears them when the pool's faces
// change.
#ifndef AMBREL_RENDER_TEXT_ATOM_STROKES_H_
#define AMBREL_RENDER_TEXT_ATOM_STROKES_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "render/glyph_source.h"

// After glyph_source.h, which brings ft2build.h.
#include FT_GLYPH_H

namespace ptolemaios {

class GlyphStrokes {
 public:
  // More strokes than this are not kept: keeping one more drops all (a
  // map's labels use a few hundred glyphs).
  static constexpr std::size_t kMaxStrokes = 2048;

  // A new outline glyph of the library of `source` (the caller's, to be
  // released with FT_Done_Glyph) holding the stroke of glyph `index` of the
  // source's face at `radius` (26.6) with round caps and joins, unturned and
  // unmoved: moved by whole 26.6 units to where all its points have
  // positive coordinates (a glyph on a target), it is point for point what
  // FT_Glyph_Stroke makes of the glyph moved there. The glyph is stroked
  // only when its stroke is not kept yet. Null when the glyph cannot be
  // fetched, copied or stroked.
  FT_Glyph copy(const GlyphSource& source, FT_UInt index, std::int32_t radius);
  void clear() { strokes_.clear(); }
  std::size_t size() const { return strokes_.size(); }

 private:
  struct Key {
    const void* file;
    std::int32_t size;
    FT_UInt index;
    std::int32_t radius;

    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  // An FT_Outline's arrays and flags.
  struct Stroke {
    std::vector<FT_Vector> points;
    std::vector<std::remove_pointer_t<decltype(FT_Outline::tags)>> tags;
    std::vector<std::remove_pointer_t<decltype(FT_Outline::contours)>> contours;
    int flags = 0;
  };

  // The stroke of the face's glyph as FT_Glyph_Stroke makes it; false when
  // the glyph cannot be copied or stroked.
  static bool strokeGlyph(const GlyphSource& source, FT_Glyph glyph, std::int32_t radius, Stroke& out);

  std::unordered_map<Key, Stroke, KeyHash> strokes_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_TEXT_ATOM_STROKES_H_
