// The controller's settings screens, run modally over the caller's window.
#include "screens/GpsSettings.h"
#include "screens/GpsTmcGui.h"
#include "screens/TmcSettings.h"

namespace korvane {

void GpsTmcGui::showGpsSettings(platform::WindowHandle owner) {
  GpsSettings settings(*this, context_);
  settings.doModal(owner);
}

void GpsTmcGui::showTmcSettings(platform::WindowHandle owner) {
  TmcSettings settings(context_);
  settings.doModal(owner);
}

}  // namespace korvane
