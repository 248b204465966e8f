// GlyphRuns: the glyph indices and pen offsets of texts a text atom laid
// out, so that the names of a map redrawn frame after frame are not looked
// up glyph by glyph in FreeType's caches and kerned again each time.
//
// A run depends on the face file, its size, the fixed advance (0 for
// proportional spacing) and the text only. The runs belong to one font-pool
// generation: the owner clears them when the pool's faces change.
#ifndef AMBREL_RENDER_GLYPH_RUNS_H_
#define AMBREL_RENDER_GLYPH_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ptolemaios {

struct GlyphRun {
  struct Glyph {
    std::uint32_t index;
    // The pen offset along the text, 26.6.
    std::int32_t pen;
  };
  std::vector<Glyph> glyphs;
  // The pen after the last glyph, 26.6.
  std::int32_t advance = 0;
};

class GlyphRuns {
 public:
  // More runs than this are not kept: adding one more drops all.
  static constexpr std::size_t kMaxRuns = 4096;

  // The run kept for the text, or null.
  const GlyphRun* find(const void* file, std::int32_t size, std::int32_t fixedAdvance, std::u16string_view text) const;
  // Keeps `run` for the text and returns the kept copy, valid until the
  // next add or clear.
  const GlyphRun& add(const void* file, std::int32_t size, std::int32_t fixedAdvance, std::u16string_view text,
                      GlyphRun run);
  void clear() { runs_.clear(); }
  std::size_t size() const { return runs_.size(); }

 private:
  // The text viewed (look-ups) or owned (kept keys).
  template <typename Text>
  struct Key {
    const void* file;
    std::int32_t size;
    std::int32_t fixedAdvance;
    Text text;
  };
  using OwnedKey = Key<std::u16string>;
  using ViewKey = Key<std::u16string_view>;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const OwnedKey& key) const { return hash(key.file, key.size, key.fixedAdvance, key.text); }
    std::size_t operator()(const ViewKey& key) const { return hash(key.file, key.size, key.fixedAdvance, key.text); }
    static std::size_t hash(const void* file, std::int32_t size, std::int32_t fixedAdvance, std::u16string_view text);
  };
  struct KeyEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return a.file == b.file && a.size == b.size && a.fixedAdvance == b.fixedAdvance &&
             std::u16string_view(a.text) == std::u16string_view(b.text);
    }
  };

  std::unordered_map<OwnedKey, GlyphRun, KeyHash, KeyEqual> runs_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GLYPH_RUNS_H_
