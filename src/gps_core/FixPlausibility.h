// Which GPS fixes may move the vehicle. A receiver now and then reports a
// position far from where the vehicle can be (a reflection, a bad
// solution); such a fix must not move the car along the route, advance the
// announcements, lower the remaining distance that the wrong-way test
// compares with, or add to the odometer.
//
// The rule: a fix with a position is plausible when its great-circle
// distance from the last accepted fix is at most
//     kMarginMetres + seconds × (1.5 × v + kSpeedMarginMps)
// where seconds is the time between the two fixes (at least 1) and v the
// larger of their speeds in m/s. A fix without a speed takes the one of its
// previous fixes (SpeedFromFixes: over the accepted fixes, and for a
// rejected fix the straight way from the fix before it); when none can be
// told (a receiver's first fixes without speeds), v is the fastest a
// vehicle drives (SpeedFromFixes::kFastestKmh). A fix that is not plausible
// is rejected, unless it continues a run of rejected fixes, each plausible
// against the one before it: the kConsistentFixes-th fix of such a run is
// accepted, so that a real jump (a ferry, a tunnel exit, a receiver that
// restarts elsewhere) is followed after a few fixes. The first fix, a fix
// whose time cannot be compared with the last accepted one (missing or
// earlier) and a fix without a position are always accepted (the last one
// changes nothing).
#ifndef AMBREL_GPS_CORE_FIX_PLAUSIBILITY_H_
#define AMBREL_GPS_CORE_FIX_PLAUSIBILITY_H_

#include <cstdint>

#include "gps_core/GpsFixRecord.h"
#include "gps_core/SpeedFromFixes.h"

class FixPlausibility {
 public:
  static constexpr double kMarginMetres = 50.0;
  static constexpr double kSpeedMarginMps = 10.0;
  static constexpr int kConsistentFixes = 3;

  // Judges `fix` and remembers it: true when it is accepted.
  bool accept(const GpsFixRecord& fix);
  // Whether `fix` would be plausible against the last accepted fix; changes
  // nothing.
  bool plausible(const GpsFixRecord& fix) const;
  // Forgets every fix: the next one is accepted.
  void reset();
  // Km/h at the last accepted fix: its own speed, else the one of the
  // accepted fixes up to it; GpsFixRecord::kNoSpeed when none can be told.
  int16_t speed() const { return hasAccepted_ ? accepted_.speed : GpsFixRecord::kNoSpeed; }

  // The metres a vehicle at `kmh` (kNoSpeed: 0) may plausibly move in
  // `seconds` (at least 1): the rule's allowance.
  static double allowedMetres(int64_t seconds, int16_t kmh);

 private:
  // Whether `fix` may follow `before` (a fix with a position).
  static bool follows(const GpsFixRecord& before, const GpsFixRecord& fix);

  bool hasAccepted_ = false;
  // The last accepted fix, with the speed of its track when it had none.
  GpsFixRecord accepted_ = clearedGpsFix();
  SpeedFromFixes track_;
  // The run of rejected fixes: its last fix and its length.
  GpsFixRecord rejected_ = clearedGpsFix();
  int rejectedRun_ = 0;
};

#endif  // AMBREL_GPS_CORE_FIX_PLAUSIBILITY_H_
