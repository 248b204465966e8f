// How large the usable screen area is, how it is oriented, and how big each
// standard element is in device pixels. Every layout asks here instead of
// the system. The values are plain process-wide statics for the GUI thread.
//
// The work area is the main window's rectangle. When the window is framed
// its client part is smaller by the caption and the dialog frame; queries
// taking `client` answer for that part when it is set and the window is
// framed, else for the whole rectangle.
//
// Sizes scale with the display's dots per inch: a layout length of n units
// is scaled(n, dpi) = ((dpi * n + 48) / 96) * 2 pixels, with the horizontal
// dpi for widths and the vertical one for heights. The dpi is 0, and so is
// every scaled size, until readScreenDpi runs.
#ifndef AMBREL_APP_SCREEN_METRICS_H_
#define AMBREL_APP_SCREEN_METRICS_H_

#include "platform/window.h"

namespace korvane {

// Takes the screen's size as the work area's size. The program calls it
// once from a static initialiser of its main file.
void initScreenSize();

// Takes left, top, width and height from `rect` when it has a positive
// width and height; stores `framed` in every case.
void setWorkArea(const platform::Rect& rect, bool framed);
// The main window's new outer size.
void setWorkAreaSize(int width, int height);

int workAreaLeft(bool client);
int workAreaTop(bool client);
int workAreaWidth(bool client);
int workAreaHeight(bool client);
bool isFramed();
// The window's top on the screen, plus the dialog frame and the caption
// when framed and `client`; 0 for a window that does not exist.
int windowClientTop(platform::WindowHandle window, bool client);

// Client width above client height.
bool isLandscapeArea();
// 0 square; 1 wide landscape (w/h above 4/3); 3 other landscape; 2 portrait
// with w/h above 0.75; 4 tall portrait. Recomputed on every call.
int screenOrientation();
// Whether the client area counts as a large (VGA) screen.
bool isLargeScreen();

// Sizes and places a window over the work area without activating it or
// changing the z order: a child at (0, 0) with the client sizes; an owned
// window at its owner's client origin, with the client sizes when framed;
// a window without owner at (0, 0) with the whole work area's sizes.
void fitWindowToWorkArea(platform::WindowHandle window);
// (0, 0, client width, client height less the title bar).
void pageClientRect(platform::Rect& rect);

// Translates and dispatches every message queued for the calling thread,
// returning once the queue is empty; never waits. A quit request met on
// the way is posted again, so the enclosing loop still ends.
void pumpPendingMessages();

// Reads the display's dpi, once: nothing happens while the horizontal dpi
// is already set.
void readScreenDpi();
// Sets both values (0 returns to the unread state).
void setScreenDpi(int dpiX, int dpiY);
int screenDpiX();
int screenDpiY();

// ((dpi * n + 48) / 96) * 2, in integers.
int scaled(int n, int dpi);
int scaledX(int n);
int scaledY(int n);

// Element sizes, by the orientation o = screenOrientation().
int titleBarHeight();        // 25 units when o is 1, else 30
int buttonBarHeight();       // as titleBarHeight
int inputLineHeight();       // 20 units when o is 1, else 18
int menuButtonHeight();      // 83 units
int mapButtonSize();         // 40 units, square
int infoHeaderHeight();      // 42 units
int listButtonSize();        // 30 units wide, 25 when o is 0
// A list row: h, the height of "TEXT" in the kind-1 GDI font, plus 4
// units; double rows 2 * (h + (dpiY * 5 + 48) / 96).
int textRowHeight(bool doubleRow);
// The on-screen keyboard's area; `compact` selects the smaller square and
// tall-portrait height.
int keyboardHeight(bool compact);
int compactKeyboardHeight(bool compact);

}  // namespace korvane

#endif  // AMBREL_APP_SCREEN_METRICS_H_
