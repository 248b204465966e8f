/*
 * Fills, compares and merges fix records by the markers that stand for unreported fields. Clearing
 * writes the markers; the time difference and the merge test for them before they use a field. The
 * merge with switches does the work for both forms.
 */
#include "gps_core/GpsFixRecord.h"

#include "foundation/packed_date_time.h"

// A plain GpsFixRecord starts with indeterminate fields, so a field added to it must be set here
// too. `fix` becomes 255 for not reported, which differs from a reported 0.
void gpsFixClear(GpsFixRecord& fix) {
  fix.longitude = GpsFixRecord::kNoCoordinate;
  fix.latitude = GpsFixRecord::kNoCoordinate;
  fix.altitude = GpsFixRecord::kNoAltitude;
  fix.speed = GpsFixRecord::kNoSpeed;
  fix.course = GpsFixRecord::kNoCourse;
  fix.date = GpsFixRecord::kNoDate;
  fix.time = GpsFixRecord::kNoTime;
  fix.satellites = GpsFixRecord::kNoSatellites;
  fix.fix = GpsFixRecord::kNoFix;
}

GpsFixRecord clearedGpsFix() {
  GpsFixRecord fix;
  gpsFixClear(fix);
  return fix;
}

namespace {

// 0x0C1E0F is 12:30:15 and gives 43200 + 1800 + 15 = 45015.
int64_t secondOfDay(uint32_t time) { return (time >> 16) * 3600 + ((time >> 8) & 0xFF) * 60 + (time & 0xFF); }

}  // namespace

int64_t gpsFixSecondsBetween(const GpsFixRecord& before, const GpsFixRecord& after) {
  if (before.time == GpsFixRecord::kNoTime || after.time == GpsFixRecord::kNoTime) return -1;
  const nolt::PackedDateTime now{after.date, after.time};
  const nolt::PackedDateTime then{before.date, before.time};
  // One record without a usable date sends both to the time of day. From 23:59:58 to 00:00:01 that
  // gives 1 - 86398, which is negative and ends as -1, like an earlier fix.
  const int64_t seconds = now.isValid(false) && then.isValid(false) && now.isCalendarMoment() &&
                                  then.isCalendarMoment()
                              ? now.secondsUntil(then)
                              : secondOfDay(after.time) - secondOfDay(before.time);
  return seconds < 0 ? -1 : seconds;
}

void copyGpsFix(GpsFixRecord& target, const GpsFixRecord& source) { target = source; }

void gpsFixMerge(GpsFixRecord& target, const GpsFixRecord& source) {
  gpsFixMerge(target, source, GpsFixFields{});
}

void gpsFixMerge(GpsFixRecord& target, const GpsFixRecord& source, const GpsFixFields& fields) {
  // One present coordinate is enough to take both, so the target never pairs the longitude of one
  // fix with the latitude of another. The absent one then puts its marker into the target.
  if (fields.position && (source.longitude != GpsFixRecord::kNoCoordinate ||
                          source.latitude != GpsFixRecord::kNoCoordinate)) {
    target.longitude = source.longitude;
    target.latitude = source.latitude;
  }
  if (fields.altitude && source.altitude != GpsFixRecord::kNoAltitude) target.altitude = source.altitude;
  if (fields.speed && source.speed != GpsFixRecord::kNoSpeed) target.speed = source.speed;
  if (fields.course && source.course != GpsFixRecord::kNoCourse) target.course = source.course;
  if (fields.date && nolt::PackedDateTime{source.date, source.time}.isValid(false)) {
    target.date = source.date;
  }
  if (fields.time && source.time != GpsFixRecord::kNoTime) target.time = source.time;
  if (fields.satellites && source.satellites != GpsFixRecord::kNoSatellites) {
    target.satellites = source.satellites;
  }
  if (fields.fix && source.fix != GpsFixRecord::kNoFix) target.fix = source.fix;
}
