// Ambrel: the program's entry. The screen size and the single-instance
// mutex are set up before main, as the entry point expects. A screen the
// environment describes in a way that cannot be used refuses the start
// before anything is shown or written, with a line on standard error naming
// the variable and its accepted form.
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  (void)g_screenSizeRead;
  if (const std::string& problem = platform::screenEnvironment().problem; !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return -1;  // a refused start, as the entry point ends one
  }
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>& words) { return std::make_unique<korvane::KorvaneApplication>(words); },
      g_applicationMutex);
}
