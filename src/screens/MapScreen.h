// The controller of the full-screen map: it owns the map sprite the map
// view renders into, turns pointer events on that sprite into panning
// (mode 0), and offers the zoom steps, scrolls and rotation reset of the
// buttons and keys. While a new map renders, a scaled copy of the previous
// picture shows at once, so that zooming answers immediately. Screen points
// are client pixels of the main window. GUI thread only.
#ifndef AMBREL_SCREENS_MAP_SCREEN_H_
#define AMBREL_SCREENS_MAP_SCREEN_H_

#include <string>

#include "app/Aurora.h"

namespace canvas {
class CanvasGapi;
}
namespace mapview {
class MapView;
}

namespace korvane {

class ResourceContainer;

// The control ids of the map sprite and the zoom slider in the main
// window's commands.
constexpr int kMapSpriteControl = 243;
constexpr int kZoomSliderControl = 248;

class MapScreen {
 public:
  // Modes: what a press and release on the map do.
  static constexpr int kPan = 0;
  static constexpr int kZoomSlider = 1;
  static constexpr int kPointInformation = 2;
  static constexpr int kNavigationMenu = 3;
  static constexpr int kButtonsHidden = 4;

  // Pan mode, no press; sizes the view and makes the map sprite. The
  // context's services must outlive the screen. Answers the test driver's
  // dump section "mapScreen" while it lives.
  explicit MapScreen(ResourceContainer& context);
  ~MapScreen();
  MapScreen(const MapScreen&) = delete;
  MapScreen& operator=(const MapScreen&) = delete;

  // Pointer down, move and up on the map sprite. A press at (0, 0) counts
  // as none: the drag and release after it do nothing.
  void press(int x, int y);
  void drag(int x, int y);
  void release(int x, int y);
  // After every button release anywhere: a drag that did not end on the
  // map is undone.
  void endZoomDrag();

  // 0 one step in, 1 one step out; the scaled preview shows before the new
  // map is rendered.
  void zoom(int step);
  void moveUp();
  void moveDown();
  void moveLeft();
  void moveRight();
  void resetRotation();

  // Draws the map into the map sprite and recomposes the layer; the caller
  // presents it. `quiet` keeps the arrow cursor.
  void render(bool quiet);
  // Gives the view the work area's client size; on a change the map sprite
  // is made anew at that size and the map refreshed.
  void resize();
  void setMode(int mode);
  int mode() const { return mode_; }
  // The application's zoom buttons by the view's level: no zoom in at the
  // most detailed level (4), no zoom out at the widest (0).
  void updateZoomButtons();

  // {"mode", "press": [x, y], "dragged", "centre": [x, y], "scale",
  // "level", "percent"}.
  std::string dumpJson() const;

 private:
  bool hasPress() const { return pressX_ != 0 || pressY_ != 0; }
  uint32_t previewColour() const;
  void refreshMap();

  ResourceContainer& context_;
  canvas::CanvasGapi& canvas_;
  mapview::MapView& view_;
  int mode_ = kPan;
  int pressX_ = 0;
  int pressY_ = 0;
  bool dragged_ = false;
  Aurora::SpritePosition mapSprite_;
  bool hasSprite_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_MAP_SCREEN_H_
