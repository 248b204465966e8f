#include "gps_core/FixPlausibility.h"

#include <algorithm>

#include "foundation/packed_date_time.h"
#include "foundation/sphere_distance.h"

namespace {

constexpr int64_t kNoElapsed = -1;

int64_t secondOfDay(uint32_t time) { return (time >> 16) * 3600 + ((time >> 8) & 0xFF) * 60 + (time & 0xFF); }

// Seconds from `before` to `fix`, or kNoElapsed when they cannot be told
// or `fix` is the earlier one.
int64_t elapsedSeconds(const GpsFixRecord& before, const GpsFixRecord& fix) {
  if (before.time == GpsFixRecord::kNoTime || fix.time == GpsFixRecord::kNoTime) return kNoElapsed;
  const nolt::PackedDateTime now{fix.date, fix.time};
  const nolt::PackedDateTime then{before.date, before.time};
  const int64_t seconds = now.isValid(false) && then.isValid(false) && now.isCalendarMoment() &&
                                  then.isCalendarMoment()
                              ? now.secondsUntil(then)
                              : secondOfDay(fix.time) - secondOfDay(before.time);
  return seconds < 0 ? kNoElapsed : seconds;
}

double metresPerSecond(int16_t speed) { return speed == GpsFixRecord::kNoSpeed ? 0.0 : speed / 3.6; }

}  // namespace

bool FixPlausibility::follows(const GpsFixRecord& before, const GpsFixRecord& fix) {
  const int64_t elapsed = elapsedSeconds(before, fix);
  if (elapsed == kNoElapsed) return true;
  const double speed = std::max(metresPerSecond(before.speed), metresPerSecond(fix.speed));
  const double allowed =
      kMarginMetres + static_cast<double>(std::max<int64_t>(elapsed, 1)) * (1.5 * speed + kSpeedMarginMps);
  return nolt::distanceMas({before.longitude, before.latitude}, {fix.longitude, fix.latitude}) <= allowed;
}

bool FixPlausibility::plausible(const GpsFixRecord& fix) const {
  return !gpsFixHasPosition(fix) || !hasAccepted_ || follows(accepted_, fix);
}

bool FixPlausibility::accept(const GpsFixRecord& fix) {
  if (!gpsFixHasPosition(fix)) return true;
  if (plausible(fix)) {
    hasAccepted_ = true;
    accepted_ = fix;
    rejectedRun_ = 0;
    return true;
  }
  rejectedRun_ = rejectedRun_ > 0 && follows(rejected_, fix) ? rejectedRun_ + 1 : 1;
  rejected_ = fix;
  if (rejectedRun_ < kConsistentFixes) return false;
  accepted_ = fix;
  rejectedRun_ = 0;
  return true;
}

void FixPlausibility::reset() {
  hasAccepted_ = false;
  rejectedRun_ = 0;
}
