// The map screen's mode 1: the zoom slider at the right edge (track and
// knob) and the centre marker showing the point the next zoom in centres
// on. Sizes scale with the dpi: widths and x by the horizontal one, heights
// and y by the vertical one.
#include <climits>

#include "app/AKorvaneApplication.h"
#include "app/CanvasGapi.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "mapview/map_view.h"
#include "render/view_core.h"
#include "screens/MapScreen.h"

namespace korvane {
namespace {

constexpr int kTrackZ = 4096;
constexpr int kKnobZ = 4097;
constexpr int kMarkerZ = 13;
constexpr int kTrackSkin = 109;
constexpr int kKnobSkin = 110;
constexpr int kMarkerSkin = 175;

// The knob's travel: 160 units, 100 percent at the top.
int trackLength() { return scaledY(160); }

// The zoom percentage of a track point `t` pixels below the track's
// anchor: 100 above the travel, 0 below it, rounded half up between.
int sliderValue(int t) {
  const int half = scaledY(80);
  if (t < -half) return 100;
  if (t > half) return 0;
  const int length = trackLength();
  return 100 - ((t + half) * 200 + length) / (2 * length);
}

}  // namespace

void MapScreen::createSlider() {
  Aurora& layer = *context_.aurora();
  platform::SkinLibrary& skins = *context_.skinLibrary();
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true);

  sliderTrack_ = layer.createSprite(scaledX(28), scaledY(200), kTrackZ);
  Sprite& track = **sliderTrack_;
  track.setHotSpot(scaledX(20), scaledY(94));
  track.setPosition(scaledX(20), height / 2, kAnchorScreen);
  track.drawSkin(0, 0, kTrackSkin, skins);
  track.setCommandTarget(context_.mainWindow(), kZoomSliderControl);

  sliderKnob_ = layer.createSprite(scaledX(12), scaledY(19), kKnobZ);
  Sprite& knob = **sliderKnob_;
  knob.setHotSpot(scaledX(9), scaledY(8));
  knob.setPosition(scaledX(20), height / 2, kAnchorScreen);
  knob.drawSkin(0, 0, kKnobSkin, skins);

  centreMarker_ = layer.createSprite(scaledX(32), scaledY(32), kMarkerZ);
  Sprite& marker = **centreMarker_;
  marker.setHotSpot(scaledX(16), scaledY(16));
  marker.setPosition(width / 2, height / 2, kAnchorScreen);
  marker.drawSkin(0, 0, kMarkerSkin, skins);

  track.hide();
  knob.hide();
  marker.hide();
  placeKnob(view_.zoomPercent());

  // The slider stands at the right edge, the knob on its groove.
  track.setPosition(width - track.surface().width() / 2, track.position().y, kAnchorScreen);
  track.show();
  sliderShown_ = true;
  knob.setPosition(track.position().x + scaledX(9), knob.position().y, kAnchorScreen);
  knob.show();
  marker.show();
}

void MapScreen::removeSlider() {
  Aurora& layer = *context_.aurora();
  for (Aurora::SpritePosition sprite : {sliderTrack_, sliderKnob_, centreMarker_}) {
    (*sprite)->hide();
    layer.removeSprite(sprite);
  }
  sliderShown_ = false;
}

void MapScreen::placeKnob(int percent) {
  const int length = trackLength();
  Sprite& knob = **sliderKnob_;
  const int y = length / 2 + workAreaHeight(true) / 2 - (length * percent * 2 + 100) / 200;
  knob.setPosition(knob.position().x, y, kAnchorScreen);
}

void MapScreen::previewZoom(int width, int height) {
  Sprite& picture = **mapSprite_;
  picture.copyFrom(canvas_);
  picture.zoom(width, height, previewColour());
}

void MapScreen::sliderPress(int x, int y) {
  if (mode_ != kZoomSlider) return;
  (*centreMarker_)->hide();
  const platform::Point local = (*sliderTrack_)->toLocal(x, y);
  sliderPressX_ = local.x;
  sliderPressY_ = local.y;
}

void MapScreen::sliderDrag(int, int y) {
  if (mode_ != kZoomSlider || !hasSliderPress()) return;
  const int percent = sliderValue(y - (*sliderTrack_)->position().y);
  int width = 0;
  int height = 0;
  view_.scaleAtPercent(&width, &height, percent);
  previewZoom(width, height);
  previewShown_ = true;
  updateZoomButtons();
  placeKnob(percent);
  // The preview follows the finger.
  context_.application()->update();
}

void MapScreen::sliderRelease(int, int y) {
  if (mode_ != kZoomSlider || !hasSliderPress()) return;
  const int percent = sliderValue(y - (*sliderTrack_)->position().y);
  int width = (*mapSprite_)->bounds().width();
  int height = (*mapSprite_)->bounds().height();
  if (percent < view_.zoomPercent()) {
    // Zooming in centres on the last press on the map.
    TmPoint<int> centre{pressX_, pressY_};
    view_.viewCore().projectionQuery(centre, crust::ViewCore::kScreenToPlanar);
    view_.zoomTo(mapview::MapView::kZoomPercent, &width, &height, percent, centre);
    pressX_ = workAreaWidth(true) / 2;
    pressY_ = workAreaHeight(true) / 2;
  } else {
    view_.zoomTo(mapview::MapView::kZoomPercent, &width, &height, percent, TmPoint<int>{INT_MAX, INT_MAX});
  }
  previewShown_ = false;
  previewZoom(width, height);
  updateZoomButtons();
  placeKnob(percent);
  refreshMap();
  (*centreMarker_)->show();
}

void MapScreen::releaseOnMap() {
  if (previewShown_) {
    endZoomDrag();
    refreshMap();
    return;
  }
  TmPoint<int> point{pressX_, pressY_};
  view_.viewCore().projectionQuery(point, crust::ViewCore::kScreenToMap);
  Sprite& marker = **centreMarker_;
  marker.setPosition(point.x, point.y, kAnchorMap);
  marker.show();
  sliderPressX_ = 0;
  sliderPressY_ = 0;
  refreshMap();
}

std::string MapScreen::sliderJson() const {
  if (mode_ != kZoomSlider) return "null";
  return "{\"track\": " + Aurora::spriteJson(**sliderTrack_) + ", \"knob\": " + Aurora::spriteJson(**sliderKnob_) +
         ", \"marker\": " + Aurora::spriteJson(**centreMarker_) + "}";
}

}  // namespace korvane
