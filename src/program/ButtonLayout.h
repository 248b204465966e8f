// Where the on-map buttons stand: computed from the work area's client size
// and the dpi at the time of asking, so a resize moves them on the next
// layout. With c the map button size, W x H the client area, cols = W / c
// and rows = H / c, all in integers: the menu (2c wide) at the top centre,
// zoom in at the top left, zoom out at the top right with the TMC button
// below it and the route and centre-GPS buttons below that, the minimise
// button between zoom in and the menu, and the mode column rising from
// (c (cols - 2), c (rows - 2)) one button per entry. Places may lie off the
// screen when the area is small for the dpi.
#ifndef AMBREL_PROGRAM_BUTTON_LAYOUT_H_
#define AMBREL_PROGRAM_BUTTON_LAYOUT_H_

#include "platform/window.h"

namespace korvane {

// The on-map buttons, in the order they are made and deleted.
enum OnMapButton {
  kMenuButton,
  kZoomInButton,
  kZoomOutButton,
  kZoomOnRouteButton,
  kMinimizeButton,
  kTmcButton,
  kGrabButton,
  kZoomModeButton,
  kPoiButton,
  kNavButton,
  kCentreGpsButton,
  kOnMapButtonCount,
};

// The mode column has one entry per map mode from grab (0) to navigation
// (3); kGrabButton + mode is the button of a mode.
constexpr int kModeColumnLength = 4;

// The rectangle of a button outside the mode column.
platform::Rect onMapButtonRect(OnMapButton button);
// The rectangle of mode column entry `entry`, 0 the head at the bottom.
platform::Rect modeColumnRect(int entry);

}  // namespace korvane

#endif  // AMBREL_PROGRAM_BUTTON_LAYOUT_H_
