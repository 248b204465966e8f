// The controller of the full-screen map: it owns the map sprite the map
// view renders into, turns pointer events on that sprite into panning,
// zooming, point information and the navigation menu by its mode, runs the
// on-screen zoom slider, and offers the zoom steps, scrolls and rotation
// reset of the buttons and keys. While a new map renders, a scaled copy of the previous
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

  // Pointer down, move and up on the map sprite. The release acts by the
  // mode: 0 pans (a press at (0, 0) counts as none: the drag and release
  // after it do nothing); 1 marks the pressed point for the slider's zoom
  // in, or abandons a pending preview; 2 opens the information bubble for
  // the pressed screen point; 3 the navigation menu for its map point; 4
  // shows the buttons for a while (its press does nothing).
  void press(int x, int y);
  void drag(int x, int y);
  void release(int x, int y);
  // Pointer down, move and up on the zoom slider's track (mode 1 only).
  // The press is kept relative to the track; a drag previews the zoom of
  // the track point, a release applies it: around the last map press when
  // it zooms in, else around the centre.
  void sliderPress(int x, int y);
  void sliderDrag(int x, int y);
  void sliderRelease(int x, int y);
  // After every button release anywhere: a pan drag that did not end on
  // the map is undone, and so is a slider preview not applied.
  void endZoomDrag();

  // 0 one step in, 1 one step out; the scaled preview shows before the new
  // map is rendered.
  void zoom(int step);
  void moveUp();
  void moveDown();
  void moveLeft();
  void moveRight();
  void resetRotation();

  // Draws the map into the map sprite; the caller recomposes the layer and
  // presents it (the application's update), which every caller does at
  // once: a compose here would be composed over again, pixel for pixel.
  // `quiet` keeps the arrow cursor.
  void render(bool quiet);
  // Gives the view the work area's client size; on a change the map sprite
  // is made anew at that size and the map refreshed.
  void resize();
  // Clears the presses; leaving mode 1 removes the slider, entering it
  // makes the slider at the right edge with the marker at the centre.
  void setMode(int mode);
  int mode() const { return mode_; }
  // The application's zoom buttons by the view's level: no zoom in at the
  // most detailed level (4), no zoom out at the widest (0).
  void updateZoomButtons();

  // {"mode", "press": [x, y], "dragged", "centre": [x, y], "scale",
  // "level", "percent", "sliderPress": [x, y], "sliderShown",
  // "previewShown", "slider": null, or in mode 1 {"track", "knob",
  // "marker"} as the layer's dump shows each sprite}.
  std::string dumpJson() const;

 private:
  bool hasPress() const { return pressX_ != 0 || pressY_ != 0; }
  bool hasSliderPress() const { return sliderPressX_ != 0 || sliderPressY_ != 0; }
  uint32_t previewColour() const;
  void refreshMap();
  // Mode 1's sprites: made, placed and shown on entering, removed on
  // leaving.
  void createSlider();
  void removeSlider();
  // The knob's height on the track for a zoom percentage (100 at the top).
  void placeKnob(int percent);
  // The map sprite shows the canvas picture scaled to a width x height
  // extent (see Sprite::zoom).
  void previewZoom(int width, int height);
  // Mode 1's release on the map: the marker goes to the press point, or a
  // pending preview is abandoned.
  void releaseOnMap();
  std::string sliderJson() const;

  ResourceContainer& context_;
  canvas::CanvasGapi& canvas_;
  mapview::MapView& view_;
  int mode_ = kPan;
  int pressX_ = 0;
  int pressY_ = 0;
  bool dragged_ = false;
  int sliderPressX_ = 0;
  int sliderPressY_ = 0;
  bool sliderShown_ = false;
  bool previewShown_ = false;
  Aurora::SpritePosition sliderTrack_;
  Aurora::SpritePosition sliderKnob_;
  Aurora::SpritePosition centreMarker_;
  Aurora::SpritePosition mapSprite_;
  bool hasSprite_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_MAP_SCREEN_H_
