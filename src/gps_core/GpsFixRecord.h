// The GPS fix record: one position report as every part of the program
// passes it on. A field that the receiver did not report holds its marker
// (below), never a separate flag. The record is 28 bytes and is copied whole
// into window messages.
#ifndef AMBREL_GPS_CORE_GPS_FIX_RECORD_H_
#define AMBREL_GPS_CORE_GPS_FIX_RECORD_H_

#include <cstdint>

struct GpsFixRecord {
  static constexpr int32_t kNoCoordinate = 2147483647;
  static constexpr int16_t kNoAltitude = 0x7FFF;
  static constexpr int16_t kNoSpeed = -1;
  static constexpr int16_t kNoCourse = 0x7FFF;
  static constexpr uint32_t kNoDate = 0xFFFFFFFF;
  static constexpr uint32_t kNoTime = 0xFFFFFFFF;
  static constexpr uint8_t kNoSatellites = 255;
  static constexpr uint8_t kNoFix = 255;

  int32_t longitude;  // milliseconds of arc, east positive
  int32_t latitude;   // milliseconds of arc, north positive
  int16_t altitude;   // whole metres above sea level
  int16_t speed;      // whole km/h over ground
  int16_t course;     // whole degrees of true course
  uint32_t date;      // year << 16 | month << 8 | day (UTC)
  uint32_t time;      // hour << 16 | minute << 8 | second (UTC)
  uint8_t satellites;
  uint8_t fix;  // 1 valid fix, 0 no fix

  // Field by field: the padding bytes hold nothing and may differ.
  bool operator==(const GpsFixRecord&) const = default;
};

static_assert(sizeof(GpsFixRecord) == 28, "the fix record travels whole in window messages");

// Which fields a switched merge may take.
struct GpsFixFields {
  bool position = true;
  bool altitude = true;
  bool speed = true;
  bool course = true;
  bool date = true;
  bool time = true;
  bool satellites = true;
  bool fix = true;
};

// Sets every field to its marker.
void gpsFixClear(GpsFixRecord& fix);
// A cleared record.
GpsFixRecord clearedGpsFix();
void copyGpsFix(GpsFixRecord& target, const GpsFixRecord& source);
// Both coordinates are present.
inline bool gpsFixHasPosition(const GpsFixRecord& fix) {
  return fix.longitude != GpsFixRecord::kNoCoordinate && fix.latitude != GpsFixRecord::kNoCoordinate;
}

// Seconds from `before` to `after` by their dates and times (by the time of
// day alone when either lacks a calendar date); -1 when either has no time
// or `after` is the earlier.
int64_t gpsFixSecondsBetween(const GpsFixRecord& before, const GpsFixRecord& after);

// Takes into `target` each field that is present in `source`. The two
// coordinates travel together: they are taken unless both are absent in the
// source. A date counts as present unless it is 0xFFFFFFFF.
void gpsFixMerge(GpsFixRecord& target, const GpsFixRecord& source);
// As gpsFixMerge, but only the fields switched on in `fields`.
void gpsFixMerge(GpsFixRecord& target, const GpsFixRecord& source, const GpsFixFields& fields);

#endif  // AMBREL_GPS_CORE_GPS_FIX_RECORD_H_
