// The payload pieces the tracking units and the server share: the program
// version prefix and the unit address (both over TCP only), the position
// record and the version text of the replies.
#ifndef AMBREL_TRACKING_ZQB_PAYLOAD_H_
#define AMBREL_TRACKING_ZQB_PAYLOAD_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tracking_core/GpsTrackPoint.h"

namespace device {
class ADevice;
}
namespace nolt {
class VersionTriple;
}

namespace thd_nolt {

// The unit address is 8 bytes; the program version prefix 3.
constexpr size_t kUnitAddressSize = 8;
constexpr size_t kVersionPrefixSize = 3;

// The one command sent without the TCP prefix: stop sending positions.
constexpr uint8_t kStopCommand = 6;

// The unsigned value of `count` (at most 4) bytes, most significant first.
uint32_t readBigEndian(const uint8_t* bytes, int count);

// The program's installed version, the registry values "major_ver",
// "minor_ver" and "patch_ver" (each read as "%u"; a missing one counts as -1).
nolt::VersionTriple installedProgramVersion();

// Appends the low bytes of the version's three numbers at `position` and
// advances it: the TCP prefix.
void appendVersionBytes(const nolt::VersionTriple& version, uint8_t* buffer, size_t& position);

// On a TCP device appends the low bytes of the version's three numbers at
// `position` and advances it; on any other device appends nothing.
void appendProgramVersion(const nolt::VersionTriple& version, device::ADevice& device, uint8_t* buffer,
                          size_t& position);

// The 8-byte unit address read from the unit id "%d-%d-%d-%hs": the low
// bytes of the first two numbers, the low 16 bits of the third and the first
// four characters of the text, zero-padded. False, with `address` untouched,
// when the id does not read as all four parts or a number does not fit 32
// bits.
bool readUnitAddress(std::u16string_view unitId, uint8_t* address);

// On a TCP device appends the address readUnitAddress reads at `position`;
// false, with nothing appended, when it does not read. On any other device
// true without appending.
bool appendUnitAddress(device::ADevice& device, std::u16string_view unitId, uint8_t* buffer, size_t& position);

// The version "ver_%d.%d.%d" read within the `length` bytes of a reply;
// (-1, -1, -1) when it does not read or a number does not fit 32 bits.
nolt::VersionTriple parseVersionText(const uint8_t* payload, size_t length);

// The track point of a position record. With `vehicleIndex` the record is
// preceded by a two-byte vehicle index, stored there (-1 when fewer than two
// bytes came). A record without its 15 mandatory bytes gives the empty
// point; a record of 1 to 14 bytes is also logged as a warning.
GpsTrackPoint decodePosition(const uint8_t* payload, size_t length, int32_t* vehicleIndex = nullptr);

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_ZQB_PAYLOAD_H_
