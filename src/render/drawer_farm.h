// DrawerFarm: every drawer of one map category, keyed by model class, kind
// and purpose (map order is drawing order), with the category's settings.
// Once per frame `beginFrame` selects each drawer's step for the view's zoom,
// notes the model classes that have a style (the class mask the map data
// uses) and their fill and frame colours; `drawerFor` adds the style colour
// and tiling pattern of a class, so holders call it before composing.
#ifndef AMBREL_RENDER_DRAWER_FARM_H_
#define AMBREL_RENDER_DRAWER_FARM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/colour.h"
#include "render_core/category_class_mask.h"

namespace ptolemaios {

class Drawer;
class Embosser;

// The per-category settings of the map style document.
struct FarmSettings {
  std::int32_t frameZoom = 0;
  std::int32_t opacity = 255;
  bool disabled = false;
  std::u16string name;
  // "effect/label_rank": labels are laid out category by category in
  // ascending (rank, id) order, so a lower rank wins its place; absent, the
  // rank is the category id.
  std::optional<std::int32_t> labelRank;
};

struct DrawerKey {
  std::uint16_t modelClass;
  std::int32_t kind;
  std::int32_t purpose;
  bool operator<(const DrawerKey& other) const {
    return std::tie(modelClass, kind, purpose) < std::tie(other.modelClass, other.kind, other.purpose);
  }
};

class DrawerFarm {
 public:
  // Model class -1 as the property interface's 16-bit class: the farm.
  static constexpr std::uint16_t kFarmClass = 0xFFFF;

  // Default settings when none are given.
  explicit DrawerFarm(std::uint16_t category, const FarmSettings* settings = nullptr);
  virtual ~DrawerFarm();
  DrawerFarm(const DrawerFarm&) = delete;
  DrawerFarm& operator=(const DrawerFarm&) = delete;

  // Takes `drawer` under its key; a drawer there before is freed. Hidden
  // drawers do not widen the zoom range. A line class above 62 or an area
  // class above 5 cannot pass the layer buffer: one WRN line.
  void addDrawer(std::unique_ptr<Drawer> drawer);
  // Selects every drawer's step for `zoom`, rebuilds the class mask and the
  // fill and frame colours of lines and areas; patterns are reset. Throws
  // std::out_of_range for a matching drawer of a class past 255.
  void beginFrame(std::int32_t zoom);
  // Not disabled and minZoom <= zoom < maxZoom.
  bool isActive() const;
  // Outlines are drawn only while the zoom is below the frame zoom.
  bool isBelowFrameZoom() const { return zoom_ < settings_.frameZoom; }
  // The drawer under the exact key when it has a selected step, else null;
  // for lines and areas notes the class's style colour and tiling pattern.
  Drawer* drawerFor(std::int32_t modelClass, std::int32_t kind, std::int32_t purpose);
  // 1 for areas; for lines (w + 1) / 2 of the widest effective width among
  // drawers with a selected step; 0 otherwise.
  std::int32_t halfWidth(std::int32_t kind) const;
  // True when every drawer of `kind` (lines or areas) with a selected step
  // draws in nothing but its fill colour inside the half width: no tiling
  // or stamp pattern and, for lines, no square or trapezium ends, whose
  // corners reach further.
  bool drawsPlain(std::int32_t kind) const;
  // The first drawer in key order of the class with purpose main.
  Drawer* mainDrawerOf(std::int32_t modelClass) const;
  // minZoom and maxZoom over every drawer, hidden ones included.
  void recomputeZoomRange();
  // The drawers in key order of the class (-1 any) and purpose (0 any).
  std::vector<Drawer*> collectDrawers(std::int32_t modelClass, std::int32_t purpose) const;
  // Takes the other farm's settings and range, each own drawer copies the
  // other's first drawer of its class and purpose, then selects at the
  // other's zoom.
  void copyFrom(const DrawerFarm& other);

  // Properties of the main drawer of a class, or of the farm itself for
  // kFarmClass; names are lowered first.
  std::u16string propertyText(std::uint16_t modelClass, std::u16string_view name) const;
  bool setProperty(std::uint16_t modelClass, std::u16string_view name, std::u16string_view value);
  std::u16string drawerPropertyText(Drawer& drawer, std::u16string_view name) const;
  bool setDrawerProperty(Drawer& drawer, std::u16string_view name, std::u16string_view value);

  std::uint16_t category() const { return classMask_.category; }
  const FarmSettings& settings() const { return settings_; }
  std::int32_t labelRank() const { return settings_.labelRank.value_or(category()); }
  std::int32_t zoom() const { return zoom_; }
  std::int32_t minZoom() const { return minZoom_; }
  std::int32_t maxZoom() const { return maxZoom_; }
  std::int32_t maxClass() const { return maxClass_; }
  // Fill, frame and style colour of class c at 3c, 3c + 1 and 3c + 2.
  const std::vector<nolt::Colour>& classColours() const { return classColours_; }
  const std::vector<const Embosser*>& classPatterns() const { return classPatterns_; }
  const CategoryClassMask& classMask() const { return classMask_; }
  std::int32_t drawerCount() const { return static_cast<std::int32_t>(drawers_.size()); }

 private:
  void setClassColour(std::size_t index, nolt::Colour colour);

  using DrawerMap = std::map<DrawerKey, std::unique_ptr<Drawer>>;
  // The first drawer of the class in key order, or end() for a class no
  // key can hold.
  DrawerMap::const_iterator firstOfClass(std::int32_t modelClass) const;

  DrawerMap drawers_;
  std::int32_t zoom_ = -1;
  std::int32_t minZoom_ = 2147483647;
  std::int32_t maxZoom_ = 0;
  std::int32_t maxClass_ = -1;
  FarmSettings settings_;
  std::vector<nolt::Colour> classColours_;
  std::vector<const Embosser*> classPatterns_;
  CategoryClassMask classMask_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_DRAWER_FARM_H_
