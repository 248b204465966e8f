/*
 * Owns FreeType glyphs through raw pointers in a map: each stroke kept by add is released once, by
 * clear, which also runs at the limit and on destruction.
 */
#include "render/glyph_strokes.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

namespace ptolemaios {

GlyphStrokes::~GlyphStrokes() { clear(); }

std::size_t GlyphStrokes::KeyHash::operator()(const Key& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.file);
  for (std::uint64_t v : {static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.size)) << 32 | key.index,
                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.radius))}) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

FT_GlyphRec_* GlyphStrokes::find(const Key& key) const {
  const auto found = strokes_.find(key);
  return found != strokes_.end() ? found->second : nullptr;
}

FT_GlyphRec_* GlyphStrokes::add(const Key& key, FT_GlyphRec_* stroke) {
  // This invalidates the pointers handed out earlier; the new stroke is not in the map yet and
  // survives.
  if (strokes_.size() >= kMaxStrokes) clear();
  strokes_.emplace(key, stroke);
  return stroke;
}

void GlyphStrokes::clear() {
  for (auto& [key, stroke] : strokes_) FT_Done_Glyph(stroke);
  strokes_.clear();
}

}  // namespace ptolemaios
