/*
 * Keeps the work area and the display's dpi in file-level variables and derives every layout size
 * from them on request. The client size comes from the area less the frame metrics, the
 * orientation from the client size, and the element heights from both orientation and dpi. Nothing
 * derived is stored, so a changed area or dpi shows in the next query. The area and the dpi must
 * therefore be set before a layout asks for sizes.
 */
#include "app/ScreenMetrics.h"

#include <memory>

#include "app/FontFactory.h"
#include "platform/dc.h"

namespace korvane {
namespace {

int g_left = 0;
int g_top = 0;
int g_width = 0;
int g_height = 0;
bool g_framed = false;
// Zero means unread; readScreenDpi tests the horizontal value alone.
int g_dpiX = 0;
int g_dpiY = 0;

int frameX() { return platform::systemMetric(platform::kCxDlgFrame); }
int frameY() { return platform::systemMetric(platform::kCyDlgFrame); }
int caption() { return platform::systemMetric(platform::kCyCaption); }

// The caption style is made of several bits, so all of them must be set; a window with just a
// border does not count.
bool hasCaption(platform::WindowHandle window) {
  return (platform::windowStyle(window) & platform::kWsCaption) == platform::kWsCaption;
}

}  // namespace

void initScreenSize() {
  g_width = platform::systemMetric(platform::kCxScreen);
  g_height = platform::systemMetric(platform::kCyScreen);
}

void setWorkArea(const platform::Rect& rect, bool framed) {
  if (rect.width() > 0 && rect.height() > 0) {
    g_left = rect.left;
    g_top = rect.top;
    g_width = rect.width();
    g_height = rect.height();
  }
  g_framed = framed;
}

// Keeps the origin and the framed flag, and takes the sizes as given, without the test for
// positive values in setWorkArea.
void setWorkAreaSize(int width, int height) {
  g_width = width;
  g_height = height;
}

int workAreaLeft(bool client) { return g_left + (g_framed && client ? frameX() : 0); }

int workAreaTop(bool client) { return g_top + (g_framed && client ? caption() : 0); }

// Both side frames come off: a framed width of 480 with a frame of 3 leaves 474.
int workAreaWidth(bool client) { return g_width - (g_framed && client ? 2 * frameX() : 0); }

int workAreaHeight(bool client) { return g_height - (g_framed && client ? caption() + frameY() : 0); }

bool isFramed() { return g_framed; }

int windowClientTop(platform::WindowHandle window, bool client) {
  if (!platform::isWindow(window)) return 0;
  int top = platform::windowRect(window).top;
  // The frame's x metric is added to the top, as the layout always has.
  return top + (g_framed && client ? frameX() + caption() : 0);
}

bool isLandscapeArea() { return workAreaWidth(true) > workAreaHeight(true); }

int screenOrientation() {
  int w = workAreaWidth(true);
  int h = workAreaHeight(true);
  // Square is settled first, which also covers an area still at 0 by 0.
  if (w == h) return 0;
  double ratio = h != 0 ? static_cast<double>(w) / h : 0.0;
  // The bounds are strict: 320 by 240 is exactly 4/3 and gives 3, while 480 by 272 gives 1. A zero
  // height is caught before the ratio counts.
  if (w > h) return h == 0 || ratio > 4.0 / 3.0 ? 1 : 3;
  // 240 by 320 is exactly 0.75 and gives 4; 480 by 600 is 0.8 and gives 2.
  return ratio > 0.75 ? 2 : 4;
}

bool isLargeScreen() {
  int w = workAreaWidth(true);
  int h = workAreaHeight(true);
  int o = screenOrientation();
  // Orientations 1 and 2 qualify at smaller sizes, but must exceed them: 480 by 272 is not large,
  // 800 by 480 is. The others need the full 640 by 480, either way round.
  if ((o == 1 || o == 2) && ((w > 480 && h > 272) || (w > 272 && h > 480))) return true;
  return (w >= 640 && h >= 480) || (w >= 480 && h >= 640);
}

void fitWindowToWorkArea(platform::WindowHandle window) {
  constexpr uint32_t kFlags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
  platform::WindowHandle parent = platform::getParent(window);
  // The child style is tested along with the parent, so a window without that style is placed by
  // its owner below.
  if ((platform::windowStyle(window) & platform::kWsChild) != 0 && parent != platform::kNoWindow) {
    platform::setWindowPos(window, 0, 0, workAreaWidth(true), workAreaHeight(true), kFlags);
    return;
  }
  platform::WindowHandle owner = platform::getOwner(window);
  bool owned = owner != platform::kNoWindow;
  bool clientSized = g_framed && owned;
  int x = 0;
  int y = 0;
  if (owned) {
    bool captioned = hasCaption(owner);
    // With a framed, captioned owner at (10, 20), a frame of 3 and a caption of 20, the window
    // goes to (13, 43). windowClientTop tests the framed flag itself.
    x = platform::windowRect(owner).left + (g_framed && captioned ? frameX() : 0);
    y = windowClientTop(owner, captioned);
  }
  platform::setWindowPos(window, x, y, workAreaWidth(clientSized), workAreaHeight(clientSized), kFlags);
}

void pageClientRect(platform::Rect& rect) {
  rect = platform::Rect{0, 0, workAreaWidth(true), workAreaHeight(true) - titleBarHeight()};
}

void pumpPendingMessages() {
  platform::Message message;
  while (platform::peekMessage(message, true)) {
    if (message.message == platform::kWmQuit) {
      // Taken here, the quit would be lost to the loop that waits for it.
      platform::postQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    platform::translateMessage(message);
    platform::dispatchMessage(message);
  }
}

void readScreenDpi() {
  if (g_dpiX != 0) return;
  g_dpiX = platform::screenDpi();
  g_dpiY = platform::screenDpi();
}

void setScreenDpi(int dpiX, int dpiY) {
  g_dpiX = dpiX;
  g_dpiY = dpiY;
}

int screenDpiX() { return g_dpiX; }
int screenDpiY() { return g_dpiY; }

// Adding 48, half the divisor, rounds to the nearest before doubling, so results are even. At 96
// dpi 25 units give 50 pixels; at 120 dpi 31.25 rounds to 31 and gives 62.
int scaled(int n, int dpi) { return ((dpi * n + 48) / 96) * 2; }
int scaledX(int n) { return scaled(n, g_dpiX); }
int scaledY(int n) { return scaled(n, g_dpiY); }

int titleBarHeight() { return scaledY(screenOrientation() == 1 ? 25 : 30); }
int buttonBarHeight() { return titleBarHeight(); }
int inputLineHeight() { return scaledY(screenOrientation() == 1 ? 20 : 18); }
int menuButtonHeight() { return scaledY(83); }
int mapButtonSize() { return scaledY(40); }
int infoHeaderHeight() { return scaledY(42); }
int listButtonSize() { return scaledX(screenOrientation() != 0 ? 30 : 25); }

int textRowHeight(bool doubleRow) {
  // Declared before the device context, which is destroyed first and so does not outlive the font
  // selected into it.
  std::unique_ptr<platform::Font> font = createGdiFont(1);
  platform::Dc dc;
  dc.selectFont(font.get());
  int h = dc.getTextExtent(u"TEXT").cy;
  // The gap here is rounded but not doubled by itself. At 96 dpi with a text height of 16, a
  // double row is 2 * (16 + 5) = 42 and a single one 16 + 8 = 24.
  if (doubleRow) return 2 * (h + (g_dpiY * 5 + 48) / 96);
  return h + scaledY(4);
}

namespace {

// A keyboard area's heights in units, by orientation.
struct KeyboardUnits {
  int squareOrTallCompact;  // o 0 or 4, with the flag
  int squareOrTall;         // o 0 or 4
  int wideLarge;            // o 1 on a large screen
  int wide;                 // o 1
  int other;                // o 2 or 3
};

// The flag matters just for orientations 0 and 4, and the large-screen test just for 1.
int keyboardArea(const KeyboardUnits& units, bool compact) {
  switch (screenOrientation()) {
    case 0:
    case 4:
      return scaledY(compact ? units.squareOrTallCompact : units.squareOrTall);
    case 1:
      return scaledY(isLargeScreen() ? units.wideLarge : units.wide);
    default:
      return scaledY(units.other);
  }
}

}  // namespace

// At 96 dpi a tall portrait area gives 192 pixels with the flag and 300 without.
int keyboardHeight(bool compact) { return keyboardArea(KeyboardUnits{96, 150, 120, 140, 128}, compact); }

int compactKeyboardHeight(bool compact) { return keyboardArea(KeyboardUnits{95, 120, 108, 128, 87}, compact); }

}  // namespace korvane
