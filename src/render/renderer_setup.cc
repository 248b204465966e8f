/*
 * Turns the map style document, the atlas settings and the user imports into a set of farms keyed
 * by category id, plus a separate vector holding the drawing order. A load readies the pool's
 * fonts and images first, then drops the old farms, builds one farm of drawers per styled
 * category, adds the imports, and last appends the ids of the user categories it kept. Drawers are
 * built against the shared pool, so the pool must exist whenever farms are filled. Run-time
 * additions and removals have to change the map and the order together.
 */
#include "render/renderer_setup.h"

#include <cmath>
#include <new>

#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/text_conversion.h"
#include "mapdata/ImportCategory.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/font_pool.h"
#include "storage/atlas_services.h"

namespace ptolemaios {

namespace {

// The largest 32-bit value marks a scale bound without limit; importZoom hands it on instead of
// scaling it.
constexpr std::int32_t kUnbounded = 2147483647;
// Text flags of an import's labels: left, bottom, box, outline 0x60.
constexpr std::int32_t kImportTextFlags = 0x2D006000;

// Optional entries are read without throwing. The label rank is assigned only when the text is
// non-empty, so a category without one keeps the default of FarmSettings.
FarmSettings readSettings(const beacon::ROperator& category) {
  FarmSettings settings;
  settings.frameZoom = nolt::parseMinMax(category.getString(u"effect/frame_zoom", std::nothrow));
  settings.opacity = category.getInt(u"effect/opacity", 255, std::nothrow);
  settings.disabled = nolt::parseYesNo(category.getString(u"effect/disabled", std::nothrow));
  settings.name = category.getString(u"name", std::nothrow);
  const std::u16string rank = category.getString(u"effect/label_rank", std::nothrow);
  if (!rank.empty()) settings.labelRank = nolt::parseWideInt(rank);
  return settings;
}

nolt::Colour styleColourAt(const beacon::Doc& style, std::u16string_view path, nolt::Colour fallback) {
  return nolt::Colour::parseHex(beacon::ROperator(style, u"*").getString(path, std::nothrow), fallback);
}

// Scales a bound by factor * 1000 and rounds halves up: factor 0.5 and bound 3 give 1500, while
// 0.00127 and 2 give 2.54, hence 3. The unlimited bound returns early because its product could
// leave the 32-bit range and would no longer compare equal to the marker.
std::int32_t importZoom(double factor, std::int32_t bound) {
  if (bound == kUnbounded) return kUnbounded;
  return static_cast<std::int32_t>(std::floor(factor * 1000.0 * bound + 0.5));
}

}  // namespace

RendererSetup::RendererSetup() : pool_(std::make_unique<FontPool>()) {}

// Defined here because the header only forward-declares FontPool and DrawerFarm, and unique_ptr
// needs the complete types to delete them. Running after an explicit release does no harm:
// everything is already empty.
RendererSetup::~RendererSetup() { release(); }

// Leaves pool_ null. load and pool() dereference it, so neither may be called afterwards.
void RendererSetup::release() {
  // Drawers hold indexes into the pool; nothing of the pool outlives it.
  pool_.reset();
  farms_.clear();
  order_.clear();
}

// The map keeps ownership; the pointer dies when the category is removed or replaced, or its farm
// is cleared.
DrawerFarm* RendererSetup::farmOf(std::uint16_t category) const {
  auto found = farms_.find(category);
  return found == farms_.end() ? nullptr : found->second.get();
}

// With keepUser, id 4095 is erased and 4096 survives. The ids come out ascending because the map
// iterates in key order. The order is emptied even for survivors, so the caller must append the
// returned ids or their farms stay registered but unordered.
std::vector<std::uint16_t> RendererSetup::clearFarms(bool keepUser) {
  std::vector<std::uint16_t> kept;
  for (auto it = farms_.begin(); it != farms_.end();) {
    if (keepUser && it->first > kLastDocumentCategory) {
      kept.push_back(it->first);
      ++it;
    } else {
      // erase returns the following element; advancing the erased iterator would be undefined.
      it = farms_.erase(it);
    }
  }
  order_.clear();
  return kept;
}

void RendererSetup::load(const AtlasComposer& atlas, const AtlasCategoriser& imports, const beacon::Doc& style,
                         bool clearAll, std::int32_t imageSize) {
  beacon::ROperator root(style, u"/");
  pool_->fonts.setCacheSize(root.getInt(u"/grinder/grinder_main/font_cache_size", 196608, std::nothrow));
  labelLanguage_ = atlas.appSetting(u"label_language");
  std::vector<std::u16string> folders = atlas.appSettingPaths(u"font_path", u".");
  // Without a configured font path, the current folder is searched.
  if (folders.empty()) folders.push_back(u".");
  for (const std::u16string& folder : folders) pool_->fonts.addFontFolder(folder);
  pool_->fonts.discoverFonts();
  if (imageSize == 0 || imageSize == 1) {
    std::u16string folder = atlas.appSetting(imageSize == 0 ? u"images_small" : u"images_large");
    // An empty setting is passed on as it is, without a separator being added.
    pool_->images.setFolder(folder.empty() ? folder : filedriver::FilePath(folder).withSeparator());
  }
  // Must come before the categories are read, since it empties the order they are appended to.
  std::vector<std::uint16_t> kept = clearFarms(!clearAll);

  beacon::ROperator category(style, u"/grinder/ordered_categories/category");
  for (; category.isValid(); category.next()) {
    auto id = static_cast<std::uint16_t>(category.getIntRequired(u"num_id", 0));
    order_.push_back(id);
    FarmSettings settings = readSettings(category);
    auto farm = std::make_unique<DrawerFarm>(id, &settings);
    // Each level walks its own copy of the cursor, so stepping through models and drawers leaves
    // the category position alone. A category without models still gets a farm, with no drawers.
    beacon::ROperator model(category);
    for (bool more = model.setPath(u"model", std::nothrow); more && model.isValid(); model.next()) {
      beacon::ROperator drawer(model);
      for (bool found = drawer.setPath(u"drawer", std::nothrow); found && drawer.isValid(); drawer.next()) {
        auto made = std::make_unique<Drawer>(*pool_, drawer);
        // The class mask has 256 classes; a larger class would fail every frame.
        if (made->modelClass() < 0 || made->modelClass() > 255) {
          logWarning(Logger::instance(), false, u"Category %d: drawer of model class %d refused",
                     static_cast<int>(id), made->modelClass());
          // Drops only this drawer; the loop goes on with the next one and the category stays
          // registered.
          continue;
        }
        // Non-zero only when the style asked for more than the limit; the drawer is still added,
        // with the reduced width.
        if (made->cappedLineWidth() != 0) {
          logWarning(Logger::instance(), false, u"%ls: category %d class %d: line width %d read as %d",
                     style.fileName().c_str(), static_cast<int>(id), made->modelClass(), made->cappedLineWidth(),
                     Drawer::kMaxLineWidth);
        }
        farm->addDrawer(std::move(made));
      }
    }
    farms_[id] = std::move(farm);
  }
  loadImports(atlas, imports);
  // With document categories 10 and 20, import 3000 and kept 4100, the order becomes 10, 20, 3000,
  // 4100.
  order_.insert(order_.end(), kept.begin(), kept.end());
  background_ = styleColourAt(style, u"/grinder/grinder_main/background/color", nolt::Colour::fromRgb(255, 255, 255));
  horizon_ = styleColourAt(style, u"/grinder/grinder_main/background/horizon", nolt::Colour::fromRgb(0, 0, 0));
}

void RendererSetup::loadImports(const AtlasComposer& atlas, const AtlasCategoriser& imports) {
  for (const ImportCategory& import : imports.importCategories()) {
    // Imports without a driver, or whose default icon has another geometry kind, are passed over
    // without a warning.
    if (import.driver.empty() || import.defaultIcon.geometryKind() != 1) continue;
    // An unknown map id may yield no set name; it then takes the same path as a map absent from
    // the atlas.
    const char* setName = nolt::mapSetName(import.mapId);
    const AtlasSheet* sheet = setName == nullptr ? nullptr : atlas.findSheet(nolt::toWide(setName));
    if (sheet == nullptr || sheet->id.empty()) {
      logWarning(Logger::instance(), false, u"Import '%ls' skipped: its map %d is not in the atlas",
                 import.name.c_str(), static_cast<int>(import.mapId));
      continue;
    }
    std::u16string folder = filedriver::FilePath(sheet->dataFolder).withSeparator();
    FarmSettings settings;
    settings.name = import.name;
    auto farm = std::make_unique<DrawerFarm>(import.categoryId, &settings);
    // The default icon's drawers go in before those of the styled icons.
    addImportDrawers(*farm, import.defaultIcon, folder, import.scaleFactor);
    for (const ImportIconStyle& icon : import.styledIcons) addImportDrawers(*farm, icon, folder, import.scaleFactor);
    order_.push_back(import.categoryId);
    farms_[import.categoryId] = std::move(farm);
  }
}

// Adds an icon drawer and a text drawer sharing the style's index as class and the same scaled
// zoom range. The folder must already end in a separator, because the file name is appended
// directly.
void RendererSetup::addImportDrawers(DrawerFarm& farm, const ImportIconStyle& style, const std::u16string& folder,
                                     double factor) {
  auto icon = std::make_unique<Drawer>(*pool_, drawer_kind::kIcon, drawer_purpose::kMain, style.index);
  auto text = std::make_unique<Drawer>(*pool_, drawer_kind::kText, drawer_purpose::kHorizontalText, style.index);
  std::int32_t low = importZoom(factor, style.minScale);
  std::int32_t high = importZoom(factor, style.maxScale);
  for (Drawer* drawer : {icon.get(), text.get()}) {
    drawer->setStyleValue(100, low);
    drawer->setStyleValue(101, high);
  }
  icon->setResource(400, folder + style.property(ImportIconStyle::kFileCopied));
  text->setStyleValue(108, kImportTextFlags);
  farm.addDrawer(std::move(icon));
  farm.addDrawer(std::move(text));
}

// The class wraps at 256, so the drawer at i = 256 gets class 0 again. A count of zero registers
// an empty farm.
std::int32_t RendererSetup::addCategory(std::uint16_t category, std::int32_t kind, std::int32_t count) {
  if (farms_.count(category) != 0) return kUnchanged;
  auto farm = std::make_unique<DrawerFarm>(category);
  for (std::int32_t i = 0; i < count; ++i) {
    farm->addDrawer(std::make_unique<Drawer>(*pool_, kind, drawer_purpose::kMain, i & 0xFF));
  }
  farms_[category] = std::move(farm);
  order_.push_back(category);
  return kAdded;
}

// Success is reported as kAdded here too, meaning that something changed. The loop must stop after
// the erase, which invalidates its iterator; the remaining categories keep their relative order.
std::int32_t RendererSetup::removeCategory(std::uint16_t category) {
  if (farms_.erase(category) == 0) return kUnchanged;
  for (auto it = order_.begin(); it != order_.end(); ++it) {
    if (*it == category) {
      order_.erase(it);
      break;
    }
  }
  return kAdded;
}

// An unregistered category gives an empty text, which the caller cannot tell from an empty
// property.
std::u16string RendererSetup::categoryProperty(std::uint16_t category, std::uint16_t modelClass,
                                               std::u16string_view name) const {
  DrawerFarm* farm = farmOf(category);
  return farm == nullptr ? std::u16string() : farm->propertyText(modelClass, name);
}

// False for an unregistered category; otherwise the farm's own answer.
bool RendererSetup::setCategoryProperty(std::uint16_t category, std::uint16_t modelClass, std::u16string_view name,
                                        std::u16string_view value) {
  DrawerFarm* farm = farmOf(category);
  return farm != nullptr && farm->setProperty(modelClass, name, value);
}

}  // namespace ptolemaios
