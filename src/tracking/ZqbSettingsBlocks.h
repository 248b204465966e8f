// The unit settings blocks of the "ZQB" units, carried by the settings
// command (20) and the server-connection command (11):
//  - the classic block, for firmware older than 9.0.0: 239 bytes, cut
//    shorter over a serial line to firmware up to 3.5.14;
//  - the compact block, for firmware 9.0.0 and newer: 85 bytes over a serial
//    line, its first 24 over TCP;
//  - the server block: 105 bytes.
// Numbers are big-endian; a place narrower than its number takes the low
// bytes. Each block is one table in the .cc file that both directions walk.
// Decoders read the fields in place order and stop before the first field
// the payload does not hold; what they do not reach stays as it was.
#ifndef AMBREL_TRACKING_ZQB_SETTINGS_BLOCKS_H_
#define AMBREL_TRACKING_ZQB_SETTINGS_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nolt {
class VersionTriple;
}

namespace thd_nolt {

class TrackingHardwareNoltSettings;

constexpr size_t kClassicBlockSize = 239;
constexpr size_t kCompactBlockSize = 85;
constexpr size_t kCompactTcpBlockSize = 24;
constexpr size_t kServerBlockSize = 105;

// The classic block; over a serial line (`overTcp` false) cut after byte 215
// unless `firmware` is newer than 3.5.8, after 218 unless newer than 3.5.9,
// after 219 unless newer than 3.5.11 and after 229 unless newer than 3.5.14.
std::vector<uint8_t> encodeClassicSettings(const TrackingHardwareNoltSettings& settings, bool overTcp,
                                           const nolt::VersionTriple& firmware);
bool decodeClassicSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length);

std::vector<uint8_t> encodeCompactSettings(const TrackingHardwareNoltSettings& settings, bool overTcp);
bool decodeCompactSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length);

std::vector<uint8_t> encodeServerSettings(const TrackingHardwareNoltSettings& settings);
bool decodeServerSettings(TrackingHardwareNoltSettings& settings, const uint8_t* payload, size_t length);

// A duration in one byte: the top six bits a count, the low two a unit of
// 6^n. Values are held to 0..13823, the largest that fits.
uint8_t packDuration(int32_t value);
int32_t unpackDuration(uint8_t packed);

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_ZQB_SETTINGS_BLOCKS_H_
