// The SDL back end: one window of the screen's size showing the composed
// frame 1:1 through its window surface; resizing the window resizes the
// screen.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dc.h"
#include "platform_gui/display.h"
#include "platform_gui/display_backend.h"
#include "platform_gui/sdl_x11.h"
#include "platform_gui/skin_library.h"
#include "platform/input.h"
#include "platform/screen_environment.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

SDL_Window* g_window = nullptr;

uint32_t virtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 'A');
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<uint32_t>(key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kVkNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_KP_MULTIPLY: return kVkMultiply;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_KP_PERIOD: return kVkDecimal;
    case SDLK_KP_DIVIDE: return kVkDivide;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_HOME: return kVkHome;
    case SDLK_END: return kVkEnd;
    case SDLK_DELETE: return kVkDelete;
    default: return 0;
  }
}

// The program's window icon, icon/103.png in the program folder; the window
// keeps the system's icon when the file is missing or does not decode.
void setProgramIcon(SDL_Window* window) {
  std::ifstream file(programFolder() + "icon/103.png", std::ios::binary);
  if (!file) return;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::optional<SkinImage> icon = decodeSkinImage(bytes);
  if (!icon) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                            icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// Drivers SDL falls back to that show nothing to anyone.
bool showsNothing(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Tells the user why no window opens, and how to run without one.
void reportNoDisplay(const std::string& reason) {
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr,
               "Cannot open a window on the display DISPLAY=\"%s\": %s. "
               "Start the program with AMBREL_VIDEO=headless to run without one.\n",
               display != nullptr ? display : "", reason.c_str());
  std::fflush(stderr);
}

void minimizeDisplay() {
  if (g_window != nullptr) SDL_MinimizeWindow(g_window);
}

// Brings the window back from the task bar or icon. Each call acts only
// while SDL's own flags say so (minimised or maximised; hidden), and window
// managers do not always report a minimise or a restore, so all are asked
// every time.
void restoreDisplay() {
  if (g_window == nullptr) return;
  SDL_RestoreWindow(g_window);
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
}

void showCursor(Cursor cursor) {
  static SDL_Cursor* const arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  static SDL_Cursor* const wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  SDL_Cursor* shown = cursor == Cursor::kWait ? wait : arrow;
  if (shown != nullptr) SDL_SetCursor(shown);
}

void ringBell() { ringX11Bell(g_window); }

class SdlBackend : public DisplayBackend {
 public:
  bool open() override {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      reportNoDisplay(std::string("SDL: ") + SDL_GetError());
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (showsNothing(driver)) {
      reportNoDisplay(std::string("SDL reaches only its video driver \"") + (driver ? driver : "none") +
                      "\", which shows nothing");
      SDL_Quit();
      return false;
    }
    // The click that focuses the window is input like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frame is composed in memory and copied 1:1: a GPU renderer behind
    // the window surface would only add its libraries (tens of MiB and
    // most of the start's time with a software GL).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, systemMetric(kCxScreen),
                                systemMetric(kCyScreen), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (g_window == nullptr) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return false;
    }
    // A window made smaller than the layouts chosen at the start fit would
    // cut the screens short: the dpi is read once.
    const ScreenEnvironment& screen = screenEnvironment();
    SDL_SetWindowMinimumSize(g_window, screen.leastWidth, screen.leastHeight);
    setProgramIcon(g_window);
    SDL_StartTextInput();
    setMinimizeHandler(minimizeDisplay);
    setRestoreHandler(restoreDisplay);
    setCursorHandler(showCursor);
    setBeepHandler(ringBell);
    displayFd_ = x11ConnectionDescriptor(g_window);
    watchX11Connection(g_window, noteDisplayLost);
    return true;
  }
  bool headless() const override { return false; }

  // Sleeps until input, a descriptor of ours, a wake-up or the time-out
  // (the next timer's or the driver's). SDL's queue is emptied first, and
  // only then the X connection is watched: Xlib may hold events it has
  // already read, which no descriptor would announce.
  void wait(uint32_t timeoutMilliseconds) override {
    timeoutMilliseconds = limitWait(timeoutMilliseconds);
    const uint32_t start = SDL_GetTicks();
    for (;;) {
      // Presenting may itself have Xlib read events, so SDL is asked after.
      present();
      SDL_Event e;
      bool woke = false;
      while (SDL_PollEvent(&e) != 0) woke = handle(e) || woke;
      if (woke) return;
      if (exposed_) {
        exposed_ = false;
        continue;
      }
      int slice = -1;
      if (timeoutMilliseconds != kWaitForever) {
        uint32_t spent = SDL_GetTicks() - start;
        if (spent >= timeoutMilliseconds) return;
        slice = static_cast<int>(std::min<uint32_t>(timeoutMilliseconds - spent, 1u << 30));
      }
      // Without the connection's descriptor (not X11), SDL is asked again
      // every few milliseconds.
      if (displayFd_ < 0 && (slice < 0 || slice > kSliceWithoutDescriptor)) slice = kSliceWithoutDescriptor;
      if (pollDescriptors(slice)) return;
    }
  }

 private:
  void present() {
    WindowHandle main = mainWindow();
    std::string title = utf16ToUtf8(windowText(main));
    if (title != title_) {
      title_ = title;
      SDL_SetWindowTitle(g_window, title.c_str());
    }
    uint64_t generation = frameGeneration();
    if (generation == shown_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (surface == nullptr) return;
    shown_ = generation;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
        surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
      SDL_LockSurface(surface);
      compose(static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4);
      SDL_UnlockSurface(surface);
    } else {
      std::vector<uint32_t> frame(static_cast<size_t>(surface->w) * surface->h);
      compose(frame.data(), surface->w, surface->h, surface->w);
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
          frame.data(), surface->w, surface->h, 32, surface->w * 4, SDL_PIXELFORMAT_RGB888);
      SDL_BlitSurface(source, nullptr, surface, nullptr);
      SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(g_window);
  }

  // Turns an SDL event into input; true when it brought something.
  bool handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
        injectMouse(MouseAction::kMove, e.motion.x, e.motion.y);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
          injectMouse(down ? MouseAction::kLeftDown : MouseAction::kLeftUp, e.button.x, e.button.y);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          injectMouse(down ? MouseAction::kRightDown : MouseAction::kRightUp, e.button.x, e.button.y);
        }
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint32_t vk = virtualKeyOf(e.key.keysym.sym);
        if (vk == 0) return false;
        injectKey(vk, e.type == SDL_KEYDOWN);
        return true;
      }
      case SDL_TEXTINPUT: {
        std::u16string text = utf8ToUtf16(e.text.text);
        for (char16_t unit : text) injectChar(unit);
        return !text.empty();
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          WindowHandle main = mainWindow();
          WindowHandle target = getActiveWindow() != kNoWindow ? getActiveWindow() : main;
          if (target != kNoWindow) sendMessage(target, kWmActivate, kWaActive, 0);
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          resized(e.window.data1, e.window.data2);
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          shown_ = 0;
          exposed_ = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          postMessage(mainWindow(), kWmClose, 0, 0);
          return true;
        }
        return false;
      case SDL_QUIT:
        postMessage(mainWindow(), kWmClose, 0, 0);
        return true;
      default:
        return false;
    }
  }

  // The window is the screen: a new size becomes the screen's, and the main
  // window (placed over the whole screen) takes it, which reaches the
  // program as kWmSize.
  void resized(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // A window manager that ignores the least size asked for is answered by
    // growing the window back to it.
    const ScreenEnvironment& screen = screenEnvironment();
    if (width < screen.leastWidth || height < screen.leastHeight) {
      width = std::max(width, screen.leastWidth);
      height = std::max(height, screen.leastHeight);
      SDL_SetWindowSize(g_window, width, height);
    }
    setScreenSize(width, height);
    shown_ = 0;
    const WindowHandle main = mainWindow();
    if (main == kNoWindow) return;
    const Rect rect = windowRect(main);
    setWindowPos(main, rect.left, rect.top, width - rect.left, height - rect.top, kSwpNoZOrder | kSwpNoActivate);
  }

  std::vector<int> descriptors() override {
    std::vector<int> fds = DisplayBackend::descriptors();
    // A lost connection's descriptor stays readable (at its end) for ever.
    if (displayLost()) displayFd_ = -1;
    if (displayFd_ >= 0) fds.push_back(displayFd_);
    return fds;
  }

  void readable(int fd) override {
    // The X connection's events are read by SDL on the next round.
    if (fd != displayFd_) DisplayBackend::readable(fd);
  }

  static constexpr int kSliceWithoutDescriptor = 10;

  std::string title_ = "\x01";
  uint64_t shown_ = 0;
  int displayFd_ = -1;
  bool exposed_ = false;  // the frame must be shown again before sleeping
};

}  // namespace

std::unique_ptr<DisplayBackend> makeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
