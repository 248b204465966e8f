/*
 * Gets the Xlib display behind an SDL window and uses it to watch for a lost connection, to hand
 * out the connection's descriptor and to ring the bell. A window on another video system yields no
 * display, and the calls then do nothing or answer -1.
 */
#include "platform_gui/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <utility>

namespace platform {
namespace {

Display* x11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the version filled in beforehand.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

void (*g_connectionLost)() = nullptr;

// Xlib's own handler would exit here; the exit handler below decides.
int reportIoError(Display* display) {
  std::fprintf(stderr, "The connection to the X server \"%s\" is lost.\n", DisplayString(display));
  std::fflush(stderr);
  return 0;
}

void onConnectionLost(Display*, void*) {
  // Clearing the pointer before the call keeps lost from running twice.
  if (void (*lost)() = std::exchange(g_connectionLost, nullptr)) lost();
}

}  // namespace

void watchX11Connection(SDL_Window* window, void (*lost)()) {
  Display* display = x11Display(window);
  if (display == nullptr) return;
  g_connectionLost = lost;
  XSetIOErrorHandler(reportIoError);
  XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
}

int x11ConnectionDescriptor(SDL_Window* window) {
  Display* display = x11Display(window);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

void ringX11Bell(SDL_Window* window) {
  if (Display* display = x11Display(window)) {
    XBell(display, 0);
    // XBell only queues the request; the flush sends it now.
    XFlush(display);
  }
}

}  // namespace platform
