/*
 * Reaches through SDL to the X11 connection beneath a window; with no window or another video
 * system, the descriptor is -1 and the bell does nothing.
 */
#include "platform/gui/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {
namespace {

Display* x11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo requires the version to be filled in beforehand.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

}  // namespace

int x11ConnectionDescriptor(SDL_Window* window) {
  Display* display = x11Display(window);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

void ringX11Bell(SDL_Window* window) {
  if (Display* display = x11Display(window)) {
    XBell(display, 0);
    // Sends the request now instead of leaving it in Xlib's output buffer.
    XFlush(display);
  }
}

}  // namespace platform
