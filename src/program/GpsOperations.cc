// The application's GPS journey and odometer operations, forwarded to the
// GPS/TMC controller and its odometer.
#include "program/KorvaneApplication.h"
#include "screens/GpsTmcGui.h"
#include "screens/OdometerGui.h"

namespace korvane {

// Like the other methods here, this does nothing while gpsTmc_ is null, as it is until
// startServices makes the controller.
void KorvaneApplication::setRecording(bool on) {
  if (gpsTmc_) gpsTmc_->setRecording(on);
}

void KorvaneApplication::replay(platform::WindowHandle window) {
  // Asks for the opposite of the present state, so one call starts a replay and the next ends it.
  if (gpsTmc_) gpsTmc_->replay(gpsTmc_->gpsState() != gpstmc::AGpsTmc::kReplay, window);
}

void KorvaneApplication::showGpsSettings(platform::WindowHandle window) {
  if (gpsTmc_) gpsTmc_->showGpsSettings(window);
}

void KorvaneApplication::showTmcSettings(platform::WindowHandle window) {
  if (gpsTmc_) gpsTmc_->showTmcSettings(window);
}

void KorvaneApplication::showOdometer(platform::WindowHandle window) {
  if (gpsTmc_) gpsTmc_->odometer().showManager(window);
}

// The odometer belongs to the controller and is fetched anew at each call, so no reference to it
// outlives gpsTmc_.
void KorvaneApplication::setOdometerCounter(int counter) {
  if (gpsTmc_) gpsTmc_->odometer().setActiveCounter(counter);
}

void KorvaneApplication::resetOdometer(int counter) {
  if (gpsTmc_) gpsTmc_->odometer().resetCounters(counter);
}

}  // namespace korvane
