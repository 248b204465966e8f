// The frame layout of the tracking units and the tracking server, in one
// place: the command frame the program sends, the acknowledgement bytes and
// the scan that finds a reply frame in received bytes. Every multi-byte
// number on this line is big-endian.
//
// Command frame: "*", then "b" and one length byte when the payload is
// shorter than 251 bytes, else "d" and two length bytes; the length L is the
// payload length + 1; the command number; the payload; a checksum that makes
// the bytes from the first length byte on sum to 0 modulo 256.
// Reply frame: "*", "b", L, command + 128, L - 1 payload bytes, checksum.
#ifndef AMBREL_TRACKING_ZQB_FRAME_H_
#define AMBREL_TRACKING_ZQB_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace thd_nolt {

constexpr uint8_t kFrameStart = 0x2A;   // "*"
constexpr uint8_t kShortForm = 0x62;    // "b"
constexpr uint8_t kLongForm = 0x64;     // "d"
constexpr size_t kShortPayloadLimit = 251;

constexpr uint8_t kAckStart = 0x4A;     // "J"
constexpr uint8_t kAckAccepted = 0x31;  // "1"
constexpr uint8_t kAckRefused1 = 0xCE;
constexpr uint8_t kAckRefused2 = 0xCF;
constexpr uint8_t kRefused = 0xB5;

// The two's complement of the 8-bit sum of `count` bytes.
uint8_t frameChecksum(const uint8_t* bytes, size_t count);

// The whole command frame for `command` and its payload.
std::vector<uint8_t> buildCommandFrame(uint8_t command, const uint8_t* payload, size_t length);

// The reply code to `command`.
inline uint8_t replyCode(uint8_t command) { return static_cast<uint8_t>(command + 128); }

// What a scan of received bytes for the reply with code `code` found.
struct ReplyScan {
  bool found = false;
  // found: the frame's first byte; its payload is at start + 4, `payloadLength`
  // bytes, and the frame ends at `end`.
  size_t start = 0;
  size_t payloadLength = 0;
  size_t end = 0;
  // Not found: the bytes before this position can never belong to the
  // awaited frame (all of them when nothing can still start it).
  size_t keepFrom = 0;
};

// One pass over `count` bytes. A "*" starts the awaited frame when the bytes
// after it, as far as present, are "b", a length other than 0 and `code`;
// a complete candidate whose checksum fails is passed over. The first good
// complete frame is found; otherwise `keepFrom` is the first candidate still
// waiting for bytes.
ReplyScan scanForReply(const uint8_t* bytes, size_t count, uint8_t code);

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_ZQB_FRAME_H_
