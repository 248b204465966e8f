/*
 * Works out button rectangles from the current work area, button size and dpi; nothing is kept
 * between calls, so a caller asks again after a resize.
 */
#include "program/ButtonLayout.h"

#include "app/ScreenMetrics.h"

namespace korvane {
namespace {

platform::Rect square(int x, int y, int size) { return {x, y, x + size, y + size}; }

}  // namespace

platform::Rect onMapButtonRect(OnMapButton button) {
  const int c = mapButtonSize();
  const int width = workAreaWidth(true);
  const int marginX = scaledX(5);
  const int marginY = scaledY(5);
  const int right = width - marginX - c;
  switch (button) {
    case kMenuButton:
      return {width / 2 - c, marginY, width / 2 + c, marginY + c};
    case kZoomInButton:
      return square(marginX, marginY, c);
    case kZoomOutButton:
      return square(right, marginY, c);
    // Halfway between the left margin and the menu's left edge: width 800, c 60 and margin 5 give
    // (400 - 60 + 5) / 2 = 172.
    case kMinimizeButton:
      return square((width / 2 - c + marginX) / 2, marginY, c);
    case kTmcButton:
      return square(right, c + scaledY(10), c);
    default:
      // The route and centre-GPS buttons share one place; its gap below
      // the TMC button is a single, undoubled dpi step.
      return square(right, 2 * (c + (screenDpiY() * 10 + 48) / 96), c);
  }
}

platform::Rect modeColumnRect(int entry) {
  const int c = mapButtonSize();
  const int columns = workAreaWidth(true) / c;
  const int rows = workAreaHeight(true) / c;
  return square(c * (columns - 2), c * (rows - 2 - entry), c);
}

}  // namespace korvane
