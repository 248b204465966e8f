/*
 * Turns a history file's header into a field table and decodes records by walking that table,
 * while new data is written in one fixed layout. readVhlHeader() picks a built-in table for the
 * two 1.x signatures or reads the one stored in the file, and measure() checks it before it is
 * handed out. decodeVhlRecord() relies on those checks. kWritten, the two written-size constants
 * and encodeVhlRecord() have to agree, or written files would be misread.
 */
#include "tracking_core/VhlFormat.h"

#include <cstring>

#include "foundation/filedriver/file_driver.h"

namespace vhl {

namespace {

constexpr char kSignature[] = "Vehicle Tracker History Log File (c)Brastovel";
constexpr size_t kSignatureSize = sizeof kSignature - 1;  // 45
constexpr char kVersion10[] = "Vehicle Tracker History Log File version 1.0";
constexpr char kVersion11[] = "Vehicle Tracker History Log File version 1.1";
constexpr size_t kOldSignatureSize = sizeof kVersion10 - 1;  // 44

enum FieldId : uint8_t {
  kPosition = 1,
  kAltitude = 2,
  kSpeed = 3,
  kCourse = 4,
  kDate = 5,
  kTime = 6,
  kSatellites = 7,
  kFix = 8,
  kGroupStart = 9,
  kGroupEnd = 10,
  kLatitude = 11,
  kLongitude = 12,
};

// Pairs of id and size: bytes for a plain field, bits for a field between 9 and 10, where the size
// on 9 is the whole group's bytes. This table sums to 25 bytes a record, with four 2-bit states
// filling a one-byte group.
const std::vector<VhlField> kWritten = {{1, 8}, {2, 2}, {3, 2},   {4, 2},   {5, 4},   {6, 4},   {7, 1},
                                        {8, 1}, {9, 1}, {101, 2}, {102, 2}, {103, 2}, {104, 2}, {10, 0}};
// The group's 2 bytes are full: nine single bits, six for 114 and one for 113 make 16. A record
// takes 26 bytes.
const std::vector<VhlField> kLayout10 = {{11, 4},  {12, 4},  {2, 4},   {3, 2},   {4, 2},   {5, 4},   {6, 4},
                                         {9, 2},   {112, 1}, {111, 1}, {110, 1}, {109, 1}, {108, 1}, {107, 1},
                                         {106, 1}, {105, 1}, {115, 1}, {114, 6}, {113, 1}, {10, 0}};
// Also 16 group bits and 26 bytes, but 114 shrinks to 3 bits to make room for 103, 116 and 102.
const std::vector<VhlField> kLayout11 = {{11, 4},  {12, 4},  {2, 4},   {3, 2},   {4, 2},   {5, 4},
                                         {6, 4},   {9, 2},   {112, 1}, {111, 1}, {110, 1}, {109, 1},
                                         {108, 1}, {107, 1}, {106, 1}, {105, 1}, {103, 1}, {116, 1},
                                         {115, 1}, {114, 3}, {102, 1}, {113, 1}, {10, 0}};

// The largest size a known plain field may have.
uint32_t largestSize(uint8_t id) {
  // The limit of 8 keeps assignPlain() inside its position buffer. Unknown ids may have any size a
  // byte can hold, so that they can be stepped over.
  switch (id) {
    case kPosition:
      return 8;
    case kAltitude:
    case kSpeed:
    case kCourse:
    case kDate:
    case kTime:
    case kSatellites:
    case kFix:
    case kLatitude:
    case kLongitude:
      return 4;
    default:
      return 255;
  }
}

// Sets the record size; false when records of the layout cannot be read
// safely.
bool measure(VhlLayout& layout) {
  uint32_t size = 0;
  const std::vector<VhlField>& fields = layout.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].size > largestSize(fields[i].id)) return false;
    size += fields[i].size;
    if (fields[i].id != kGroupStart) continue;
    const uint32_t groupBits = 8u * fields[i].size;
    uint32_t bits = 0;
    // Stops on the closing entry, which the outer loop then steps past, so that entry's size adds
    // nothing.
    for (++i; i < fields.size() && fields[i].id != kGroupEnd; ++i) {
      if (fields[i].size > 32) return false;
      bits += fields[i].size;
    }
    // More bits than the group holds would send bitsAt() past its bytes; spare bits are allowed.
    if (bits > groupBits) return false;
  }
  layout.recordSize = size;
  // A size of 0 would divide by zero when the records are counted.
  return size > 0;
}

