// The vehicle history file format, reader and writer side by side.
//
// Layout (little-endian):
//   0       45      "Vehicle Tracker History Log File (c)Brastovel" (no zero)
//   45      1       major version (2)
//   46      1       minor version (0)
//   47      4       N, the number of layout pairs (14 written)
//   51      2N      pairs: field id (1 byte), size (1 byte)
//   51+2N   ...     records of the layout's size, to the end of the file
// The older versions 1.0 and 1.1 begin with the 44 bytes "Vehicle Tracker
// History Log File version 1.x" and have built-in layouts; they are read but
// never written.
//
// Field ids: 1 longitude and latitude (i32 each), 2 altitude (low 16 bits),
// 3 speed, 4 course, 5 date, 6 time, 7 satellites, 8 fix, 11 latitude, 12
// longitude, 9/10 start and end of a bit group (9's size is the group's
// bytes). Inside a group the fields are bit fields read most significant
// bit first: 101-104 states 1 to 4 of the status byte, 105 fix, 106 fix
// missing when 0, 107/108 coordinates missing when 0, 109 altitude, 110
// speed, 111 course, 112 time, 113 date missing when 0, 114 satellites,
// 115 satellites missing when 0, 116 state 1 = 1 when 0, else 0. Unknown
// ids are skipped over by their size. Written records are 25 bytes:
// longitude, latitude, altitude, speed, course, date, time, satellites, fix
// and a group byte with states 1 to 4 from the top bits down.
#ifndef AMBREL_TRACKING_CORE_VHL_FORMAT_H_
#define AMBREL_TRACKING_CORE_VHL_FORMAT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tracking_core/GpsTrackPoint.h"

namespace filedriver {
class FileDriver;
}  // namespace filedriver

namespace vhl {

struct VhlField {
  uint8_t id = 0;
  uint8_t size = 0;
};

// What a header says: version, layout, record size and first record.
struct VhlLayout {
  uint8_t major = 0;
  uint8_t minor = 0;
  std::vector<VhlField> fields;
  uint32_t recordSize = 0;
  uint32_t firstRecord = 0;
};

constexpr uint32_t kVhlWrittenRecordSize = 25;
constexpr uint32_t kVhlWrittenHeaderSize = 79;

// The header this system writes, and its layout.
std::string vhlHeaderBytes();
VhlLayout vhlWrittenLayout();

// Reads the header at the start of `file`; false when it is not
// recognised: an unknown signature, a short header, or a layout whose
// records could not be read safely (record size 0, a field larger than its
// value, a bit field over 32 bits, group fields past the group's bytes).
bool readVhlHeader(filedriver::FileDriver& file, VhlLayout& out);

// The record of `layout` at `bytes` (recordSize bytes) into `point`,
// which starts empty.
void decodeVhlRecord(const VhlLayout& layout, const uint8_t* bytes, GpsTrackPoint& point);
// Appends the written 25-byte record of `point` to `out`.
void encodeVhlRecord(const GpsTrackPoint& point, std::string& out);

}  // namespace vhl

#endif  // AMBREL_TRACKING_CORE_VHL_FORMAT_H_
