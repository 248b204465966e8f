/*
 * Converts between payload bytes and the program's own values: versions, unit addresses and
 * position records. The append functions write at a position the caller keeps and move it on, so
 * the parts of a payload are chained in call order, and the caller's buffer must have room for
 * them. The text readers share scanInt and scanLiteral, which advance one position through the
 * text and make the whole read fail at the first mismatch.
 */
#include "tracking/ZqbPayload.h"

#include <string>

#include "foundation/c_number_scan.h"
#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/registry_settings.h"
#include "foundation/text_conversion.h"
#include "foundation/version_triple.h"
#include "gps/linux_win32/Device.h"

namespace thd_nolt {
namespace {

// Position record: offsets of its fields and of the optional ones' ends.
constexpr size_t kMandatorySize = 15;
constexpr size_t kWithFlags = 16;
constexpr size_t kWithStatus = 17;
constexpr size_t kWithAltitude = 19;

constexpr uint8_t kDateValid = 0x01;
constexpr uint8_t kTimeValid = 0x02;
constexpr uint8_t kPositionValid = 0x04 | 0x08 | 0x20;
constexpr uint8_t kSpeedValid = 0x10 | 0x20;

// One scanf "%d" that must fit 32 bits: white space, an optional sign and at
// least one digit.
bool scanInt(std::string_view text, size_t& pos, int32_t& value) {
  while (pos < text.size() && nolt::isCSpace(text[pos])) ++pos;
  nolt::DecimalScan scan = nolt::scanDecimal(text, pos, true);
  if (!scan.hasDigits || scan.saturated) return false;
  uint32_t magnitude = static_cast<uint32_t>(scan.magnitude);
  // Negating as unsigned avoids signed overflow for the lowest 32-bit value.
  value = static_cast<int32_t>(scan.negative ? 0u - magnitude : magnitude);
  pos = scan.end;
  return true;
}

bool scanLiteral(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

uint8_t statusOfUnitBits(uint8_t bits) {
  auto bit = [bits](int n) { return (bits >> n) & 1; };
  // Bit 7 is set in every result; unit bits 1, 0 and 4 move to bits 4, 2 and 0. For example 0x13
  // gives 0x95, and 0 gives 0x80.
  return static_cast<uint8_t>(0x80 | (bit(1) << 4) | (bit(0) << 2) | bit(4));
}

}  // namespace

uint32_t readBigEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  // The bytes 01 02 give 1 * 256 + 2 = 258.
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

nolt::VersionTriple installedProgramVersion() {
  auto number = [](const char16_t* name) {
    std::u16string text = RegistrySettings::instance().value(name);
    // "-1" read as an unsigned number is 0xFFFFFFFF, which the cast turns back into -1.
    return static_cast<int32_t>(nolt::parseWideUIntScanf(text.empty() ? u"-1" : text));
  };
  return nolt::VersionTriple(number(u"major_ver"), number(u"minor_ver"), number(u"patch_ver"));
}

void appendVersionBytes(const nolt::VersionTriple& version, uint8_t* buffer, size_t& position) {
  buffer[position++] = static_cast<uint8_t>(version.majorPart());
  buffer[position++] = static_cast<uint8_t>(version.minorPart());
  buffer[position++] = static_cast<uint8_t>(version.buildPart());
}

void appendProgramVersion(const nolt::VersionTriple& version, device::ADevice& device, uint8_t* buffer,
                          size_t& position) {
  if (device.deviceType() == device::ADevice::kTypeTcp) appendVersionBytes(version, buffer, position);
}

bool readUnitAddress(std::u16string_view unitId, uint8_t* address) {
  std::string text = nolt::toNarrow(unitId);
  size_t pos = 0;
  int32_t numbers[3];
  for (int i = 0; i < 3; ++i) {
    // The "-" after each number is taken as a separator before the next number is scanned, so it
    // is not mistaken for a sign.
    if (!scanInt(text, pos, numbers[i]) || !scanLiteral(text, pos, '-')) return false;
  }
  while (pos < text.size() && nolt::isCSpace(text[pos])) ++pos;
  size_t nameEnd = pos;
  while (nameEnd < text.size() && !nolt::isCSpace(text[nameEnd])) ++nameEnd;
  if (nameEnd == pos) return false;
  // Writing starts once all four parts have been read, which keeps the address untouched on
  // failure. "1-2-300-AB" gives 01 02 01 2C 41 42 00 00, as 300 is 0x012C.
  address[0] = static_cast<uint8_t>(numbers[0]);
  address[1] = static_cast<uint8_t>(numbers[1]);
  address[2] = static_cast<uint8_t>(numbers[2] >> 8);
  address[3] = static_cast<uint8_t>(numbers[2]);
  for (size_t i = 0; i < 4; ++i) address[4 + i] = pos + i < nameEnd ? static_cast<uint8_t>(text[pos + i]) : 0;
  return true;
}

bool appendUnitAddress(device::ADevice& device, std::u16string_view unitId, uint8_t* buffer, size_t& position) {
  if (device.deviceType() != device::ADevice::kTypeTcp) return true;
  if (!readUnitAddress(unitId, buffer + position)) return false;
  position += kUnitAddressSize;
  return true;
}

nolt::VersionTriple parseVersionText(const uint8_t* payload, size_t length) {
  std::string_view text(reinterpret_cast<const char*>(payload), length);
  size_t pos = 0;
  int32_t numbers[3];
  // substr clamps to the text, so a reply shorter than four bytes just compares unequal, and the
  // position 4 is then not used.
  bool ok = text.substr(0, 4) == "ver_";
  pos = 4;
  for (int i = 0; ok && i < 3; ++i) {
    ok = (i == 0 || scanLiteral(text, pos, '.')) && scanInt(text, pos, numbers[i]);
  }
  if (!ok) return nolt::VersionTriple(-1, -1, -1);
  return nolt::VersionTriple(numbers[0], numbers[1], numbers[2]);
}

GpsTrackPoint decodePosition(const uint8_t* payload, size_t length, int32_t* vehicleIndex) {
  GpsTrackPoint point;
  if (vehicleIndex != nullptr) {
    if (length < 2) {
      *vehicleIndex = -1;
      return point;
    }
    *vehicleIndex = static_cast<int32_t>(readBigEndian(payload, 2));
    payload += 2;
    length -= 2;
  }
  if (length < kMandatorySize) {
    if (length > 0) {
      logWarning(Logger::instance(), false, u"position record of %u bytes is too short",
                 static_cast<unsigned>(length));
    }
    return point;
  }
  GpsFixRecord& fix = point.fix;
  // Year, month and day are packed as year << 16 | month << 8 | day: the bytes 24, 5, 17 become
  // 0x07E80511.
  fix.date = (static_cast<uint32_t>(2000 + payload[0]) << 16) | (payload[1] << 8) | payload[2];
  uint32_t seconds = readBigEndian(payload + 3, 3);
  // The record carries seconds since midnight, repacked as hour, minute and second. 45296 is
  // 12:34:56 and becomes 0x000C2238.
  fix.time = ((seconds / 3600) << 16) | ((seconds / 60 % 60) << 8) | (seconds % 60);
  fix.latitude = static_cast<int32_t>(readBigEndian(payload + 6, 4));
  fix.longitude = static_cast<int32_t>(readBigEndian(payload + 10, 4));
  fix.speed = payload[14];
  fix.fix = 1;
  // A record of exactly 15 bytes has no flags, and its values are then taken as valid.
  if (length >= kWithFlags) {
    uint8_t flags = payload[15];
    // Every bit of the mask must be set. Bit 0x20 belongs to both the position and the speed mask,
    // so flags 0x2F keep the position but drop the speed, which lacks 0x10.
    if ((flags & kPositionValid) != kPositionValid) {
      fix.latitude = GpsFixRecord::kNoCoordinate;
      fix.longitude = GpsFixRecord::kNoCoordinate;
    }
    if ((flags & kSpeedValid) != kSpeedValid) fix.speed = GpsFixRecord::kNoSpeed;
    if ((flags & kDateValid) == 0) fix.date = GpsFixRecord::kNoDate;
    if ((flags & kTimeValid) == 0) fix.time = GpsFixRecord::kNoTime;
  }
  if (length >= kWithStatus) point.status = statusOfUnitBits(payload[16]);
  // The cast to 16 bits keeps the sign: FF F6 is -10. A record of 18 bytes has a status but no
  // altitude.
  if (length >= kWithAltitude) fix.altitude = static_cast<int16_t>(readBigEndian(payload + 17, 2));
  return point;
}

}  // namespace thd_nolt
