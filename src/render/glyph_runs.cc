/*
 * Keeps laid-out texts in a hash map whose look-ups use a view of the text, and empties the whole
 * map at its limit instead of evicting single runs.
 */
#include "render/glyph_runs.h"

#include <functional>
#include <utility>

namespace ptolemaios {

std::size_t GlyphRuns::KeyHash::hash(const void* file, std::int32_t size, std::int32_t fixedAdvance,
                                     std::u16string_view text) {
  std::uint64_t h = std::hash<std::u16string_view>()(text);
  // Size and advance share one word; the casts to 32 bits keep a negative advance's sign from
  // spilling into the size.
  for (std::uint64_t v : {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(file)),
                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(size)) << 32 |
                              static_cast<std::uint32_t>(fixedAdvance)}) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

const GlyphRun* GlyphRuns::find(const void* file, std::int32_t size, std::int32_t fixedAdvance,
                                std::u16string_view text) const {
  auto found = runs_.find(ViewKey{file, size, fixedAdvance, text});
  return found == runs_.end() ? nullptr : &found->second;
}

const GlyphRun& GlyphRuns::add(const void* file, std::int32_t size, std::int32_t fixedAdvance,
                               std::u16string_view text, GlyphRun run) {
  // Tested before the key is looked up, so at the limit even replacing a kept run drops all the
  // others.
  if (runs_.size() >= kMaxRuns) runs_.clear();
  auto [where, added] = runs_.insert_or_assign(OwnedKey{file, size, fixedAdvance, std::u16string(text)}, std::move(run));
  return where->second;
}

}  // namespace ptolemaios
