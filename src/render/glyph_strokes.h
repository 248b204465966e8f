// GlyphStrokes: the outline strokes of unturned glyphs, each at its own
// origin, that the text atom turns and places for the outline surround of
// turned texts. FreeType's stroker is costly and a map that turns with the
// car needs its labels' glyphs at new angles in nearly every frame; the
// stroke of an unturned glyph serves every angle and place.
//
// A stroke depends on the face file, its size, the glyph index and the
// stroke radius only. The strokes belong to one font-pool generation: the
// owner clears them when the pool's faces change.
#ifndef AMBREL_RENDER_GLYPH_STROKES_H_
#define AMBREL_RENDER_GLYPH_STROKES_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct FT_GlyphRec_;

namespace ptolemaios {

class GlyphStrokes {
 public:
  // More strokes than this are not kept: making room for more drops all.
  static constexpr std::size_t kMaxStrokes = 4096;

  struct Key {
    const void* file = nullptr;
    std::int32_t size = 0;
    std::uint32_t index = 0;
    std::int32_t radius = 0;

    bool operator==(const Key&) const = default;
  };

  GlyphStrokes() = default;
  ~GlyphStrokes();
  GlyphStrokes(const GlyphStrokes&) = delete;
  GlyphStrokes& operator=(const GlyphStrokes&) = delete;

  // The stroke kept under `key`, null when none is.
  FT_GlyphRec_* find(const Key& key) const;
  // Keeps `stroke` (an outline glyph, owned from now on) under `key`, which
  // has none, and returns it.
  FT_GlyphRec_* add(const Key& key, FT_GlyphRec_* stroke);
  // Releases every stroke.
  void clear();
  std::size_t size() const { return strokes_.size(); }

 private:
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  std::unordered_map<Key, FT_GlyphRec_*, KeyHash> strokes_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GLYPH_STROKES_H_
