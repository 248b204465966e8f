// Ambrel: the program's entry. The screen size and the single-instance
// mutex are set up before main, as the entry point expects.
#include <memory>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "app/ScreenMetrics.h"
#include "foundation/synchronization/application_mutex.h"
#include "program/KorvaneApplication.h"

namespace {

const bool g_screenSizeRead = (korvane::initScreenSize(), true);
synchronization::ApplicationMutex g_applicationMutex("Ambrel");

}  // namespace

int main(int argc, char** argv) {
  (void)g_screenSizeRead;
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>& words) { return std::make_unique<korvane::KorvaneApplication>(words); },
      g_applicationMutex);
}
