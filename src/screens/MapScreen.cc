#include "screens/MapScreen.h"

#include <algorithm>
#include <climits>

#include "app/AKorvaneApplication.h"
#include "app/CanvasGapi.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "mapview/map_view.h"
#include "platform/gui/display.h"
#include "render/view_core.h"

namespace korvane {
namespace {

// The preview's fill where the scaled picture does not reach.
constexpr uint32_t kDayPreviewColour = 0xDFECF2;
constexpr uint32_t kNightPreviewColour = 0x083058;
// The levels of currentLevel at the ends of the zoom range.
constexpr int kWidestLevel = 0;
constexpr int kMostDetailedLevel = 4;

const MapScreen* dumpedScreen = nullptr;

}  // namespace

MapScreen::MapScreen(ResourceContainer& context)
    : context_(context), canvas_(*context.mapCanvas), view_(*context.mapView) {
  dumpedScreen = this;
  platform::registerDumpSection("mapScreen",
                                [] { return dumpedScreen != nullptr ? dumpedScreen->dumpJson() : "null"; });
  resize();
  updateZoomButtons();
}

MapScreen::~MapScreen() {
  if (dumpedScreen == this) dumpedScreen = nullptr;
  if (hasSprite_) context_.aurora->removeSprite(mapSprite_);
}

uint32_t MapScreen::previewColour() const { return context_.nightMode ? kNightPreviewColour : kDayPreviewColour; }

void MapScreen::refreshMap() { context_.application->refreshMap(); }

void MapScreen::render(bool quiet) {
  if (!quiet) context_.aurora->showWaitCursor();
  // The drawing core draws nothing at level 0.
  crust::ViewCore& core = view_.viewCore();
  core.setRedrawLevel(std::max(core.redrawLevel(), 1));
  core.draw();
  (*mapSprite_)->copyFrom(canvas_);
  context_.aurora->redraw();
  if (!quiet) context_.aurora->showArrowCursor();
  updateZoomButtons();
}

void MapScreen::updateZoomButtons() {
  const int level = view_.currentLevel();
  context_.application->showZoomButtons(level != kMostDetailedLevel, level != kWidestLevel);
}

void MapScreen::resize() {
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true);
  if (!view_.setViewportSize(width, height)) return;
  if (hasSprite_) context_.aurora->removeSprite(mapSprite_);
  mapSprite_ = context_.aurora->createSprite(width, height, 0);
  hasSprite_ = true;
  (*mapSprite_)->setCommandTarget(context_.mainWindow, kMapSpriteControl);
  refreshMap();
}

void MapScreen::zoom(int step) {
  // zoomTo leaves its outputs alone when the scale cannot change: the
  // preview then shows the picture as it is.
  int width = (*mapSprite_)->bounds().width();
  int height = (*mapSprite_)->bounds().height();
  view_.zoomTo(step, &width, &height, 0, TmPoint<int>{INT_MAX, INT_MAX});
  (*mapSprite_)->zoom(width, height, previewColour());
  updateZoomButtons();
  context_.application->update();
  refreshMap();
}

void MapScreen::moveUp() {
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
  mode_ = mode;
  pressX_ = 0;
  pressY_ = 0;
  dragged_ = false;
}

void MapScreen::press(int x, int y) {
  if (mode_ == kButtonsHidden) return;
  pressX_ = x;
  pressY_ = y;
  dragged_ = false;
}

void MapScreen::drag(int x, int y) {
  if (mode_ != kPan || !hasPress()) return;
  (*mapSprite_)->setSecondCopy(x - pressX_, y - pressY_);
  context_.aurora->redraw();
  dragged_ = true;
  context_.application->update();
}

void MapScreen::release(int x, int y) {
  if (mode_ != kPan || !hasPress()) return;
  // The map follows the finger: the point under the press comes to the
  // release point.
  TmPoint<int> centre{workAreaWidth(true) / 2 + pressX_ - x, workAreaHeight(true) / 2 + pressY_ - y};
  view_.viewCore().projectionQuery(centre, crust::ViewCore::kScreenToPlanar);
  view_.centerOn(centre.x, centre.y);
  dragged_ = false;
  context_.application->stopFollowingGps();
  (*mapSprite_)->clearSecondCopy();
  refreshMap();
}

void MapScreen::endZoomDrag() {
  if (mode_ != kPan || !dragged_) return;
  (*mapSprite_)->clearSecondCopy();
  dragged_ = false;
  refreshMap();
}

std::string MapScreen::dumpJson() const {
  const ViewState state = view_.viewState();
  return "{\"mode\": " + std::to_string(mode_) + ", \"press\": [" + std::to_string(pressX_) + ", " +
         std::to_string(pressY_) + "], \"dragged\": " + (dragged_ ? "true" : "false") + ", \"centre\": [" +
         std::to_string(state.centreX) + ", " + std::to_string(state.centreY) +
         "], \"scale\": " + std::to_string(state.scale) + ", \"level\": " + std::to_string(view_.currentLevel()) +
         ", \"percent\": " + std::to_string(view_.zoomPercent()) + "}";
}

}  // namespace korvane
