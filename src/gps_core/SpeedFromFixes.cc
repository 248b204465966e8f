/*
 * Derives a speed from positions and times, either over a short queue of fixes or between two
 * given ones. Each added fix trims the queue, and the speed is worked out anew from it on each
 * call.
 */
#include "gps_core/SpeedFromFixes.h"

#include <algorithm>
#include <cmath>

#include "foundation/sphere_distance.h"

namespace {

double metresBetween(const GpsFixRecord& a, const GpsFixRecord& b) {
  return nolt::distanceMas({a.longitude, a.latitude}, {b.longitude, b.latitude});
}

int16_t roundedKmh(double metres, int64_t seconds) {
  const double kmh = metres / static_cast<double>(seconds) * 3.6;
  // Capped before the rounding, so the result fits 16 bits: 100 m in 3 s gives 120, and 1000 m in
  // 3 s gives 250 instead of 1200.
  return static_cast<int16_t>(std::lround(std::min(kmh, double{SpeedFromFixes::kFastestKmh})));
}

}  // namespace

void SpeedFromFixes::add(const GpsFixRecord& fix) {
  if (!gpsFixHasPosition(fix) || fix.time == GpsFixRecord::kNoTime) return;
  if (!fixes_.empty()) {
    const int64_t seconds = gpsFixSecondsBetween(fixes_.back(), fix);
    if (seconds < 0) fixes_.clear();
    if (seconds == 0) fixes_.pop_back();
  }
  // With fixes at seconds 0, 2, 4 and 6, the one at 0 stays, as 2 is only 4 s old; a fix at 7 then
  // drops it.
  fixes_.push_back(fix);
  while (fixes_.size() > 2 && gpsFixSecondsBetween(fixes_[1], fix) >= kWindowSeconds) fixes_.pop_front();
}

int16_t SpeedFromFixes::kmh() const {
  if (fixes_.size() < 2) return GpsFixRecord::kNoSpeed;
  const GpsFixRecord& newest = fixes_.back();
  double way = 0.0;
  for (size_t i = 0; i + 1 < fixes_.size(); ++i) {
    const double seconds = static_cast<double>(gpsFixSecondsBetween(fixes_[i], newest));
    // A fix 4 s older than the newest must lie at least 5.6 m from it, or the vehicle counts as
    // standing.
    if (metresBetween(fixes_[i], newest) < kStandingKmh / 3.6 * seconds) return 0;
    // Adding up the legs counts the way round a bend: 30 m and 40 m in 5 s give 50 km/h, whatever
    // the straight distance.
    way += metresBetween(fixes_[i], fixes_[i + 1]);
  }
  return roundedKmh(way, gpsFixSecondsBetween(fixes_.front(), newest));
}

int16_t SpeedFromFixes::kmhBetween(const GpsFixRecord& before, const GpsFixRecord& after) {
  if (!gpsFixHasPosition(before) || !gpsFixHasPosition(after)) return GpsFixRecord::kNoSpeed;
  const int64_t seconds = gpsFixSecondsBetween(before, after);
  if (seconds < 1) return GpsFixRecord::kNoSpeed;
  return roundedKmh(metresBetween(before, after), seconds);
}
