// The application's tuner operations, forwarded to the GPS/TMC controller.
#include "program/KorvaneApplication.h"
#include "screens/GpsTmcGui.h"

namespace korvane {

// Without a controller the result is 0, which a caller cannot tell from a controller that reports
// 0.
int KorvaneApplication::tunerFrequency() { return gpsTmc_ ? gpsTmc_->tunerFrequency() : 0; }

void KorvaneApplication::setTunerFrequency(int frequency) {
  if (gpsTmc_) gpsTmc_->setTunerFrequency(frequency);
}

void KorvaneApplication::tuneUp() {
  if (gpsTmc_) gpsTmc_->tuneUp();
}

void KorvaneApplication::tuneDown() {
  if (gpsTmc_) gpsTmc_->tuneDown();
}

void KorvaneApplication::autoTune(bool on) {
  if (gpsTmc_) gpsTmc_->autoTune(on);
}

// Without a controller the listener is dropped, not kept for later.
void KorvaneApplication::setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) {
  if (gpsTmc_) gpsTmc_->setStationListener(listener);
}

// Without a controller station is emptied but flag keeps the value the caller gave it.
void KorvaneApplication::getRdsStation(std::u16string& station, bool& flag) {
  station = gpsTmc_ ? gpsTmc_->rdsStation(flag) : std::u16string();
}

}  // namespace korvane
