#include "gps_core/FixPlausibility.h"

#include <algorithm>

#include "foundation/sphere_distance.h"

namespace {

double metresPerSecond(int16_t speed) { return speed == GpsFixRecord::kNoSpeed ? 0.0 : speed / 3.6; }

// `fix` with `speed` in place of a speed it lacks.
GpsFixRecord withSpeed(const GpsFixRecord& fix, int16_t speed) {
  GpsFixRecord copy = fix;
  if (copy.speed == GpsFixRecord::kNoSpeed) copy.speed = speed;
  return copy;
}

}  // namespace

double FixPlausibility::allowedMetres(int64_t seconds, int16_t kmh) {
  return kMarginMetres +
         static_cast<double>(std::max<int64_t>(seconds, 1)) * (1.5 * metresPerSecond(kmh) + kSpeedMarginMps);
}

bool FixPlausibility::follows(const GpsFixRecord& before, const GpsFixRecord& fix) {
  const int64_t elapsed = gpsFixSecondsBetween(before, fix);
  if (elapsed < 0) return true;
  // Nothing tells the speed of a receiver's first fixes without one: they
  // may be as far apart as a vehicle can drive.
  int16_t faster = std::max(before.speed, fix.speed);
  if (faster == GpsFixRecord::kNoSpeed) faster = SpeedFromFixes::kFastestKmh;
  return nolt::distanceMas({before.longitude, before.latitude}, {fix.longitude, fix.latitude}) <=
         allowedMetres(elapsed, faster);
}

bool FixPlausibility::plausible(const GpsFixRecord& fix) const {
  return !gpsFixHasPosition(fix) || !hasAccepted_ || follows(accepted_, fix);
}

// The remembered fixes carry a speed wherever one can be told, so that a
// receiver without speeds is judged by the speed of its previous fixes.
bool FixPlausibility::accept(const GpsFixRecord& fix) {
  if (!gpsFixHasPosition(fix)) return true;
  if (plausible(fix)) {
    hasAccepted_ = true;
    track_.add(fix);
    accepted_ = withSpeed(fix, track_.kmh());
    rejectedRun_ = 0;
    return true;
  }
  const bool continues = rejectedRun_ > 0 && follows(rejected_, fix);
  const GpsFixRecord& before = continues ? rejected_ : accepted_;
  rejected_ = withSpeed(fix, SpeedFromFixes::kmhBetween(before, fix));
  rejectedRun_ = continues ? rejectedRun_ + 1 : 1;
  if (rejectedRun_ < kConsistentFixes) return false;
  // A real jump: the way to it says nothing of the speed after it.
  accepted_ = rejected_;
  track_.reset();
  track_.add(fix);
  rejectedRun_ = 0;
  return true;
}

void FixPlausibility::reset() {
  hasAccepted_ = false;
  rejectedRun_ = 0;
  track_.reset();
}