int32_t littleEndian(const uint8_t* bytes, uint32_t size) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < size && i < 4; ++i) value |= uint32_t{bytes[i]} << (8 * i);
  return static_cast<int32_t>(value);
}

void assignPlain(uint8_t id, const uint8_t* bytes, uint32_t size, GpsFixRecord& fix) {
  int32_t value = littleEndian(bytes, size);
  switch (id) {
    case kPosition: {
      // Zeroed first, so a position shorter than 8 bytes still gives two numbers, its missing
      // bytes read as 0.
      uint8_t both[8] = {};
      std::memcpy(both, bytes, size);
      fix.longitude = littleEndian(both, 4);
      fix.latitude = littleEndian(both + 4, 4);
      break;
    }
    case kAltitude:
      // The narrowing restores the sign of a two-byte value: bytes FB FF give 65531, then -5. A
      // four-byte altitude keeps its low 16 bits.
      fix.altitude = static_cast<int16_t>(value);
      break;
    case kSpeed:
      fix.speed = static_cast<int16_t>(value);
      break;
    case kCourse:
      fix.course = static_cast<int16_t>(value);
      break;
    case kDate:
      fix.date = static_cast<uint32_t>(value);
      break;
    case kTime:
      fix.time = static_cast<uint32_t>(value);
      break;
    case kSatellites:
      fix.satellites = static_cast<uint8_t>(value);
      break;
    case kFix:
      fix.fix = static_cast<uint8_t>(value);
      break;
    case kLatitude:
      fix.latitude = value;
      break;
    case kLongitude:
      fix.longitude = value;
      break;
    default:
      break;
  }
}

void assignBits(uint8_t id, uint32_t value, GpsTrackPoint& point) {
  GpsFixRecord& fix = point.fix;
  switch (id) {
    case 101:
    case 102:
    case 103:
    case 104:
      point.status = withTrackPointState(point.status, id - 100, static_cast<int>(value));
      break;
    case 105:
      fix.fix = static_cast<uint8_t>(value);
      break;
    case 106:
      if (value == 0) fix.fix = GpsFixRecord::kNoFix;
      break;
    case 107:
    case 108:
      // Either bit at 0 drops both coordinates. In the 1.x tables the plain fields come before the
      // group, so this clears values already stored.
      if (value == 0) fix.longitude = fix.latitude = GpsFixRecord::kNoCoordinate;
      break;
    case 109:
      if (value == 0) fix.altitude = GpsFixRecord::kNoAltitude;
      break;
    case 110:
      if (value == 0) fix.speed = GpsFixRecord::kNoSpeed;
      break;
    case 111:
      if (value == 0) fix.course = GpsFixRecord::kNoCourse;
      break;
    case 112:
      if (value == 0) fix.time = GpsFixRecord::kNoTime;
      break;
    case 113:
      if (value == 0) fix.date = GpsFixRecord::kNoDate;
      break;
    case 114:
      fix.satellites = static_cast<uint8_t>(value);
      break;
    case 115:
      if (value == 0) fix.satellites = GpsFixRecord::kNoSatellites;
      break;
    case 116:
      // The bit is inverted: 0 sets state 1 to 1, and 1 sets it to 0.
      point.status = withTrackPointState(point.status, 1, value == 0 ? 1 : 0);
      break;
    default:
      break;
  }
}

// The `width` bits at bit `offset` of `bytes`, most significant first.
uint32_t bitsAt(const uint8_t* bytes, uint32_t offset, uint32_t width) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < width; ++i) {
    uint32_t bit = offset + i;
    // Bit 7 of a byte comes first: in 0x2A, offset 2 and width 2 give binary 10, which is 2.
    value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
  }
  return value;
}

