// The test driver's "operation N [on|off]": runs the interface operation of
// slot N that opens a screen over the main window (13 tracking settings, 16
// search, 17 favourites, 19 vehicles, 39 track on or off, 41 locate), or
// with "tracking-menu" the menu the main menu's Vehicle tracking item opens.
// The command only posts it, so the driver answers at once and drives the
// screen that opens.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform_gui/display.h"
#include "program/KorvaneApplication.h"
#include "screens/CarTrackingMainMenu.h"

namespace korvane {

namespace {

// The names the command takes, by slot; slot 0 is the tracking menu.
struct DriverOperation {
  std::string_view name;
  int slot;
};
constexpr DriverOperation kDriverOperations[] = {{"tracking-menu", 0}, {"13", 13}, {"16", 16}, {"17", 17},
                                                 {"19", 19},           {"39", 39}, {"41", 41}};

}  // namespace

void KorvaneApplication::registerDriverOperations() {
  const platform::WindowHandle window = mainWindow_;
  platform::registerDriverCommand("operation", [window](std::string_view arguments) -> std::string {
    const size_t space = arguments.find(' ');
    const std::string_view name = arguments.substr(0, space);
    const std::string_view flag = space == std::string_view::npos ? "" : arguments.substr(space + 1);
    for (const DriverOperation& operation : kDriverOperations) {
      if (operation.name != name) continue;
      platform::postMessage(window, kOperationMessage, static_cast<uintptr_t>(operation.slot), flag == "on");
      return "";
    }
    return "expected operation 13|16|17|19|39 on|39 off|41|tracking-menu";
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
    case 16:
      showSearch(mainWindow_);
      break;
    case 17:
      showFavourites(mainWindow_);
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
