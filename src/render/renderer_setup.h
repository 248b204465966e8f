// RendererSetup: the style registry of one map view. It maps every map
// category id to the DrawerFarm that styles it, keeps the drawing order of
// the categories, owns the FontPool (fonts, images, stamp patterns) and holds
// the frame's background and horizon colours. It is filled from the map
// style document ("/grinder/..."), the atlas's application settings and its
// user imports; ids above 4095 are user categories, added and removed at run
// time, which survive a reload of the style document.
#ifndef AMBREL_RENDER_RENDERER_SETUP_H_
#define AMBREL_RENDER_RENDERER_SETUP_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/colour.h"

class AtlasComposer;
class AtlasCategoriser;
class ImportIconStyle;

namespace beacon {
class Doc;
}

namespace ptolemaios {

class DrawerFarm;
class FontPool;

class RendererSetup {
 public:
  static constexpr std::uint16_t kLastDocumentCategory = 4095;
  static constexpr std::int32_t kAdded = 1;
  static constexpr std::int32_t kUnchanged = 2;

  // No farms, transparent colours, a new pool.
  RendererSetup();
  ~RendererSetup();
  RendererSetup(const RendererSetup&) = delete;
  RendererSetup& operator=(const RendererSetup&) = delete;

  // Reads the font settings, the image folder (image size 0 "images_small",
  // 1 "images_large", other values keep it), the style document's categories
  // in document order, the atlas's imports and the colours. Without
  // `clearAll` the user categories are kept and drawn last. A category
  // without "num_id" throws nolt::exception "Can't read."; those read before
  // stay registered.
  void load(const AtlasComposer& atlas, const AtlasCategoriser& imports, const beacon::Doc& style, bool clearAll,
            std::int32_t imageSize);
  // Frees the pool, then every farm; empties the order.
  void release();

  DrawerFarm* farmOf(std::uint16_t category) const;
  // kAdded with `count` default drawers of the kind (classes 0..count-1,
  // purpose main), or kUnchanged when the id exists.
  std::int32_t addCategory(std::uint16_t category, std::int32_t kind, std::int32_t count);
  // kAdded, or kUnchanged when the id is not registered.
  std::int32_t removeCategory(std::uint16_t category);
  // The farm's property texts; model class 0xFFFF is the farm itself.
  std::u16string categoryProperty(std::uint16_t category, std::uint16_t modelClass, std::u16string_view name) const;
  bool setCategoryProperty(std::uint16_t category, std::uint16_t modelClass, std::u16string_view name,
                           std::u16string_view value);

  const std::vector<std::uint16_t>& order() const { return order_; }
  nolt::Colour backgroundColour() const { return background_; }
  // The atlas setting "label_language": the language of the map's names.
  const std::u16string& labelLanguage() const { return labelLanguage_; }
  nolt::Colour horizonColour() const { return horizon_; }
  FontPool& pool() const { return *pool_; }

 private:
  // Deletes the farms (those of user categories survive when `keepUser`),
  // empties the order and answers the kept ids ascending.
  std::vector<std::uint16_t> clearFarms(bool keepUser);
  void addImportDrawers(DrawerFarm& farm, const ImportIconStyle& style, const std::u16string& folder,
                        double factor);
  void loadImports(const AtlasComposer& atlas, const AtlasCategoriser& imports);

  std::map<std::uint16_t, std::unique_ptr<DrawerFarm>> farms_;
  std::unique_ptr<FontPool> pool_;
  std::vector<std::uint16_t> order_;
  nolt::Colour background_;
  std::u16string labelLanguage_;
  nolt::Colour horizon_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_RENDERER_SETUP_H_
