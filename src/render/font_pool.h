// FontPool: the renderer's resource pool, one per map view: the fonts, the
// image cache and the list of stamp patterns. The list starts with the
// thirteen built-in patterns and grows by one entry for every new pattern
// text a style brings; patterns never change once made.
#ifndef AMBREL_RENDER_FONT_POOL_H_
#define AMBREL_RENDER_FONT_POOL_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render/embosser.h"
#include "render/pixmap_set.h"
#include "render/pool_font.h"

namespace ptolemaios {

class FontPool {
 public:
  // The number of built-in patterns.
  static constexpr std::int32_t kBuiltInStamps = 13;

  // Initialises the fonts, then the stamp list with the built-in patterns.
  FontPool();
  ~FontPool();
  FontPool(const FontPool&) = delete;
  FontPool& operator=(const FontPool&) = delete;

  // The list index for a pattern text or name: 0 for an empty text; else
  // the first pattern made from exactly this text; else a built-in name
  // ("solid" to "dot", case-sensitive); else a new pattern from the text,
  // appended, or 0 when the text is no pattern.
  std::int32_t stampIndex(std::u16string_view text);
  std::int32_t stampCount() const { return static_cast<std::int32_t>(stamps_.size()); }
  const Embosser& stampAt(std::int32_t index) const { return *stamps_.at(index); }

  PoolFont fonts;
  PixmapSet images;

 private:
  std::vector<std::unique_ptr<Embosser>> stamps_;
};

// Runs stampIndex on the built-in pattern texts, in index order.
void createBuiltInStamps(FontPool& pool);

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_FONT_POOL_H_
