// GlyphBitmaps: the coverage bitmaps of the glyphs a text atom drew in the
// current and the last several hundred frames, so that labels drawn again at
// the same places and angles are not rendered by FreeType once more. While
// the map moves, the rounding of each label's ends changes its direction by
// a pixel now and then, back and forth among a few directions: a label finds
// its bitmaps of a direction it had a few frames before. While the map turns
// with the car, a turned glyph comes back at the same whole degree and
// quarter pixel in another label or minutes later: a journey's labels
// draw most of their glyphs from a few tens of thousands of bitmaps.
//
// A glyph's bitmap depends on its outline (face file, size, glyph index and,
// in a straight text, its pen offset from the text's start), the turn,
// whether it is the outline stroke (and its radius), and the fraction of a
// pixel of its position only: a move by whole pixels moves the bitmap alike. Bitmaps are
// therefore kept relative to the whole-pixel part of the position. A glyph
// and its outline stroke are kept together, so that a haloed glyph is looked
// up once.
#ifndef AMBREL_RENDER_GLYPH_BITMAPS_H_
#define AMBREL_RENDER_GLYPH_BITMAPS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ptolemaios {

struct GlyphKey {
  const void* file = nullptr;
  std::int32_t size = 0;
  std::uint32_t index = 0;
  std::int32_t pen = 0;
  std::int32_t cosine = 0;
  std::int32_t sine = 0;
  // The position's fraction of a pixel, 26.6 (0..63 each).
  std::int32_t fractionX = 0;
  std::int32_t fractionY = 0;
  // Drawn by a turned text: placed at its own origin (pen 0), not moved
  // along a straight text from its start.
  bool turned = false;

  bool operator==(const GlyphKey&) const = default;
};

// Coverage bytes, `stride` per row, top row first; `left` and `top` (y
// upwards) are FreeType's bitmap offsets less the whole-pixel position. The
// stride is `width` rounded up to a multiple of four, the columns past
// `width` hold coverage 0: rows blend in whole groups of four pixels.
struct GlyphBitmap {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t rows = 0;
  std::int32_t stride = 0;
  std::vector<std::uint8_t> coverage;
};

// What is kept of one glyph: each bitmap once rendered.
struct KeptGlyph {
  std::optional<GlyphBitmap> fill;
  std::optional<GlyphBitmap> outline;
  // The stroke radius `outline` was rendered at.
  std::int32_t stroke = 0;
  // The number of the frame it was last looked up in.
  std::uint32_t frame = 0;
};

class GlyphBitmaps {
 public:
  // More glyphs than this are not kept: making room for more drops all (a
  // frame full of labels holds a few thousand, the sample journey's frames
  // about 36,000 in all; a glyph and its halo take some 400 bytes).
  static constexpr std::size_t kMaxGlyphs = 65536;
  // Glyphs not looked up in this many frames in a row are dropped by the
  // next sweep, which every kSweepFrames-th frame start makes: a sweep
  // visits every glyph, and so does indexing the kept ones again.
  static constexpr std::uint32_t kIdleFrames = 512;
  static constexpr std::uint32_t kSweepFrames = 64;

  // Starts a frame; each kSweepFrames-th drops the glyphs not looked up in
  // any of the kIdleFrames frames before it.
  void startFrame();
  // Drops every glyph when `count` more would pass kMaxGlyphs; called before
  // the look-ups of one text, whose references then stay valid.
  void makeRoom(std::size_t count);
  // The glyph of `key`, kept empty when new; the reference holds until the
  // next startFrame, makeRoom or clear.
  KeptGlyph& lookUp(const GlyphKey& key);
  // out[i] = &lookUp(keys[i]) for each key in order (out as long as keys),
  // the reads of their slots and entries started together first: a text's
  // glyphs lie scattered over the index. As for lookUp, the pointers hold
  // together only when room was made for the keys.
  void lookUpAll(std::span<const GlyphKey> keys, std::span<KeptGlyph*> out);
  // Drops every glyph (the font pool's faces changed).
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    GlyphKey key;
    KeptGlyph kept;
  };

  static std::size_t hash(const GlyphKey& key);
  KeptGlyph& lookUpHashed(const GlyphKey& key, std::uint64_t h);
  // Indexes every entry again in a table of at least twice as many slots.
  void reindex();

  // The glyphs, dense; makeRoom reserves for a text's look-ups, so that
  // they move only in startFrame, makeRoom and clear.
  std::vector<Entry> entries_;
  // Open addressing over entries_: an entry's index + 1 in the first free
  // slot from its hash on, 0 for a free slot; a power of two long. The
  // slot's high half holds the hash's high half, so that a probe reads
  // the (large, cold) entry only where the hashes may agree.
  std::vector<std::uint64_t> slots_;
  // The hashes of lookUpAll's keys.
  std::vector<std::uint64_t> hashes_;
  // The current frame's number, counted by startFrame.
  std::uint32_t frame_ = 0;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GLYPH_BITMAPS_H_