void putLittle(std::string& out, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string vhlHeaderBytes() {
  // 45 signature bytes, 2 of version, a 4-byte count and 14 pairs make 79 bytes; the first record
  // follows directly.
  std::string out(kSignature, kSignatureSize);
  out += '\x02';
  out += '\x00';
  putLittle(out, static_cast<uint32_t>(kWritten.size()), 4);
  for (const VhlField& f : kWritten) {
    out += static_cast<char>(f.id);
    out += static_cast<char>(f.size);
  }
  return out;
}

VhlLayout vhlWrittenLayout() {
  VhlLayout layout;
  layout.major = 2;
  layout.fields = kWritten;
  layout.recordSize = kVhlWrittenRecordSize;
  layout.firstRecord = kVhlWrittenHeaderSize;
  return layout;
}

bool readVhlHeader(filedriver::FileDriver& file, VhlLayout& out) {
  char signature[kSignatureSize] = {};
  // Asks for 45 bytes even though 1.x records start at 44; record reads seek to firstRecord, so
  // the extra byte does no harm. A 1.x file without records yields only 44, hence the >= tests.
  uint32_t got = file.read(signature, kSignatureSize);
  VhlLayout layout;
  if (got >= kOldSignatureSize && std::memcmp(signature, kVersion10, kOldSignatureSize) == 0) {
    layout.major = 1;
    layout.fields = kLayout10;
    layout.firstRecord = kOldSignatureSize;
  } else if (got >= kOldSignatureSize && std::memcmp(signature, kVersion11, kOldSignatureSize) == 0) {
    layout.major = 1;
    layout.minor = 1;
    layout.fields = kLayout11;
    layout.firstRecord = kOldSignatureSize;
  } else if (got == kSignatureSize && std::memcmp(signature, kSignature, kSignatureSize) == 0) {
    uint8_t version[2];
    uint8_t count[4];
    if (file.read(version, 2) != 2 || file.read(count, 4) != 4) return false;
    layout.major = version[0];
    layout.minor = version[1];
    uint32_t n = static_cast<uint32_t>(littleEndian(count, 4));
    uint64_t start = kSignatureSize + 6;
    // The count is checked against the bytes left before room is made.
    if (!file.reaches(start + 2 * uint64_t{n})) return false;
    std::vector<uint8_t> pairs(2 * size_t{n});
    if (n > 0 && file.read(pairs.data(), 2 * n) != 2 * n) return false;
    for (uint32_t i = 0; i < n; ++i) layout.fields.push_back({pairs[2 * i], pairs[2 * i + 1]});
    layout.firstRecord = static_cast<uint32_t>(start + 2 * uint64_t{n});
  } else {
    return false;
  }
  // The caller's layout is assigned only after the table passes, so a refused header leaves it
  // unchanged.
  if (!measure(layout)) return false;
  out = std::move(layout);
  return true;
}

void decodeVhlRecord(const VhlLayout& layout, const uint8_t* bytes, GpsTrackPoint& point) {
  // Needs recordSize readable bytes and a measured or written layout, because nothing is checked
  // here. Fields the layout lacks keep what the caller's point held.
  const std::vector<VhlField>& fields = layout.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    const VhlField& field = fields[i];
    if (field.id != kGroupStart) {
      assignPlain(field.id, bytes, field.size, point.fix);
      bytes += field.size;
      continue;
    }
    uint32_t offset = 0;
    for (++i; i < fields.size() && fields[i].id != kGroupEnd; ++i) {
      assignBits(fields[i].id, bitsAt(bytes, offset, fields[i].size), point);
      offset += fields[i].size;
    }
    // Advances by the group's declared bytes, not by the bits used, so spare bits are skipped.
    bytes += field.size;
  }
}

void encodeVhlRecord(const GpsTrackPoint& point, std::string& out) {
  const GpsFixRecord& fix = point.fix;
  putLittle(out, static_cast<uint32_t>(fix.longitude), 4);
  putLittle(out, static_cast<uint32_t>(fix.latitude), 4);
  putLittle(out, static_cast<uint16_t>(fix.altitude), 2);
  putLittle(out, static_cast<uint16_t>(fix.speed), 2);
  putLittle(out, static_cast<uint16_t>(fix.course), 2);
  putLittle(out, fix.date, 4);
  putLittle(out, fix.time, 4);
  out += static_cast<char>(fix.satellites);
  out += static_cast<char>(fix.fix);
  uint8_t group = 0;
  // State 1 lands in the top bits, the reverse of the status byte: 0xA8 holds states 0, 2, 2, 2
  // and is written as 0x2A, which fields 101 to 104 turn back into 0xA8.
  for (int n = 1; n <= 4; ++n) group = static_cast<uint8_t>(group << 2 | trackPointState(point.status, n));
  out += static_cast<char>(group);
}

}  // namespace vhl
