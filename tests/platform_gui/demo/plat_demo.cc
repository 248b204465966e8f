// A small program on the platform layer for the GUI tests: it logs its
// input to standard output, opens template dialogs modally and nested, and
// runs timers.
//
//   plat_demo [--timers] [--no-dblclk] [--skin DIR] [--open-folder DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform_gui/fonts.h"
#include "platform/input.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

using namespace platform;

namespace {

constexpr char16_t kClassName[] = u"PlatDemo";
constexpr char16_t kTitle[] = u"plat_demo";
constexpr uint32_t kBackground = 0x845100;  // GDI
constexpr uint32_t kOwnerDrawFill = 0x0000FF;
constexpr int kHotKeyId = 333;

// Filled by main before the window exists. The procedures open dialogs from it, and they have no
// other way to reach it.
DialogTemplates g_templates;
std::string g_openFolder;  // where "o" chooses a recording
uint32_t g_startTick = 0;

// Flushes after each line: standard output is usually block-buffered when it goes to a pipe, and a
// reader there would wait for lines that have already been written.
void logLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The cast to int16_t keeps the sign: a low word of 0xFFFF gives -1 and not 65535, as for a point
// left of the window's origin.
int xOf(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int yOf(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// Moves and sizes a control but leaves the stacking order and the active window alone.
void place(WindowHandle dialog, int id, int x, int y, int width, int height) {
  setWindowPos(getDlgItem(dialog, id), x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
}

intptr_t secondDialog(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case kWmInitDialog:
      setWindowPos(dialog, 300, 150, 200, 120, kSwpNoZOrder);
      place(dialog, 2001, 20, 20, 160, 40);
      return 1;
    case kWmCommand:
      // The low word is the control's id and the high word the notification code, so wParam 2001
      // logs "COMMAND 2001 0".
      logLine("COMMAND " + std::to_string(wParam & 0xFFFF) + " " + std::to_string(wParam >> 16));
      // The value given here becomes the result of dialogBox, which firstDialog logs as "DIALOG 2
      // 2001".
      if ((wParam & 0xFFFF) == 2001) endDialog(dialog, 2001);
      return 1;
    case kWmDestroy:
      logLine("DESTROY dialog2");
      return 1;
    default:
      return 0;
  }
}

intptr_t firstDialog(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      setWindowPos(dialog, 200, 100, 400, 300, kSwpNoZOrder);
      place(dialog, 1006, 20, 20, 100, 40);
      place(dialog, 1007, 140, 20, 100, 40);
      place(dialog, 1008, 260, 20, 100, 40);
      place(dialog, 1059, 20, 100, 200, 30);
      place(dialog, 1060, 20, 150, 200, 30);
      place(dialog, 1078, 20, 200, 360, 60);
      // Held for the life of the dialog; kWmDestroy gives it back under the same id.
      registerHotKey(dialog, kHotKeyId, 0, kVkReturn);
      return 1;  // focuses the first tab stop, 1007
    case kWmDrawItem: {
      auto* item = reinterpret_cast<const DrawItem*>(lParam);
      Brush fill{false, kOwnerDrawFill};
      item->dc->fillRect(item->rect, &fill);
      return 1;
    }
    case kWmHotKey:
      logLine("HOTKEY " + std::to_string(wParam));
      // Turns Return into Space, which then goes to whatever control has the focus.
      sendInput({KeyInput{kVkSpace, false}, KeyInput{kVkSpace, true}});
      return 1;
    case kWmCommand: {
      int id = static_cast<int>(wParam & 0xFFFF);
      logLine("COMMAND " + std::to_string(id) + " " + std::to_string(wParam >> 16));
      if (id == 1006) endDialog(dialog, 1006);
      if (id == 1008) {
        // Doesn't return until the second dialog has ended, so this handler stays on the stack
        // meanwhile. The first dialog may be gone by then, hence the isWindow check before
        // logging.
        intptr_t result = dialogBox(g_templates, 2, dialog, secondDialog, 0);
        if (isWindow(dialog)) logLine("DIALOG 2 " + std::to_string(result));
      }
      return 1;
    }
    case kWmDestroy:
      unregisterHotKey(dialog, kHotKeyId);
      logLine("DESTROY dialog1");
      return 1;
    default:
      return 0;
  }
}

void mouseLog(const char* name, intptr_t lParam) {
  logLine(std::string(name) + " " + std::to_string(xOf(lParam)) + " " + std::to_string(yOf(lParam)));
}

intptr_t mainProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmLButtonDown: mouseLog("LBUTTONDOWN", lParam); return 0;
    case kWmLButtonUp: mouseLog("LBUTTONUP", lParam); return 0;
    case kWmLButtonDblClk: mouseLog("LBUTTONDBLCLK", lParam); return 0;
    case kWmMouseMove:
      logLine("MOUSEMOVE " + std::to_string(xOf(lParam)) + " " + std::to_string(yOf(lParam)) + " " +
              std::to_string(wParam));
      return 0;
    case kWmKeyDown: logLine("KEYDOWN " + std::to_string(wParam)); return 0;
    case kWmChar:
      logLine("CHAR " + std::to_string(wParam));
      // The three letters run a dialog, a message box and a file chooser from inside this handler.
      // Their results are logged once they close, after the lines that their own messages
      // produced.
      if (wParam == 'd') {
        intptr_t result = dialogBox(g_templates, 1, window, firstDialog, 0);
        // A dialog that went with its owner has nobody left to answer.
        if (isWindow(window)) logLine("DIALOG 1 " + std::to_string(result));
      } else if (wParam == 'm') {
        int answer = messageBox(u"plat_demo", u"Keep going?", kMbYesNo);
        logLine("BOX " + std::to_string(answer));
      } else if (wParam == 'o') {
        std::optional<std::string> path = getOpenFileName(window, {g_openFolder}, ".nmea");
        logLine("OPEN " + path.value_or("cancelled"));
      }
      return 0;
    case kWmTimer:
      // Logs the time since main noted the start tick. The unsigned difference stays right when
      // the tick count wraps.
      logLine("TIMER " + std::to_string(wParam) + " " + std::to_string(tickCount() - g_startTick));
      return 0;
    case kWmDestroy:
      logLine("DESTROY main");
      // Makes getMessage in main return false, with 0 as the exit code.
      postQuitMessage(0);
      return 0;
    default:
      return defaultWindowProcedure(window, message, wParam, lParam);
  }
}

