// Ambrel: the program's entry. The screen size and the single-instance
// mutex are set up before main, as the entry point expects. A screen the
// environment describes in a way that cannot be used refuses the start
// before anything is shown or written, with a line on standard error naming
// the variable and its accepted form. --help prints the options and the
// environment variables read, and ends before any of that.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "app/ScreenMetrics.h"
#include "foundation/synchronization/application_mutex.h"
#include "platform/screen_environment.h"
#include "program/KorvaneApplication.h"

namespace {

const bool g_screenSizeRead = (korvane::initScreenSize(), true);
synchronization::ApplicationMutex g_applicationMutex("Ambrel");

constexpr char kUsage[] =
    "Usage: ambrel [--OPTION]...\n"
    "Car navigation on the atlas beside the program folder.\n"
    "\n"
    "Options:\n"
    "  --default                   start with the default settings: the per-user files move\n"
    "                              into ConfigBackup/ (earlier ones kept under a number)\n"
    "  --log=FILE                  write the log to FILE\n"
    "  --window_border=yes         a framed window\n"
    "  --window_position=L,T,W,H   the window's left, top, width and height (pixels)\n"
    "  --tcpserver=PORT            the command server's port, or ADDRESS:PORT (IPv4);\n"
    "                              127.0.0.1:4242 when not given\n"
    "  --help                      print this and end\n"
    "\n"
    "Environment:\n"
    "  AMBREL_SCREEN=WxH           the screen's size (default 800x480)\n"
    "  AMBREL_DPI=N                dots per inch scaling the controls (48 to 192)\n"
    "  AMBREL_VIDEO=headless       run without a display\n"
    "  AMBREL_FONT_DIR=DIR         the folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf\n"
    "  AMBREL_REGISTRY_FILE=FILE   the registry file (default registry.ini in the program folder)\n"
    "  AMBREL_TEST_SCRIPT=FILE     run the test driver's commands of FILE\n"
    "  AMBREL_TEST_SOCKET=PATH     take the test driver's commands on a socket\n"
    "  AMBREL_CLOCK=real           the test driver on the real clock, not its virtual one\n"
    "  AMBREL_CLOCK_START=YYYY-MM-DDTHH:MM:SS  the virtual clock's start\n"
    "  AMBREL_DEBUG_OUTPUT=1       the debugger output on standard error\n"
    "  XDG_CONFIG_HOME, HOME       where the per-user settings and documents are kept\n"
    "  XDG_RUNTIME_DIR             where the runtime files (lock, sockets) are kept\n";

bool asksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  (void)g_screenSizeRead;
  if (asksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (const std::string& problem = platform::screenEnvironment().problem; !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return -1;  // a refused start, as the entry point ends one
  }
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>& words) { return std::make_unique<korvane::KorvaneApplication>(words); },
      g_applicationMutex);
}
