// The two primitives every unit and server conversation is built of: send a
// command and wait for its acknowledgement, wait for the reply frame. Both
// poll (100 ms and 250 ms steps), run at least 5 rounds even past their
// limit, read only what is ready (a silent peer never holds them) and hold
// the device's receive-buffer lock for the whole wait.
//
// Results: 0 done, 1 time-out (or the device closed), 2 refused or failed,
// kJunkOnLine (a reply wait) the line brings what no frame is made of.
#ifndef AMBREL_TRACKING_ZQB_EXCHANGE_H_
#define AMBREL_TRACKING_ZQB_EXCHANGE_H_

#include <cstddef>
#include <cstdint>

namespace device {
class ADevice;
}

namespace thd_nolt {

enum class AckMode {
  kAnyJ,    // the first "J" accepts
  kStrict,  // only "J" + "1" accepts; "J" + 0xCE or 0xCF refuses
};

// The times every caller passes.
constexpr uint32_t kAckSeconds = 15;
constexpr uint32_t kReplySeconds = 30;
// receiveReply's answer for a line that brings more than kForeignLimit bytes
// in one wait without the reply. Sixteen times the longest frame: a few
// stray acknowledgements or stale replies stay below it, and a peer sending
// junk is told long before the time-out.
constexpr int kJunkOnLine = 3;
constexpr size_t kForeignLimit = 16 * 259;

// Writes the frame of `command` (5 s allowed) and waits `ackSeconds` for its
// acknowledgement. A byte 0xB5 before an accepting "J" refuses. An
// incomplete write gives 1 when the device was aborted for a time-out
// (reason 1), else 2; a closed device gives 1.
int sendCommand(device::ADevice& device, uint8_t command, const uint8_t* payload, size_t length, AckMode mode,
                uint32_t ackSeconds);

// Waits `seconds` for the reply to `command`. On 0 the payload is in
// `buffer` and `length` (in: capacity) is its length; a good reply larger
// than the capacity is consumed and gives 2, `length` unchanged. Other
// replies, bad checksums and foreign bytes are dropped silently up to
// kForeignLimit of them; bytes after the reply stay buffered.
int receiveReply(device::ADevice& device, uint8_t command, uint8_t* buffer, size_t& length, uint32_t seconds);

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_ZQB_EXCHANGE_H_
