// A program around the entry point for the start-up tests: its application
// makes the main window and logs the key-ups it gets as "KEYUP vk lParam".
//
// AMBREL_TEST_FAIL=graphics makes building the application throw the
// foundation exception "cannot load the graphics library", =other throw an
// int, =crash fault in the message loop, =overflow overflow the stack there.
// AMBREL_TEST_THREAD_KBD=1 starts the hardware-key thread.
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/EntryPoint.h"
#include "app/HardwareKeys.h"
#include "app/ScreenMetrics.h"
#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/synchronization/application_mutex.h"
#include "platform_gui/display.h"
#include "platform/window.h"

namespace {

// What runs before the entry point, as in the program's own main file.
const bool g_screenSizeRead = (korvane::initScreenSize(), true);
synchronization::ApplicationMutex g_applicationMutex("Ambrel");

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Never set: it only keeps the compiler from proving the recursion endless.
volatile bool g_stopRecursion = false;

// Recurses until the stack runs out. The frame is used after the call, so
// the call cannot become a jump and the recursion a loop.
int recurseForever(int depth) {
  if (g_stopRecursion) return depth;
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurseForever(depth + 1) + frame[0];
}

intptr_t mainProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kWmKeyUp:
      logDump(Logger::instance(), u"KEYUP %d %d", static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case platform::kWmDestroy:
      platform::postQuitMessage(0);
      return 0;
    default:
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
  }
}

class StandInApplication : public korvane::AEntryApplication {
 public:
  StandInApplication() {
    std::string_view failure = environment("AMBREL_TEST_FAIL");
    if (failure == "graphics") NOLT_THROW(nolt::exception, "cannot load the graphics library");
    if (failure == "other") throw 1;
    if (!platform::startDisplay()) NOLT_THROW(nolt::exception, "cannot start the display");
    platform::registerClass(korvane::kMainWindowClass, mainProcedure);
    platform::CreateParameters p;
    p.className = korvane::kMainWindowClass;
    p.title = korvane::kMainWindowTitle;
    p.style = platform::kWsPopup | platform::kWsVisible;
    main_ = platform::createWindow(p);
    if (main_ == platform::kNoWindow) NOLT_THROW(nolt::exception, "create main window failed");
    korvane::fitWindowToWorkArea(main_);
    if (environment("AMBREL_TEST_THREAD_KBD") == "1") korvane::startHardwareKeyThread(main_);
  }

  int run() override {
    if (environment("AMBREL_TEST_FAIL") == "crash") raise(SIGSEGV);
    if (environment("AMBREL_TEST_FAIL") == "overflow") return recurseForever(0);
    platform::Message message;
    while (platform::getMessage(message)) {
      platform::translateMessage(message);
      platform::dispatchMessage(message);
    }
    return 0;
  }

  bool saveState() override {
    logDump(Logger::instance(), u"SAVED");
    return environment("AMBREL_TEST_FAIL") != "save";
  }

 private:
  platform::WindowHandle main_ = platform::kNoWindow;
};

}  // namespace

int main(int argc, char** argv) {
  (void)g_screenSizeRead;
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>&) { return std::make_unique<StandInApplication>(); },
      g_applicationMutex);
}
