// The speed of a receiver that reports none (one that sends GGA sentences
// only), from its fixes: the way through the fixes of about the last
// kWindowSeconds over the time they span. A vehicle counts as standing
// when an earlier fix of that window lies closer to the newest than
// walking pace covers in the time between them: the scatter of a standing
// receiver makes a way of metres each second, but does not take it away
// from where it stands.
#ifndef AMBREL_GPS_CORE_SPEED_FROM_FIXES_H_
#define AMBREL_GPS_CORE_SPEED_FROM_FIXES_H_

#include <cstdint>
#include <deque>

#include "gps_core/GpsFixRecord.h"

class SpeedFromFixes {
 public:
  static constexpr int64_t kWindowSeconds = 5;
  // Walking pace, km/h: slower counts as standing.
  static constexpr double kStandingKmh = 5.0;
  // Km/h that no vehicle drives; a faster way between two fixes is a jump.
  static constexpr int16_t kFastestKmh = 250;

  // Takes a fix with a position and a time (others change nothing). A fix
  // of the newest fix's time replaces it; one earlier than it starts anew.
  void add(const GpsFixRecord& fix);
  // Km/h at the newest fix, rounded and at most kFastestKmh; 0 while
  // standing; GpsFixRecord::kNoSpeed until two fixes span a second.
  int16_t kmh() const;
  void reset() { fixes_.clear(); }

  // Km/h of the straight way from `before` to `after`, rounded and at most
  // kFastestKmh; kNoSpeed when either lacks a position or their times do
  // not span a second.
  static int16_t kmhBetween(const GpsFixRecord& before, const GpsFixRecord& after);

 private:
  // Oldest first; the oldest is the last one at least kWindowSeconds older
  // than the newest, or the one before the newest.
  std::deque<GpsFixRecord> fixes_;
};

#endif  // AMBREL_GPS_CORE_SPEED_FROM_FIXES_H_
