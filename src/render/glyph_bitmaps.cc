#include "render/glyph_bitmaps.h"

namespace ptolemaios {

std::size_t GlyphBitmaps::KeyHash::operator()(const GlyphKey& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.file);
  for (std::int32_t v : {key.size, static_cast<std::int32_t>(key.index), key.pen, key.cosine, key.sine,
                         key.fractionX << 8 | key.fractionY}) {
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

void GlyphBitmaps::startFrame() {
  std::erase_if(entries_, [](const auto& item) { return !item.second.used; });
  for (auto& item : entries_) item.second.used = false;
}

void GlyphBitmaps::makeRoom(std::size_t count) {
  if (entries_.size() + count > kMaxGlyphs) entries_.clear();
}

KeptGlyph& GlyphBitmaps::lookUp(const GlyphKey& key) {
  KeptGlyph& kept = entries_[key];
  kept.used = true;
  return kept;
}

}  // namespace ptolemaios
