/*
 * Wraps a fix as a track point; source 2 gives 0xAA, the default.
 */
#include "tracking_core/GpsTrackPoint.h"

GpsTrackPoint gpsTrackPointMake(const GpsFixRecord& fix, int source) {
  GpsTrackPoint point;
  point.fix = fix;
  point.status = static_cast<uint8_t>(0xA8 | (source & 3));
  return point;
}
