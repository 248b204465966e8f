// The controller's settings screens, run modally over the caller's window.
#include "screens/GpsSettings.h"
#include "screens/GpsTmcGui.h"

namespace korvane {

void GpsTmcGui::showGpsSettings(platform::WindowHandle owner) {
  GpsSettings settings(*this, context_);
  settings.doModal(owner);
}

}  // namespace korvane
