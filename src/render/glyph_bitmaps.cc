#include "render/glyph_bitmaps.h"

#include <utility>

namespace ptolemaios {

std::size_t GlyphBitmaps::KeyHash::operator()(const GlyphKey& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.file);
  for (std::int32_t v : {key.size, static_cast<std::int32_t>(key.index), key.pen, key.cosine, key.sine,
                         key.fractionX << 8 | key.fractionY, key.stroke}) {
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

void GlyphBitmaps::startFrame() {
  std::erase_if(entries_, [](const auto& item) { return !item.second.used; });
  for (auto& item : entries_) item.second.used = false;
}

const GlyphBitmap* GlyphBitmaps::find(const GlyphKey& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.used = true;
  return &it->second.bitmap;
}

const GlyphBitmap& GlyphBitmaps::add(const GlyphKey& key, GlyphBitmap bitmap) {
  if (entries_.size() >= kMaxBitmaps) entries_.clear();
  Entry& entry = entries_[key];
  entry.bitmap = std::move(bitmap);
  entry.used = true;
  return entry.bitmap;
}

}  // namespace ptolemaios
