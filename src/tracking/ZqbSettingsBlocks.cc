/*
 * Converts the tracking settings to and from three fixed binary blocks, each described by a table
 * of places. Encoding starts from a zeroed block and lets encodePlace write each entry; decoding
 * walks the same table with decodePlace, so an entry must hold for both directions. Both walks
 * stop at the first place that does not fit, which makes table order part of the format: offsets
 * must rise, and a bit that gates another must come before it. Durations are packed into one byte
 * by a pair of functions at the end.
 */
#include "tracking/ZqbSettingsBlocks.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "foundation/c_number_scan.h"
#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "foundation/version_triple.h"
#include "platform/format.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/ZqbPayload.h"
#include "tracking/ZqbSettingField.h"

namespace thd_nolt {
namespace {

using V = ZqbSettingValues;

// How a setting sits in its place.
enum class Kind : uint8_t {
  kNumber,      // an int in `size` bytes (1, 2 or 4), read back unsigned
  kSignedByte,  // an int in one byte, read back sign-extended
  kFlag,        // a flag as one byte 0 or 1 (any other byte reads as 1)
  kBit,         // a flag as bit `arg` of the byte
  kGatedBit,    // a flag as bit `arg`, set and read only while bit 0 of the byte is set
  kLevel,       // an int 0, 1 or 2 in the two bits from bit `arg`: 1 both, 2 the lower, else none
  kSeconds,     // an int of minutes carried as seconds in four bytes
  kDuration,    // an int as one packed duration byte
  kText,        // a narrow or wide text, at most size - 1 characters, zero-padded
  kNumberText,  // a decimal number text N in 7 bytes: N / 10^9 (3), N mod 10^9 / 100 (3), N mod 100 (1)
  kAddress,     // a dotted IPv4 text as four bytes
  kFixed,       // no setting: every byte is `arg`
  kCopy,        // an int written once more here, never read from here
};

// The kind must suit the type of the setting: a number kind on a flag setting makes std::get
// throw. Several entries may share one offset when their kinds touch separate bits, as the alarm
// bits at 215 do. Entries that name no kind are plain big-endian numbers.
struct Place {
  ZqbSettingField setting;
  uint16_t offset;
  uint8_t size;
  Kind kind = Kind::kNumber;
  uint8_t arg = 0;
};

using Table = std::span<const Place>;

// Classic block: firmware older than 9.0.0.
const Place kClassic[] = {
    {&V::storingHistory1, 0, 2},
    {&V::storingHistory2, 2, 2},
    {&V::storingHistory3, 4, 1},
    {{}, 5, 1, Kind::kFixed, 0},
    {{}, 6, 1, Kind::kFixed, 2},
    // The geofence mode: 0 off, 1 on, 3 on with flag 2.
    {&V::geofenceEnabled, 7, 1, Kind::kBit, 0},
    {&V::geofenceFlag2, 7, 1, Kind::kGatedBit, 1},
    {&V::geofenceLatitude, 8, 4},
    {&V::geofenceLongitude, 12, 4},
    {&V::geofenceRadius, 16, 4},
    {&V::localGeofenceEnabled, 20, 1, Kind::kFlag},
    {{}, 21, 8, Kind::kFixed, 0},
    {&V::localGeofence3, 29, 4, Kind::kCopy},
    {&V::geofenceText, 33, 14, Kind::kText},
    {&V::localGeofenceText, 47, 14, Kind::kText},
    {&V::geofenceAlarm, 61, 50, Kind::kText},
    {&V::localGeofenceAlarm, 111, 50, Kind::kText},
    {&V::localGeofence3, 161, 4},
    {&V::dataCallsFilter1, 165, 1, Kind::kFlag},
    {&V::dataCallsFilter2, 166, 14, Kind::kText},
    {&V::dataCallsFilter3, 180, 14, Kind::kText},
    {&V::dataCallsFilter4, 194, 14, Kind::kText},
    {&V::sleepMinutes, 208, 4, Kind::kSeconds},
    {&V::sleep2, 212, 1},
    {&V::sleep4, 213, 1},
    {&V::sleep3, 214, 1},
    {&V::alarm1, 215, 1, Kind::kBit, 0},
    {&V::alarm2, 215, 1, Kind::kBit, 1},
    {&V::alarm3, 215, 1, Kind::kLevel, 2},
    {&V::alarm4, 215, 1, Kind::kLevel, 4},
    {&V::alarm5, 215, 1, Kind::kBit, 6},
    {&V::sensorFilter6, 216, 1},
    {&V::sensorFilter5, 217, 2},
    {&V::alarm6, 219, 1},
    {&V::sensorFilter1, 220, 1},
    {&V::sensorFilter3, 221, 1},
    {&V::sensorFilter2, 222, 4},
    {&V::sensorFilter4, 226, 4},
    {&V::gprsServer1, 230, 1, Kind::kFlag},
    {&V::localGeofenceFlag2, 231, 1, Kind::kFlag},
    {&V::dataCallsFilter5, 232, 1, Kind::kFlag},
    {&V::dataCallsFilter6, 233, 1},
    {{}, 234, 5, Kind::kFixed, 0},
};

// Compact block: firmware 9.0.0 and newer; over TCP only its first 24 bytes.
const Place kCompact[] = {
    {&V::storingHistory1, 0, 2},
    {&V::storingHistory2, 2, 2},
    {&V::zqb9Flag1, 4, 1, Kind::kBit, 0},
    {&V::zqb9Flag5, 4, 1, Kind::kBit, 1},
    {&V::gprsServer2, 4, 1, Kind::kBit, 2},
    {&V::gprsServer3, 4, 1, Kind::kBit, 3},
    {&V::zqb9Value4, 5, 1, Kind::kDuration},
    {&V::sleepMinutes, 6, 1, Kind::kDuration},
    {&V::alarm3, 7, 1, Kind::kSignedByte},
    {&V::alarm4, 8, 1, Kind::kSignedByte},
    {&V::zqb9Value2, 9, 1, Kind::kSignedByte},
    {&V::alarm6, 10, 1},
    {&V::zqb9Number, 11, 7, Kind::kNumberText},
    {&V::gprsPackets5, 18, 2},
    {{}, 20, 4, Kind::kFixed, 0},
    {&V::gprsServer1, 24, 1, Kind::kFlag},
    {&V::gprsServer4, 25, 30, Kind::kText},
    {&V::gprsServer5, 55, 15, Kind::kText},
    {&V::gprsServer6, 70, 15, Kind::kText},
};

// Server block: the unit's connection to the tracking server.
const Place kServer[] = {
    {&V::gprsServer4, 0, 50, Kind::kText},
    {&V::gprsServer5, 50, 15, Kind::kText},
    {&V::gprsServer6, 65, 15, Kind::kText},
    {&V::serverAddress, 80, 4, Kind::kAddress},
    {&V::serverPort, 84, 2},
    {{}, 86, 2, Kind::kFixed, 0},
    {&V::gprsPackets5, 88, 2},
    {&V::gprsPackets1, 90, 2},
    {&V::gprsPackets2, 92, 2},
    {&V::gprsPackets3, 94, 2},
    {&V::gprsPackets4, 96, 1},
    {&V::gprsServer2, 97, 1, Kind::kFlag},
    {&V::gprsPackets7, 98, 2},
    {{}, 100, 2, Kind::kFixed, 0},
    {&V::gprsPackets6, 102, 1, Kind::kFlag},
    {&V::gprsPackets8, 103, 1, Kind::kFlag},
    {&V::gprsServer3, 104, 1, Kind::kFlag},
};

// The largest value whose count of 216-unit steps still fits six bits. 13824 / 216 would be 64,
// and 64 << 2 no longer fits the byte.
constexpr int32_t kLargestDuration = 13823;  // 63 * 216 + 215
constexpr uint64_t kBillion = 1000000000;

int32_t& intOf(V& v, const Place& p) { return v.*std::get<IntSetting>(p.setting); }
int32_t intOf(const V& v, const Place& p) { return v.*std::get<IntSetting>(p.setting); }
bool& flagOf(V& v, const Place& p) { return v.*std::get<FlagSetting>(p.setting); }
bool flagOf(const V& v, const Place& p) { return v.*std::get<FlagSetting>(p.setting); }

void putBigEndian(uint8_t* out, int count, uint32_t value) {
  // Filled from the last byte backwards. Higher bits that do not fit are cut off: 70000 in two
  // bytes becomes 11 70.
  for (int i = count - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<uint8_t>(value);
}

// The narrow form of a text setting.
std::string textOf(const V& v, const Place& p) {
  // get_if serves both text types with one kind. The wide form is narrowed first, so the size
  // limit of the place counts narrow characters.
  if (auto narrow = std::get_if<NarrowSetting>(&p.setting)) return v.**narrow;
  return nolt::toNarrow(v.*std::get<WideSetting>(p.setting));
}

void setText(V& v, const Place& p, std::string text) {
  if (auto narrow = std::get_if<NarrowSetting>(&p.setting)) {
    v.**narrow = std::move(text);
  } else {
    v.*std::get<WideSetting>(p.setting) = nolt::toWide(text);
  }
}

// Up to four numbers of "%d.%d.%d.%d", each as its low byte; 0 for each
// number that does not read.
void putAddress(uint8_t* out, const std::string& text) {
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // An early return leaves the remaining bytes as they are; they read as 0 because encodeBlock
      // zeroed the block.
      if (pos >= text.size() || text[pos] != '.') return;
      ++pos;
    }
    while (pos < text.size() && nolt::isCSpace(text[pos])) ++pos;
    nolt::DecimalScan scan = nolt::scanDecimal(text, pos, true);
    if (!scan.hasDigits) return;
    // A number above 255 is not refused but reduced: 300 becomes 44.
    out[i] = static_cast<uint8_t>(scan.negative ? 0 - scan.magnitude : scan.magnitude);
    pos = scan.end;
  }
}

// Expects the bytes of the place to be zero, apart from bits set by earlier entries at the same
// offset. The bit kinds only OR into the byte, and the text and address kinds leave unused bytes
// alone.
void encodePlace(const V& v, const Place& p, uint8_t* out) {
  switch (p.kind) {
    case Kind::kNumber:
    case Kind::kCopy:
      putBigEndian(out, p.size, static_cast<uint32_t>(intOf(v, p)));
      break;
    case Kind::kSignedByte:
      out[0] = static_cast<uint8_t>(intOf(v, p));
      break;
    case Kind::kFlag:
      out[0] = flagOf(v, p) ? 1 : 0;
      break;
    case Kind::kBit:
      if (flagOf(v, p)) out[0] |= static_cast<uint8_t>(1u << p.arg);
      break;
    case Kind::kGatedBit:
      // Reads back bit 0, which the entry before has just written. Geofence off with flag 2 set
      // thus gives 0 rather than 2, a mode the block does not define.
      if ((out[0] & 1) && flagOf(v, p)) out[0] |= static_cast<uint8_t>(1u << p.arg);
      break;
    case Kind::kLevel: {
      int32_t level = intOf(v, p);
      // With arg 2, level 1 gives 0x0C and level 2 gives 0x04. Other levels leave both bits clear.
      unsigned bits = level == 1 ? 3 : level == 2 ? 1 : 0;
      out[0] |= static_cast<uint8_t>(bits << p.arg);
      break;
    }
    case Kind::kSeconds:
      // 10 minutes become 600 seconds, written as 00 00 02 58.
      putBigEndian(out, 4, static_cast<uint32_t>(intOf(v, p)) * 60u);
      break;
    case Kind::kDuration:
      out[0] = packDuration(intOf(v, p));
      break;
    case Kind::kText: {
      std::string text = textOf(v, p);
      // One byte fewer than the place is copied, so the text stays zero-terminated: 14 bytes hold
      // at most 13 characters, and longer text is cut.
      std::memcpy(out, text.data(), std::min<size_t>(text.size(), p.size - 1));
      break;
    }
    case Kind::kNumberText: {
      // Splitting the decimal digits lets each part fit its bytes, since seven digits stay below
      // 2^24. "420123456789" splits into 420, 1234567 and 89, stored as 00 01 A4, 12 D6 87 and 59.
      uint64_t n = nolt::parseInt64Narrow(v.*std::get<NarrowSetting>(p.setting));
      putBigEndian(out, 3, static_cast<uint32_t>(n / kBillion));
      putBigEndian(out + 3, 3, static_cast<uint32_t>(n % kBillion / 100));
      out[6] = static_cast<uint8_t>(n % 100);
      break;
    }
    case Kind::kAddress:
      putAddress(out, v.*std::get<NarrowSetting>(p.setting));
      break;
    case Kind::kFixed:
      std::memset(out, p.arg, p.size);
      break;
  }
}

// Writes the one setting its entry names and leaves the others as they were, so a block updates
// the settings it carries within an existing set.
void decodePlace(V& v, const Place& p, const uint8_t* in) {
  switch (p.kind) {
    case Kind::kNumber:
      // Values of one or two bytes come back without a sign; four bytes restore a negative number,
      // such as a southern latitude, through the cast.
      intOf(v, p) = static_cast<int32_t>(readBigEndian(in, p.size));
      break;
    case Kind::kSignedByte:
      // 0xFF reads as -1, where kNumber would give 255.
      intOf(v, p) = static_cast<int8_t>(in[0]);
      break;
    case Kind::kFlag:
      flagOf(v, p) = in[0] != 0;
      break;
    case Kind::kBit:
      flagOf(v, p) = (in[0] >> p.arg) & 1;
      break;
    case Kind::kGatedBit:
      // While bit 0 is clear the byte says nothing about this flag, so the setting keeps its
      // former value.
      if (in[0] & 1) flagOf(v, p) = (in[0] >> p.arg) & 1;
      break;
    case Kind::kLevel: {
      unsigned bits = (in[0] >> p.arg) & 3;
      // The pattern with the upper bit alone, which encoding does not produce, reads as 0.
      intOf(v, p) = bits == 3 ? 1 : bits == 1 ? 2 : 0;
      break;
    }
    case Kind::kSeconds:
      // The division drops a partial minute: 659 seconds give 10.
      intOf(v, p) = static_cast<int32_t>(readBigEndian(in, 4) / 60);
      break;
    case Kind::kDuration:
      intOf(v, p) = unpackDuration(in[0]);
      break;
    case Kind::kText: {
      // The text ends at the first control character, or at the end of the place when there is
      // none, so a unit may fill the whole place without a terminator. Bytes from 0x80 up are
      // kept.
      const uint8_t* end = std::find_if(in, in + p.size, [](uint8_t c) { return c < 0x20 || c == 0x7F; });
      setText(v, p, std::string(in, end));
      break;
    }
    case Kind::kNumberText: {
      uint32_t high = readBigEndian(in, 3);
      std::string text = high ? nolt::formatUIntNarrow(high) : std::string();
      // The padding restores zeros inside the number: 420, 1234567 and 89 give "420123456789".
      // Without a high part the text still has nine digits, so "12345" comes back as "000012345",
      // which encodes to the same bytes.
      text += platform::formatNarrow("%07u%02u", readBigEndian(in + 3, 3), unsigned{in[6]});
      v.*std::get<NarrowSetting>(p.setting) = std::move(text);
      break;
    }
    case Kind::kAddress:
      v.*std::get<NarrowSetting>(p.setting) = platform::formatNarrow("%d.%d.%d.%d", in[0], in[1], in[2], in[3]);
      break;
    case Kind::kFixed:
    // Skipping the copy leaves one source for the setting: localGeofence3 is written at offsets 29
    // and 161 but read at 161.
    case Kind::kCopy:
      break;
  }
}

std::vector<uint8_t> encodeBlock(const V& v, Table table, size_t size) {
  std::vector<uint8_t> block(size, 0);
  for (const Place& p : table) {
    // A place is written whole or not at all. This is how the shorter TCP form of the compact
    // block leaves out the entries from offset 24 on.
    if (p.offset + p.size > size) break;
    encodePlace(v, p, block.data() + p.offset);
  }
  return block;
}

bool decodeBlock(V& v, Table table, const uint8_t* payload, size_t length) {
  for (const Place& p : table) {
    // A reply shorter than the table is accepted: settings beyond its end keep their values, and a
    // place that is cut in the middle is not read. The result is true whatever the length.
    if (p.offset + p.size > length) break;
    decodePlace(v, p, payload + p.offset);
  }
  return true;
}

// The classic block's length over a serial line to `firmware`.
size_t classicSerialSize(const nolt::VersionTriple& firmware) {
  // The limits rise, so the first one the firmware does not exceed decides and their order
  // matters. Each length ends on a place boundary: 216 after the alarm bits, 219 after
  // sensorFilter5, 220 after alarm6 and 230 after sensorFilter4.
  if (!firmware.isNewer(nolt::VersionTriple(3, 5, 8))) return 216;
  if (!firmware.isNewer(nolt::VersionTriple(3, 5, 9))) return 219;
  if (!firmware.isNewer(nolt::VersionTriple(3, 5, 11))) return 220;
  if (!firmware.isNewer(nolt::VersionTriple(3, 5, 14))) return 230;
  return kClassicBlockSize;
}

}  // namespace

