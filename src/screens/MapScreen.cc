/*
 * Shows the map as a sprite and turns touches and button steps into view changes. A gesture runs
 * through press, drag and release, which share the press point and flags, and the mode decides
 * what each of them does. Moves and zooms change the view first and then call refreshMap; render
 * draws the view into the canvas and copies it to the sprite. Until then the sprite shows a
 * shifted or scaled copy of the old picture.
 */
#include "screens/MapScreen.h"

#include <algorithm>
#include <climits>

#include "app/AKorvaneApplication.h"
#include "app/CanvasGapi.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "mapview/map_view.h"
#include "platform_gui/display.h"
#include "render/view_core.h"

namespace korvane {
namespace {

// The preview's fill where the scaled picture does not reach.
constexpr uint32_t kDayPreviewColour = 0xDFECF2;
constexpr uint32_t kNightPreviewColour = 0x083058;
// The levels of currentLevel at the ends of the zoom range.
constexpr int kWidestLevel = 0;
constexpr int kMostDetailedLevel = 4;

// The dump callback captures nothing and reaches the screen through this pointer, which names the
// screen constructed last.
const MapScreen* dumpedScreen = nullptr;

}  // namespace

MapScreen::MapScreen(ResourceContainer& context)
    : context_(context), canvas_(*context.mapCanvas()), view_(*context.mapView()) {
  dumpedScreen = this;
  platform::registerDumpSection("mapScreen",
                                [] { return dumpedScreen != nullptr ? dumpedScreen->dumpJson() : "null"; });
  resize();
  updateZoomButtons();
}

MapScreen::~MapScreen() {
  // A newer screen may have taken the pointer over; clearing it only when it is still this one
  // keeps the newer screen's dump working.
  if (dumpedScreen == this) dumpedScreen = nullptr;
  if (mode_ == kZoomSlider) removeSlider();
  if (hasSprite_) context_.aurora()->removeSprite(mapSprite_);
}

// The mode is asked at each call, so a switch between day and night shows in the next preview.
uint32_t MapScreen::previewColour() const { return context_.nightMode() ? kNightPreviewColour : kDayPreviewColour; }

void MapScreen::refreshMap() { context_.application()->refreshMap(); }

void MapScreen::render(bool quiet) {
  if (!quiet) context_.aurora()->showWaitCursor();
  // The drawing core draws nothing at level 0.
  crust::ViewCore& core = view_.viewCore();
  core.setRedrawLevel(std::max(core.redrawLevel(), 1));
  core.draw();
  (*mapSprite_)->copyFrom(canvas_);
  if (!quiet) context_.aurora()->showArrowCursor();
  updateZoomButtons();
  if (mode_ == kZoomSlider) placeKnob(view_.zoomPercent());
}

void MapScreen::updateZoomButtons() {
  const int level = view_.currentLevel();
  // At level 4 the first flag is false, at level 0 the second; at levels 1 to 3 both are true.
  context_.application()->showZoomButtons(level != kMostDetailedLevel, level != kWidestLevel);
}

void MapScreen::resize() {
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true);
  // When setViewportSize returns false, the sprite and slider stay as they are and no redraw is
  // requested.
  if (!view_.setViewportSize(width, height)) return;
  // The sprite is created with a fixed size, so a new viewport needs a new one. The old one is
  // removed first, while mapSprite_ still refers to it.
  if (hasSprite_) context_.aurora()->removeSprite(mapSprite_);
  mapSprite_ = context_.aurora()->createSprite(width, height, 0);
  hasSprite_ = true;
  (*mapSprite_)->setCommandTarget(context_.mainWindow(), kMapSpriteControl);
  if (mode_ == kZoomSlider) {
    removeSlider();
    createSlider();
  }
  refreshMap();
}

void MapScreen::zoom(int step) {
  // zoomTo leaves its outputs alone when the scale cannot change: the
  // preview then shows the picture as it is.
  int width = (*mapSprite_)->bounds().width();
  int height = (*mapSprite_)->bounds().height();
  // The view takes the new zoom here, and width and height become the size to which the old
  // picture is stretched as a preview. The real drawing is requested last, after the preview is in
  // place.
  view_.zoomTo(step, &width, &height, 0, TmPoint<int>{INT_MAX, INT_MAX});
  (*mapSprite_)->zoom(width, height, previewColour());
  updateZoomButtons();
  context_.application()->update();
  if (mode_ == kZoomSlider) placeKnob(view_.zoomPercent());
  refreshMap();
}

void MapScreen::moveUp() {
  // The view's second axis runs upwards, against screen y: up is forward and down is back. Its
  // first axis runs to the right.
  view_.scrollSecondForward();
  refreshMap();
}

void MapScreen::moveDown() {
  view_.scrollSecondBack();
  refreshMap();
}

void MapScreen::moveLeft() {
  view_.scrollFirstBack();
  refreshMap();
}

void MapScreen::moveRight() {
  view_.scrollFirstForward();
  refreshMap();
}

void MapScreen::resetRotation() {
  view_.resetRotation();
  refreshMap();
}

