/*
 * Looks up kept glyph bitmaps by linear probing in a slot table that indexes a dense entry array.
 * A look-up hashes the key, probes from the hash's low bits and, when it meets a free slot,
 * appends an empty entry there. Slots are not freed singly: when a sweep drops entries or the
 * array grows, the whole table is rebuilt.
 */
#include "render/glyph_bitmaps.h"

#include <algorithm>

namespace ptolemaios {
namespace {

constexpr std::uint64_t kTagBits = 0xFFFFFFFF00000000ull;

// The slot of entry `index` under hash `h`.
std::uint64_t slotOf(std::uint64_t h, std::size_t index) { return (h & kTagBits) | (index + 1); }

}  // namespace

std::size_t GlyphBitmaps::hash(const GlyphKey& key) {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.file);
  for (std::int32_t v : {key.size, static_cast<std::int32_t>(key.index), key.pen, key.cosine, key.sine,
                         key.fractionX << 8 | key.fractionY | static_cast<std::int32_t>(key.turned) << 16}) {
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    // A product's low bits depend only on its factors' low bits, so the high ones are folded down
    // for the slot mask.
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

void GlyphBitmaps::reindex() {
  // Sized by capacity, not by size: the table stays at most half full until entries_ grows, so
  // every probe ends at a free slot. A capacity of 100 gives 256 slots.
  std::size_t length = 64;
  while (length < 2 * entries_.capacity()) length *= 2;
  slots_.assign(length, 0);
  const std::size_t mask = length - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t h = hash(entries_[i].key);
    std::size_t at = h & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slotOf(h, i);
  }
}

// A glyph last looked up in frame 128 survives the sweep of frame 640 (640 - 128 is not above 512)
// and goes in frame 704.
void GlyphBitmaps::startFrame() {
  ++frame_;
  if (frame_ % kSweepFrames != 0) return;
  // The slots stay valid while no entry moves.
  if (std::erase_if(entries_, [this](const Entry& entry) { return frame_ - entry.kept.frame > kIdleFrames; }) != 0) {
    reindex();
  }
}

void GlyphBitmaps::makeRoom(std::size_t count) {
  if (entries_.size() + count > kMaxGlyphs) {
    entries_.clear();
    // entries_ keeps its capacity when cleared; the empty table is what forces the reindex below.
    slots_.clear();
  }
  if (entries_.size() + count <= entries_.capacity() && !slots_.empty()) return;
  entries_.reserve(std::max(entries_.size() + count, std::min(kMaxGlyphs, 2 * entries_.capacity())));
  reindex();
}

KeptGlyph& GlyphBitmaps::lookUp(const GlyphKey& key) { return lookUpHashed(key, hash(key)); }

void GlyphBitmaps::lookUpAll(std::span<const GlyphKey> keys, std::span<KeptGlyph*> out) {
  hashes_.resize(keys.size());
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      hashes_[i] = hash(keys[i]);
      __builtin_prefetch(&slots_[hashes_[i] & mask]);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::uint64_t slot = slots_[hashes_[i] & mask];
      if (slot != 0 && (slot & kTagBits) == (hashes_[i] & kTagBits)) __builtin_prefetch(&entries_[(slot & ~kTagBits) - 1]);
    }
  } else {
    for (std::size_t i = 0; i < keys.size(); ++i) hashes_[i] = hash(keys[i]);
  }
  // The hashes are stored unmasked, so they still serve if a look-up here rebuilds the table at
  // another length.
  for (std::size_t i = 0; i < keys.size(); ++i) out[i] = &lookUpHashed(keys[i], hashes_[i]);
}

KeptGlyph& GlyphBitmaps::lookUpHashed(const GlyphKey& key, std::uint64_t h) {
  // A look-up without room made for it makes room for itself.
  if (entries_.size() == entries_.capacity() || slots_.empty()) makeRoom(1);
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = slotOf(h, 0) & kTagBits;
  std::size_t at = h & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if ((slots_[at] & kTagBits) != tag) continue;
    Entry& entry = entries_[(slots_[at] & ~kTagBits) - 1];
    if (entry.key == key) {
      entry.kept.frame = frame_;
      return entry.kept;
    }
  }
  // Room was made above, so this does not reallocate, and `at` is still the free slot that ended
  // the probe.
  entries_.push_back({key, KeptGlyph{}});
  entries_.back().kept.frame = frame_;
  slots_[at] = slotOf(h, entries_.size() - 1);
  return entries_.back().kept;
}

void GlyphBitmaps::clear() {
  entries_.clear();
  slots_.clear();
}

}  // namespace ptolemaios