std::vector<uint8_t> encodeClassicSettings(const TrackingHardwareNoltSettings& settings, bool overTcp,
                                           const nolt::VersionTriple& firmware) {
  std::vector<uint8_t> block = encodeBlock(settings.values(), kClassic, kClassicBlockSize);
  // The block is built at full size and then cut, so the bytes that remain are the same for every
  // firmware. Over TCP the firmware version plays no part.
  if (!overTcp) block.resize(classicSerialSize(firmware));
  return block;
}

bool decodeClassicSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length) {
  // No firmware version is needed here, as the received length alone decides how many places are
  // read.
  return decodeBlock(settings.values(), kClassic, payload, length);
}

std::vector<uint8_t> encodeCompactSettings(const TrackingHardwareNoltSettings& settings, bool overTcp) {
  return encodeBlock(settings.values(), kCompact, overTcp ? kCompactTcpBlockSize : kCompactBlockSize);
}

bool decodeCompactSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length) {
  return decodeBlock(settings.values(), kCompact, payload, length);
}

std::vector<uint8_t> encodeServerSettings(const TrackingHardwareNoltSettings& settings) {
  return encodeBlock(settings.values(), kServer, kServerBlockSize);
}

bool decodeServerSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length) {
  return decodeBlock(settings.values(), kServer, payload, length);
}

uint8_t packDuration(int32_t value) {
  // Clamping turns negative values into 0 and keeps the count below within six bits.
  value = std::clamp(value, 0, kLargestDuration);
  if (value < 64) return static_cast<uint8_t>(value << 2);
  // The low two bits choose the unit and the upper six hold the count, rounded down. 100 gives 16
  // steps of 6, packed as 0x41, and unpacks to 96. The limits 378 and 2268 are 63 steps of 6 and
  // of 36, the most each unit can carry.
  if (value <= 378) return static_cast<uint8_t>((value / 6) << 2 | 1);
  if (value <= 2268) return static_cast<uint8_t>((value / 36) << 2 | 2);
  return static_cast<uint8_t>((value / 216) << 2 | 3);
}

int32_t unpackDuration(uint8_t packed) {
  static const int32_t kUnits[] = {1, 6, 36, 216};
  // Masking with 3 keeps the index within the four units. A value from here packs and unpacks to
  // itself again, so repeated transfers do not shrink a duration further.
  return (packed >> 2) * kUnits[packed & 3];
}

}  // namespace thd_nolt