void MapScreen::setMode(int mode) {
  // The slider is removed while mode_ still holds the old mode. Setting the slider mode again
  // therefore rebuilds the slider instead of adding a second one.
  if (mode_ == kZoomSlider) removeSlider();
  mode_ = mode;
  // Clearing the gesture state keeps a press begun in the old mode from being finished by a
  // release in the new one.
  pressX_ = 0;
  pressY_ = 0;
  dragged_ = false;
  sliderPressX_ = 0;
  sliderPressY_ = 0;
  previewShown_ = false;
  if (mode_ != kZoomSlider) return;
  createSlider();
  // The slider mode starts with its press at the centre of the work area, the same point to which
  // endZoomDrag returns the marker.
  pressX_ = workAreaWidth(true) / 2;
  pressY_ = workAreaHeight(true) / 2;
}

void MapScreen::press(int x, int y) {
  // Nothing is recorded in this mode, so the press point stays at the zeros set by setMode.
  if (mode_ == kButtonsHidden) return;
  pressX_ = x;
  pressY_ = y;
  dragged_ = false;
  if (mode_ != kZoomSlider) return;
  sliderPressX_ = x;
  sliderPressY_ = y;
  previewShown_ = false;
}

void MapScreen::drag(int x, int y) {
  if (mode_ != kPan || !hasPress()) return;
  (*mapSprite_)->setSecondCopy(x - pressX_, y - pressY_);
  // Only the picture has been shifted so far; the view keeps its centre until release. A press at
  // (100, 200) dragged to (130, 190) shifts the copy by (30, -10).
  context_.aurora()->redraw();
  dragged_ = true;
  context_.application()->update();
}

void MapScreen::release(int x, int y) {
  switch (mode_) {
    case kPan:
      break;
    case kZoomSlider:
      releaseOnMap();
      return;
    case kPointInformation:
      // The bubble belongs to the point pressed; the release point matters only when panning.
      context_.application()->showBubble({pressX_, pressY_});
      return;
    case kNavigationMenu: {
      TmPoint<int> point{pressX_, pressY_};
      // projectionQuery converts the point in place, so showNavigationMenu receives map
      // coordinates.
      view_.viewCore().projectionQuery(point, crust::ViewCore::kScreenToMap);
      context_.application()->showNavigationMenu(point);
      return;
    }
    default:
      context_.application()->showButtonsForAWhile();
      return;
  }
  if (!hasPress()) return;
  // The map follows the finger: the point under the press comes to the
  // release point.
  TmPoint<int> centre{workAreaWidth(true) / 2 + pressX_ - x, workAreaHeight(true) / 2 + pressY_ - y};
  // In a 480 by 800 work area, a press at (100, 200) released at (130, 190) gives (240 + 100 -
  // 130, 400 + 200 - 190) = (210, 410). The query turns this screen point into the planar
  // coordinates that centerOn is given, so it must run before the view moves.
  view_.viewCore().projectionQuery(centre, crust::ViewCore::kScreenToPlanar);
  view_.centerOn(centre.x, centre.y);
  dragged_ = false;
  context_.application()->stopFollowingGps();
  (*mapSprite_)->clearSecondCopy();
  refreshMap();
}

void MapScreen::endZoomDrag() {
  // An unfinished pan is dropped: the shifted copy goes and the map is redrawn around the
  // unchanged centre.
  if (dragged_) {
    (*mapSprite_)->clearSecondCopy();
    dragged_ = false;
    refreshMap();
    return;
  }
  if (!previewShown_ || !hasSliderPress()) return;
  // The preview is abandoned: the marker returns to the centre and the
  // knob to the view's zoom.
  sliderPressX_ = 0;
  sliderPressY_ = 0;
  Sprite& marker = **centreMarker_;
  marker.setPosition(workAreaWidth(true) / 2, workAreaHeight(true) / 2, kAnchorScreen);
  marker.show();
  placeKnob(view_.zoomPercent());
  refreshMap();
  previewShown_ = false;
}

// The text is put together by hand without escaping, which works because the values are numbers
// and booleans. sliderJson is inserted as it stands and must itself be a complete JSON value.
std::string MapScreen::dumpJson() const {
  const ViewState state = view_.viewState();
  return "{\"mode\": " + std::to_string(mode_) + ", \"press\": [" + std::to_string(pressX_) + ", " +
         std::to_string(pressY_) + "], \"dragged\": " + (dragged_ ? "true" : "false") + ", \"centre\": [" +
         std::to_string(state.centreX) + ", " + std::to_string(state.centreY) +
         "], \"scale\": " + std::to_string(state.scale) + ", \"level\": " + std::to_string(view_.currentLevel()) +
         ", \"percent\": " + std::to_string(view_.zoomPercent()) + ", \"sliderPress\": [" +
         std::to_string(sliderPressX_) + ", " + std::to_string(sliderPressY_) +
         "], \"sliderShown\": " + (sliderShown_ ? "true" : "false") +
         ", \"previewShown\": " + (previewShown_ ? "true" : "false") + ", \"slider\": " + sliderJson() + "}";
}

}  // namespace korvane
