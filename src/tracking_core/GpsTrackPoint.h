// The track point: a GPS fix record followed by a status byte of four 2-bit
// states (state 1 in bits 0-1 tells where the point came from: 0 located
// through the server, 1 downloaded from a unit, 2 the own GPS). The vehicle
// history files and the own track's autosave carry it.
#ifndef AMBREL_TRACKING_CORE_GPS_TRACK_POINT_H_
#define AMBREL_TRACKING_CORE_GPS_TRACK_POINT_H_

#include <cstdint>

#include "gps_core/GpsFixRecord.h"

struct GpsTrackPoint {
  static constexpr uint8_t kDefaultStatus = 0xAA;

  // Every fix field absent, status 0xAA.
  GpsTrackPoint() : fix(clearedGpsFix()) {}

  GpsFixRecord fix;
  uint8_t status = kDefaultStatus;
};

static_assert(sizeof(GpsTrackPoint) == 32, "the track point is the fix record, its status byte and padding");

// `fix` with the status 0xA8 | (source & 3).
GpsTrackPoint gpsTrackPointMake(const GpsFixRecord& fix, int source);

// State `n` (1 to 4) of a status byte: bits 2(n-1) and 2(n-1)+1.
inline int trackPointState(uint8_t status, int n) { return (status >> (2 * (n - 1))) & 3; }
inline uint8_t withTrackPointState(uint8_t status, int n, int value) {
  int shift = 2 * (n - 1);
  return static_cast<uint8_t>((status & ~(3 << shift)) | ((value & 3) << shift));
}

#endif  // AMBREL_TRACKING_CORE_GPS_TRACK_POINT_H_
