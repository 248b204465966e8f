/*
 * Builds the rendering stack around one ViewCore and turns the screens' requests into calls on
 * that core. The constructor loads the data, sets projection and boundary, gives the core a
 * viewport and then restores the saved view, which the core would refuse without a viewport. Zoom
 * requests become scales between the core's minimum and maximum and end in ViewBase::setViewState,
 * which holds them to that range. The view state itself lives in the core; the settings carry
 * centre and scale from one run to the next.
 */
#include "mapview/map_view.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/Scroller.h"
#include "platform/mul_div.h"
#include "platform/text_codec.h"
#include "render/accessor_tour.h"
#include "render/renderer_setup.h"
#include "render/style_resolver.h"
#include "render/tour_list.h"
#include "render/view_core.h"

namespace mapview {

namespace {

constexpr char16_t kDefaultRecipe[] = u"[Miller(0)]";
// Must itself parse as four numbers: setProjectionFromSettings falls back to it and dereferences
// the result without another test.
constexpr char16_t kDefaultBoundary[] = u"-648000000,-306000000,648000000,306000000";
// The value of a per-sheet key that was never set.
constexpr char16_t kUnsetSheetValue[] = u"XXX";
constexpr std::int32_t kMissing = 0x7FFFFFFF;
// Image sets of the renderer setup.
constexpr std::int32_t kSmallImages = 0;
constexpr std::int32_t kLargeImages = 1;

bool answerFalse() { return false; }
LargeScreenTest largeScreenTest = &answerFalse;

// "%d,%d,%d,%d" as min x, min y, max x, max y; nullopt unless all four are
// read.
std::optional<geometry::Box> parseBoundary(const std::u16string& text) {
  geometry::Box box{};
  const std::string narrow = platform::utf16ToUtf8(text);
  // sscanf answers how many numbers it stored, so "1,2,3" gives nullopt, while text after a fourth
  // number is ignored. The corners are not sorted here, because setProjection takes them in any
  // order.
  if (std::sscanf(narrow.c_str(), "%d,%d,%d,%d", &box.minX, &box.minY, &box.maxX, &box.maxY) != 4) {
    return std::nullopt;
  }
  return box;
}

}  // namespace

// Install the test before building a MapView: the constructor asks screenImageSet once, and a
// later test does not change the images it loaded. Null restores answerFalse, so isLargeScreen can
// call the pointer unchecked.
void setLargeScreenTest(LargeScreenTest test) { largeScreenTest = test != nullptr ? test : &answerFalse; }

bool isLargeScreen() { return largeScreenTest(); }

std::int32_t screenImageSet() { return isLargeScreen() ? kLargeImages : kSmallImages; }

MapView::MapView(AtlasTree& atlas, const beacon::Doc& style, beacon::Doc& settings, tie_deps::DbsConfig* config,
                 tie::base* base, ptolemaios::Canvas& canvas)
    : categories_(std::make_unique<magma::CategorySet>()),
      provider_(std::make_unique<magma::DataProvider>(*categories_)),
      setup_(std::make_unique<ptolemaios::RendererSetup>()),
      resolver_(std::make_unique<StyleResolver>()),
      core_(std::make_unique<crust::ViewCore>(*provider_, canvas, *setup_)),
      settings_(settings) {
  firstScroller_ = std::make_unique<SimpleScroller>(core_.get());
  secondScroller_ = std::make_unique<SimpleScroller>(core_.get());
  core_->createLatLonMover(firstScroller_.get(), secondScroller_.get());
  tours_ = std::make_unique<ptolemaios::TourList>(setup_->pool());
  tourAccessor_ = std::make_unique<ptolemaios::AccessorTour>(*tours_);
  core_->addAccessor(tourAccessor_.get());

  categories_->load(atlas, style, true);
  provider_->refresh(atlas, true);
  setup_->load(atlas, atlas, style, true, screenImageSet());
  resolver_->bind(atlas, base, config);
  core_->setLabelLayer(resolver_.get());

  setProjectionFromSettings(atlas);
  core_->rebuildHolders(false);
  // A provisional size: setViewState changes nothing while the viewport is unset, so
  // restoreViewState would have no effect without it.
  core_->setViewportSize(100, 100);
  restoreViewState();
}

MapView::~MapView() = default;

void MapView::setProjectionFromSettings(const AtlasTree& atlas) {
  const beacon::ROperator root(settings_, u"/");
  std::u16string recipe = root.getStringOr(u"/MPV/projection_recipe", kDefaultRecipe, std::nothrow);
  std::u16string boundary = root.getStringOr(u"/MPV/boundary", kDefaultBoundary, std::nothrow);

  // A continent sheet of its own may carry its own projection.
  const AtlasSheetList continents = atlas.sheetsOfLevel(AtlasSheet::kContinent);
  const AtlasSheet* only = nullptr;
  std::int32_t count = 0;
  for (const AtlasSheet& sheet : continents) {
    // Inactive sheets and the one named import do not count. Exactly one remaining continent may
    // bring its own keys; with none, or with two or more, the general values stay.
    if (sheet.state != AtlasSheet::kActive || sheet.id == u"import") continue;
    only = &sheet;
    ++count;
  }
  if (count == 1) {
    const std::u16string prefix = u"/MPV/" + only->id;
    std::u16string sheetRecipe = root.getStringOr(prefix + u"/projection_recipe", kUnsetSheetValue, std::nothrow);
    std::u16string sheetBoundary = root.getStringOr(prefix + u"/boundary", kUnsetSheetValue, std::nothrow);
    // Taken over only as a pair: a sheet with just one of the two keys keeps the general recipe
    // and boundary.
    if (sheetRecipe != kUnsetSheetValue && sheetBoundary != kUnsetSheetValue) {
      recipe = sheetRecipe;
      boundary = sheetBoundary;
    }
  }

  std::optional<geometry::Box> box = parseBoundary(boundary);
  if (!box) {
    logWarning(Logger::instance(), false, u"Map boundary '%ls' is not four numbers; the default is used",
               boundary.c_str());
    box = parseBoundary(kDefaultBoundary);
  }
  core_->setProjection(platform::utf16ToUtf8(recipe).c_str(), *box);
}

void MapView::restoreViewState() {
  const beacon::ROperator root(settings_, u"/");
  const std::int32_t scale = root.getLong(u"/APP/zoom", 0, std::nothrow);
  // Scale 0 means that no view was saved. INT32_MAX is then cut down to the maximum scale by
  // setViewState, which gives the widest view, and the centre stays the one at which the boundary
  // fits.
  if (scale != 0) {
    const TmPoint<int> centre{root.getLong(u"/APP/x", 0, std::nothrow), root.getLong(u"/APP/y", 0, std::nothrow)};
    core_->setViewState(centre, scale, std::nullopt);
  } else {
    core_->setViewState(std::nullopt, INT32_MAX, std::nullopt);
  }
}

bool MapView::setViewportSize(std::int32_t width, std::int32_t height) {
  if (width == core_->viewportWidth() && height == core_->viewportHeight()) return false;
  // Set before the size, because the core's setViewportSize reapplies the view state and holds the
  // scale to this minimum. 601 x 400 gives 666, 600 x 600 still 1000.
  core_->setMinimumScale(width > 600 || height > 600 ? 666 : 1000);
  core_->setViewportSize(width, height);
  core_->draw();
  return true;
}

// Interpolates geometrically, so equal steps in percent multiply the scale by equal factors. With
// minimum 1000 and maximum 100000, 25 percent gives 3162, 50 gives 10000 and 75 gives 31623.
std::int32_t MapView::scaleForPercent(std::int32_t percent) const {
  const double p = percent / 100.0;
  const double scale =
      std::floor(std::pow(core_->minimumScale(), 1.0 - p) * std::pow(core_->maximumScale(), p) + 0.5);
  // The negated comparisons also catch NaN, which becomes INT32_MAX; the cast below is defined
  // only for values that fit.
  if (!(scale < 2147483647.0)) return INT32_MAX;
  if (!(scale > -2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(scale);
}

bool MapView::zoomTo(std::int32_t mode, std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent,
                     TmPoint<int> point) {
  const std::int32_t s = core_->viewState().scale;
  const std::int32_t smin = core_->minimumScale();
  const std::int32_t smax = core_->maximumScale();
  std::int32_t next = 0;
  switch (mode) {
    case kZoomIn:
      if (s == smin) return false;
      // The two steps are reciprocal: 7000 goes in to 4000, and from there out to 7000. A step may
      // pass the limit; setViewState then holds the scale to it.
      next = platform::mulDiv(s, 4, 7);
      break;
    case kZoomOut:
      if (s == smax) return false;
      next = platform::mulDiv(s, 7, 4);
      break;
    case kZoomWidest:
      if (s == smax) return false;
      next = smax;
      break;
    case kZoomDetailed:
      if (s == smin) return false;
      next = smin;
      break;
    case 25:
    case 50:
    case 75:
      next = scaleForPercent(mode);
      break;
    case kZoomPercent:
      next = scaleForPercent(percent);
      break;
    default:
      return false;
  }
  if (next == 0) return false;
  // A larger scale shows more of the map, so the extent grows by next / s: going from 4000 to 7000
  // with a viewport 800 pixels wide gives 1400.
  if (outWidth != nullptr) *outWidth = platform::mulDiv(next, core_->viewportWidth(), s);
  if (outHeight != nullptr) *outHeight = platform::mulDiv(next, core_->viewportHeight(), s);
  if (point.x == kMissing && point.y == kMissing) return core_->setViewState(std::nullopt, next, std::nullopt);
  core_->projectionQuery(point, magma::ViewBase::kPlanarToMap);
  return core_->setViewState(point, next, std::nullopt);
}

void MapView::scaleAtPercent(std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t percent) {
  const std::int32_t s = core_->viewState().scale;
  const std::int32_t n = scaleForPercent(percent);
  if (outWidth != nullptr) *outWidth = platform::mulDiv(n, core_->viewportWidth(), s);
  if (outHeight != nullptr) *outHeight = platform::mulDiv(n, core_->viewportHeight(), s);
}

std::int32_t MapView::currentLevel() const {
  const std::int32_t s = core_->viewState().scale;
  if (s == core_->minimumScale()) return 4;
  if (s == core_->maximumScale()) return 0;
  // Level k is the scale of 100 - 25 k percent.
  for (std::int32_t k = 1; k <= 3; ++k) {
    // Exact comparison works because zoomTo takes its 25, 50 and 75 percent scales from the same
    // rounding function. With limits 1000 and 100000, scale 10000 is level 2 and 10001 already 5.
    if (s == scaleForPercent(100 - 25 * k)) return k;
  }
  return 5;
}

std::int32_t MapView::zoomPercent() const {
  const double s = core_->viewState().scale;
  const double smin = core_->minimumScale();
  const double smax = core_->maximumScale();
  // Inverse of scaleForPercent: with limits 1000 and 100000, scale 10000 gives log 10 / log 100,
  // which is 50 percent.
  return static_cast<std::int32_t>(std::floor(std::log(s / smin) / std::log(smax / smin) * 100.0 + 0.5));
}

bool MapView::centerOn(std::int32_t x, std::int32_t y) {
  TmPoint<int> point{x, y};
  core_->projectionQuery(point, magma::ViewBase::kPlanarToMap);
  return core_->setViewState(point, std::nullopt, std::nullopt);
}

bool MapView::resetRotation() { return core_->setViewState(std::nullopt, std::nullopt, 0.0); }

std::int32_t MapView::reloadAtlas(AtlasTree& atlas, const beacon::Doc& style) {
  categories_->load(atlas, style, false);
  provider_->refresh(atlas, false);
  setup_->load(atlas, atlas, style, false, kSmallImages);
  resolver_->bind(atlas, nullptr, nullptr);
  return core_->rebuildHolders(false);
}

ViewState MapView::viewState() const { return core_->viewState(); }

bool MapView::setViewState(const ViewState& state) {
  std::optional<TmPoint<int>> centre;
  if (state.centreX != kMissing || state.centreY != kMissing) centre = TmPoint<int>{state.centreX, state.centreY};
  std::optional<std::int32_t> scale;
  if (state.scale != 0) scale = state.scale;
  std::optional<double> angle;
  // An angle of 0.0 means keep the current one, so a state passed here cannot turn the map back to
  // 0; resetRotation does that with an explicit 0.0.
  if (state.angle != 0.0) angle = state.angle;
  return core_->setViewState(centre, scale, angle);
}

void MapView::saveViewState() {
  const ViewState& state = core_->viewState();
  beacon::RWBOperator root(settings_, u"/");
  root.setLong(u"/APP/x", state.centreX);
  root.setLong(u"/APP/y", state.centreY);
  root.setLong(u"/APP/zoom", state.scale);
}

// These drive the two scrollers that the constructor handed to the core's mover;
// ViewBase::applyScrollers turns their positions into a new centre.
void MapView::scrollSecondForward() { secondScroller_->scroll(SimpleScroller::kThreeFifthsForward); }
void MapView::scrollSecondBack() { secondScroller_->scroll(SimpleScroller::kThreeFifthsBack); }
void MapView::scrollFirstBack() { firstScroller_->scroll(SimpleScroller::kThreeFifthsBack); }
void MapView::scrollFirstForward() { firstScroller_->scroll(SimpleScroller::kThreeFifthsForward); }

std::unique_ptr<MapView> createMapView(AtlasTree& atlas, const beacon::Doc& style, beacon::Doc& settings,
                                       tie_deps::DbsConfig* config, tie::base* base, ptolemaios::Canvas& canvas) {
  return std::make_unique<MapView>(atlas, style, settings, config, base, canvas);
}

}  // namespace mapview
