// The test driver's "operation NAME [on|off]": runs an interface operation
// that opens a screen, or the tracking menu the main menu's Vehicle
// tracking item opens, over the main window. The command only posts it, so
// the driver answers at once and drives the screen that opens.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/program/KorvaneApplication.h"
#include "platform/gui/display.h"
#include "screens/CarTrackingMainMenu.h"

namespace korvane {

namespace {

// Names by interface slot; slot 0 is the tracking menu.
struct DriverOperation {
  std::string_view name;
  int slot;
};
constexpr DriverOperation kDriverOperations[] = {{"trackingMenu", 0},
                                                 {"showTrackingSettings", 13},
                                                 {"showTrackedCars", 19},
                                                 {"requestTrackedPositions", 39},
                                                 {"locateCar", 41}};

}  // namespace

void KorvaneApplication::registerDriverOperations() {
  const platform::WindowHandle window = mainWindow_;
  platform::registerDriverCommand("operation", [window](std::string_view arguments) -> std::string {
    const size_t space = arguments.find(' ');
    const std::string_view name = arguments.substr(0, space);
    const std::string_view flag = space == std::string_view::npos ? "" : arguments.substr(space + 1);
    for (const DriverOperation& operation : kDriverOperations) {
      if (operation.name != name) continue;
      platform::postMessage(window, kDriverOperationMessage, static_cast<uintptr_t>(operation.slot), flag == "on");
      return "";
    }
    return "unknown operation";
  });
}

void KorvaneApplication::runDriverOperation(int slot, bool flag) {
  switch (slot) {
    case 0: {
      CarTrackingMainMenu menu(*context_);
      menu.doModal(mainWindow_);
      break;
    }
    case 13:
      showTrackingSettings(mainWindow_);
      break;
    case 19:
      showTrackedCars(mainWindow_);
      break;
    case 39:
      requestTrackedPositions(flag, mainWindow_);
      break;
    case 41:
      locateCar(mainWindow_);
      break;
    default:
      break;
  }
}

}  // namespace korvane
