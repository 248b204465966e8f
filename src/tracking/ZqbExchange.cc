/*
 * Sends one command and polls for its acknowledgement, then polls for the reply frame, over a
 * device whose receive buffer both steps share. sendCommand writes the built frame and consumes
 * bytes only up to the acknowledgement, so a reply that came right behind it stays buffered.
 * receiveReply therefore scans the buffer before it reads more. Both loops fill the buffer without
 * blocking and sleep between rounds, and a read failure closes the device, which ends them.
 */
#include "tracking/ZqbExchange.h"

#include <cstring>
#include <vector>

#include "foundation/logger.h"
#include "foundation/synchronization/thread.h"
#include "gps/linux_win32/Device.h"
#include "platform/clock.h"
#include "tracking/ZqbFrame.h"

namespace thd_nolt {
namespace {

constexpr uint32_t kWriteLimitMs = 5000;
constexpr uint32_t kAckStepMs = 100;
constexpr uint32_t kReplyStepMs = 250;
constexpr int kMinimumRounds = 5;

// Reads what is ready; a peer that has gone closes the device, so the
// waits end and the caller judges the abort reason.
uint32_t fillWithoutWaiting(device::ADevice& device) {
  long count = device.fillBufferNow();
  if (count >= 0) return static_cast<uint32_t>(count);
  logWarning(Logger::instance(), false, u"tracking line closed by the other end");
  device.close();
  return 0;
}

// One scan of the buffered bytes for the acknowledgement: 0 accepted, 2
// refused, -1 undecided (then every byte but the last is dropped, so a "J"
// waiting for its status byte stays).
int scanAcknowledgement(device::ADevice& device, AckMode mode) {
  const uint8_t* data = device.bufferData();
  uint32_t count = device.bufferedBytes();
  // In strict mode a "J" with another status byte decides nothing and the scan moves on to that
  // byte, so "J" followed by 0xB5 still ends as a refusal.
  for (uint32_t i = 0; i < count; ++i) {
    if (data[i] == kAckStart) {
      if (mode == AckMode::kAnyJ) {
        device.consume(i + 1, 0);
        return 0;
      }
      if (i + 1 < count) {
        uint8_t status = data[i + 1];
        if (status == kAckAccepted || status == kAckRefused1 || status == kAckRefused2) {
          device.consume(i + 2, 0);
          return status == kAckAccepted ? 0 : 2;
        }
      }
    } else if (data[i] == kRefused) {
      device.consume(i + 1, 0);
      return 2;
    }
  }
  if (count > 1) device.consume(count - 1, 0);
  return -1;
}

}  // namespace

int sendCommand(device::ADevice& device, uint8_t command, const uint8_t* payload, size_t length, AckMode mode,
                uint32_t ackSeconds) {
  if (!device.isOpen()) return 1;
  std::vector<uint8_t> frame = buildCommandFrame(command, payload, length);
  if (!device.writeAll(frame.data(), static_cast<uint32_t>(frame.size()), kWriteLimitMs, kWriteLimitMs)) {
    // The abort code tells a write that timed out from one that failed otherwise.
    return device.abortCode() == 1 ? 1 : 2;
  }
  device::DeviceBufferLocker lock(device);
  uint32_t start = platform::tickCount();
  uint32_t limit = ackSeconds * 1000;
  // The unsigned difference stays right when the tick counter wraps past zero. The round count
  // gives even a limit of 0 seconds five polls.
  for (int round = 0; device.isOpen() && (platform::tickCount() - start < limit || round < kMinimumRounds); ++round) {
    if (fillWithoutWaiting(device) > 0) {
      int result = scanAcknowledgement(device, mode);
      if (result >= 0) return result;
    }
    synchronization::sleep(kAckStepMs);
  }
  return 1;
}

int receiveReply(device::ADevice& device, uint8_t command, uint8_t* buffer, size_t& length, uint32_t seconds) {
  device::DeviceBufferLocker lock(device);
  uint8_t code = replyCode(command);
  uint32_t start = platform::tickCount();
  uint32_t limit = seconds * 1000;
  size_t dropped = 0;
  for (int round = 0; platform::tickCount() - start < limit || round < kMinimumRounds; ++round) {
    ReplyScan scan = scanForReply(device.bufferData(), device.bufferedBytes(), code);
    if (scan.found) {
      bool fits = scan.payloadLength <= length;
      if (fits) {
        // The payload follows "*", "b", the length byte and the reply code, hence start + 4. It is
        // copied before consume gives the bytes up.
        std::memcpy(buffer, device.bufferData() + scan.start + 4, scan.payloadLength);
        length = scan.payloadLength;
      }
      device.consume(static_cast<uint32_t>(scan.end), 0);
      return fits ? 0 : 2;
    }
    device.consume(static_cast<uint32_t>(scan.keepFrom), 0);
    dropped += scan.keepFrom;
    // The sum runs over the whole wait, so junk arriving in small pieces also reaches the limit of
    // 16 * 259 = 4144 bytes.
    if (dropped > kForeignLimit) return kJunkOnLine;
    // Tested after the scan, so a reply already buffered when the device closed is still
    // delivered.
    if (!device.isOpen()) return 1;
    fillWithoutWaiting(device);
    synchronization::sleep(kReplyStepMs);
  }
  return 1;
}

}  // namespace thd_nolt
