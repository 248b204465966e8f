// mapview::MapView: the map as the screens see it. It builds and owns the
// rendering stack of one canvas (category set, data provider, renderer
// setup, style resolver, frame core, tour list and its painter, two
// scrollers), reads projection and boundary from the settings, restores the
// saved view, and offers zoom steps, zooming to a percentage between the
// most detailed and the widest scale, centring, scrolling, viewport changes
// and the saving of the view state.
#ifndef AMBREL_MAPVIEW_MAP_VIEW_H_
#define AMBREL_MAPVIEW_MAP_VIEW_H_

#include <cstdint>
#include <memory>

#include "foundation/convertor/screen_projector.h"

class AtlasTree;
class StyleResolver;

namespace beacon {
class Doc;
}  // namespace beacon
namespace tie {
class base;
}  // namespace tie
namespace tie_deps {
class DbsConfig;
}  // namespace tie_deps
namespace magma {
class CategorySet;
class DataProvider;
}  // namespace magma
namespace ptolemaios {
class AccessorTour;
class Canvas;
class RendererSetup;
class TourList;
}  // namespace ptolemaios
namespace crust {
class ViewCore;
}  // namespace crust

namespace mapview {

class SimpleScroller;

// Whether the screen counts as large (the renderer then loads the large
// image set). Answers false until the application installs its own test.
using LargeScreenTest = bool (*)();
void setLargeScreenTest(LargeScreenTest test);
bool isLargeScreen();
// The renderer setup's image set for the screen: the large one on a large
// screen. The map view is built with it; tools that draw a frame without a
// map view use it to draw the same picture.
std::int32_t screenImageSet();

// The screens' view of the map.
class AMapView {
 public:
  virtual ~AMapView() = default;
  virtual magma::DataProvider& dataProvider() = 0;
  virtual crust::ViewCore& viewCore() = 0;
  virtual ptolemaios::RendererSetup& rendererSetup() = 0;
  virtual ptolemaios::TourList& tourList() = 0;
  virtual bool setViewportSize(std::int32_t width, std::int32_t height) = 0;
  virtual bool zoomTo(std::int32_t mode, std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent,
                      TmPoint<int> point) = 0;
  virtual void scaleAtPercent(std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent) = 0;
  virtual std::int32_t currentLevel() const = 0;
  virtual std::int32_t zoomPercent() const = 0;
  virtual bool centerOn(std::int32_t x, std::int32_t y) = 0;
  virtual bool resetRotation() = 0;
  virtual std::int32_t reloadAtlas(AtlasTree& atlas, const beacon::Doc& style) = 0;
  virtual ViewState viewState() const = 0;
  virtual bool setViewState(const ViewState& state) = 0;
  virtual void saveViewState() = 0;
  virtual void scrollSecondForward() = 0;
  virtual void scrollSecondBack() = 0;
  virtual void scrollFirstBack() = 0;
  virtual void scrollFirstForward() = 0;
};

class MapView : public AMapView {
 public:
  // Zoom modes of zoomTo.
  static constexpr std::int32_t kZoomIn = 0;
  static constexpr std::int32_t kZoomOut = 1;
  static constexpr std::int32_t kZoomWidest = 2;
  static constexpr std::int32_t kZoomDetailed = 3;
  static constexpr std::int32_t kZoomPercent = 100;

  // Builds the stack over `atlas` (its start-up selection already made) and
  // the style document, reads "/MPV/..." from `settings` and restores the
  // view saved under "/APP/...". `config` and `base` (may be null) serve
  // the label texts. Atlas, settings, config, base and canvas must outlive
  // the view; the settings are written by saveViewState.
  MapView(AtlasTree& atlas, const beacon::Doc& style, beacon::Doc& settings, tie_deps::DbsConfig* config,
          tie::base* base, ptolemaios::Canvas& canvas);
  // Destroys scrollers, tour painter, tour list, frame core, resolver,
  // setup, provider and categories, in this order.
  ~MapView() override;
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  magma::DataProvider& dataProvider() override { return *provider_; }
  // The view's category set, which the user objects draw into as well.
  magma::CategorySet& categorySet() { return *categories_; }
  crust::ViewCore& viewCore() override { return *core_; }
  ptolemaios::RendererSetup& rendererSetup() override { return *setup_; }
  ptolemaios::TourList& tourList() override { return *tours_; }

  // False for the current size. Otherwise the minimum scale becomes 666
  // when a side exceeds 600 pixels (else 1000), the view takes the size and
  // the frame is drawn at once; true.
  bool setViewportSize(std::int32_t width, std::int32_t height) override;
  // Zooms in (s 4/7) or out (s 7/4), to the widest or most detailed scale,
  // to 25, 50 or 75 percent or to `percent` (mode 100). False, outputs
  // untouched, for another mode, when the scale would not change or the new
  // scale is 0. Otherwise the outputs take the new view's extent in current
  // pixels; a point other than the missing one (map-plane coordinates)
  // becomes the centre. Answers the view's state change.
  bool zoomTo(std::int32_t mode, std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent,
              TmPoint<int> point) override;
  // The extent in current pixels of the view at `percent`; changes nothing.
  void scaleAtPercent(std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent) override;
  // 4 at the minimum scale, 0 at the maximum, 1..3 at the scales of 75, 50
  // and 25 percent, 5 in between.
  std::int32_t currentLevel() const override;
  // The current scale as a percentage 0..100 between minimum and maximum.
  std::int32_t zoomPercent() const override;
  // Centres on a map-plane point.
  bool centerOn(std::int32_t x, std::int32_t y) override;
  bool resetRotation() override;
  // Reloads categories, provider and setup (keeping user categories, small
  // images), rebinds the resolver and rebuilds the holders; answers 3.
  std::int32_t reloadAtlas(AtlasTree& atlas, const beacon::Doc& style) override;
  ViewState viewState() const override;
  // Takes the centre unless it is the missing point, the scale unless 0,
  // the angle unless exactly 0.0.
  bool setViewState(const ViewState& state) override;
  // Writes "/APP/x", "/APP/y" and "/APP/zoom" (creating them) into the
  // settings document, which its owner saves (at exit, right after).
  void saveViewState() override;
  void scrollSecondForward() override;
  void scrollSecondBack() override;
  void scrollFirstBack() override;
  void scrollFirstForward() override;

  // The scale at `percent` between the minimum (0) and maximum (100).
  std::int32_t scaleForPercent(std::int32_t percent) const;

 private:
  void setProjectionFromSettings(const AtlasTree& atlas);
  void restoreViewState();

  std::unique_ptr<magma::CategorySet> categories_;
  std::unique_ptr<magma::DataProvider> provider_;
  std::unique_ptr<ptolemaios::RendererSetup> setup_;
  std::unique_ptr<StyleResolver> resolver_;
  std::unique_ptr<crust::ViewCore> core_;
  std::unique_ptr<ptolemaios::TourList> tours_;
  std::unique_ptr<ptolemaios::AccessorTour> tourAccessor_;
  std::unique_ptr<SimpleScroller> firstScroller_;
  std::unique_ptr<SimpleScroller> secondScroller_;
  beacon::Doc& settings_;
};

std::unique_ptr<MapView> createMapView(AtlasTree& atlas, const beacon::Doc& style, beacon::Doc& settings,
                                       tie_deps::DbsConfig* config, tie::base* base, ptolemaios::Canvas& canvas);

}  // namespace mapview

#endif  // AMBREL_MAPVIEW_MAP_VIEW_H_