// "extent HEIGHT WEIGHT TEXT": logs the text's extent in that font.
std::string logExtent(std::string_view arguments) {
  int height = 0, weight = 0, used = 0;
  // sscanf needs a terminated string, which a string_view doesn't promise.
  std::string copy(arguments);
  // %n stores how many characters were read but doesn't count in the result, so 2 means success.
  // For "12 400 Hello" used becomes 7, and substr(7) is "Hello".
  if (std::sscanf(copy.c_str(), "%d %d %n", &height, &weight, &used) < 2) {
    return "expected extent HEIGHT WEIGHT TEXT";
  }
  std::unique_ptr<Font> font = createFont(height, weight, u"tahoma");
  if (!font) return "no font";
  Dc dc;
  // dc is declared after font and so is destroyed first, while the font selected into it still
  // exists.
  dc.selectFont(font.get());
  Size size = dc.getTextExtent(utf8ToUtf16(copy.substr(used)));
  logLine("EXTENT " + std::to_string(size.cx) + " " + std::to_string(size.cy));
  // An empty answer means success; the other returns carry the error text.
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  bool timers = false, doubleClicks = true;
  // The file name is appended directly, so the folder has to end in a slash; --skin adds one to
  // its argument.
  std::string skin = programFolder();
  g_openFolder = programFolder();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timers") == 0) {
      timers = true;
    } else if (std::strcmp(argv[i], "--no-dblclk") == 0) {
      doubleClicks = false;
    } else if (std::strcmp(argv[i], "--skin") == 0 && i + 1 < argc) {
      skin = std::string(argv[++i]) + "/";
    } else if (std::strcmp(argv[i], "--open-folder") == 0 && i + 1 < argc) {
      g_openFolder = argv[++i];
    } else {
      // A --skin or --open-folder with no DIR after it ends up here too, because its condition
      // fails.
      std::fprintf(stderr, "usage: plat_demo [--timers] [--no-dblclk] [--skin DIR] [--open-folder DIR]\n");
      return 2;
    }
  }
  // Held until main returns. A second copy finds it taken, asks the first to raise its window,
  // prints whether that worked and leaves before it starts a display.
  InstanceLock lock("plat_demo");
  if (lock.heldElsewhere()) {
    std::printf("raised=%d\n", requestRaise("plat_demo", kClassName, kTitle) ? 1 : 0);
    return 0;
  }
  std::string error;
  std::optional<DialogTemplates> templates = DialogTemplates::load(skin + "dialogs.xml", error);
  if (!templates) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  g_templates = std::move(*templates);
  if (!startDisplay()) return 1;
  registerDriverCommand("extent", logExtent);
  // As with Win32 window classes, kCsDblClks asks for double-click messages; --no-dblclk leaves it
  // out.
  WindowClass windowClass{kClassName, mainProcedure, doubleClicks ? kCsDblClks : 0u, kBackground,
                          Cursor::kArrow};
  registerClass(windowClass);
  CreateParameters p;
  p.className = kClassName;
  p.title = kTitle;
  p.style = kWsPopup | kWsVisible;
  p.rect = Rect{0, 0, systemMetric(kCxScreen), systemMetric(kCyScreen)};
  WindowHandle main = createWindow(p);
  if (main == kNoWindow) return 1;
  // Taken before the timers are set, so that their logged times count from about the same moment.
  g_startTick = tickCount();
  if (timers) {
    setTimer(main, 1, 100);
    setTimer(main, 2, 250);
  }
  Message message;
  while (getMessage(message)) {
    // Turns key presses into the kWmChar messages that mainProcedure's letter commands depend on,
    // so it has to come before the dispatch.
    translateMessage(message);
    dispatchMessage(message);
  }
  // The quit message ended the loop but was still stored, so its wParam is the exit code.
  return static_cast<int>(message.wParam);
}
