// What the SDL back end asks of X11 itself, where SDL has no call of its
// own. Kept apart: Xlib's headers define names (None, Bool, Status) that
// clash with ordinary code.
#ifndef AMBREL_PLATFORM_GUI_SDL_X11_H_
#define AMBREL_PLATFORM_GUI_SDL_X11_H_

struct SDL_Window;

namespace platform {

// The descriptor of the X connection `window` is shown on, for waiting on
// it beside others; -1 when the window is not on X11.
int x11ConnectionDescriptor(SDL_Window* window);

// Has `lost` called once when the X connection `window` is shown on fails
// (the server went away), in place of Xlib's exit(1), with the message on
// standard error. `lost` runs inside the failing Xlib call: it may only note
// the loss. Xlib calls on the dead connection return at once afterwards.
// Nothing when the window is not on X11.
void watchX11Connection(SDL_Window* window, void (*lost)());

// Rings the bell of the display `window` is on; nothing when it is not on
// X11.
void ringX11Bell(SDL_Window* window);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_SDL_X11_H_
