/*
 * Swaps a control from a dialog template for a window of another class that takes over its parent,
 * place and size.
 */
#include "app/Placeholder.h"

namespace korvane {

platform::WindowHandle replacePlaceholder(platform::WindowHandle placeholder, std::u16string_view className,
                                          int idOffset, void* creationParameter) {
  // Parent, rectangle and id are read first, since the handle names no window once destroyWindow
  // has run.
  const platform::WindowHandle parent = platform::getParent(placeholder);
  const platform::Rect onScreen = platform::windowRect(placeholder);
  const platform::Point origin = platform::screenToClient(parent, platform::Point{onScreen.left, onScreen.top});
  const int id = platform::dialogControlId(placeholder);
  platform::destroyWindow(placeholder);
  platform::CreateParameters p;
  p.className = className;
  p.style = platform::kWsChild | platform::kWsVisible | platform::kWsTabStop;
  // Only the corner is converted to the parent's client coordinates; width and height carry over
  // from the screen rectangle.
  p.rect = platform::Rect{origin.x, origin.y, origin.x + onScreen.width(), origin.y + onScreen.height()};
  p.parent = parent;
  p.id = id + idOffset;
  p.creationParameter = creationParameter;
  return platform::createWindow(p);
}

}  // namespace korvane
