// GlyphSource: the FreeType objects through which the text code fetches the
// glyphs of one face of the font pool. Included by the renderer's text code
// only, so that FreeType's headers stay out of every other header.
#ifndef AMBREL_RENDER_GLYPH_SOURCE_H_
#define AMBREL_RENDER_GLYPH_SOURCE_H_

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <cstdint>

namespace ptolemaios {

struct FontFileCore;

struct GlyphSource {
  FT_Library library = nullptr;
  FTC_CMapCache charmapCache = nullptr;
  FTC_ImageCache imageCache = nullptr;
  // The face identifier of the cache manager; null when the face is invalid
  // or its size lookup failed (then the fields below are 0).
  FontFileCore* file = nullptr;
  std::int32_t charmapIndex = 0;
  FT_Face face = nullptr;
  std::int32_t size = 0;
  std::int32_t descent = 0;
  std::int32_t ascent = 0;
  // The size's line height, 26.6.
  std::int32_t lineHeight = 0;

  FTC_FaceID faceId() const { return file; }
  // The glyph index of `code` in the file's charmap, the space's when the
  // face has none for it.
  FT_UInt glyphIndex(std::uint32_t code) const;
  // The outline glyph of `index` at the face's size from the image cache
  // (owned by the cache); null on failure.
  FT_Glyph glyph(FT_UInt index) const;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GLYPH_SOURCE_H_
