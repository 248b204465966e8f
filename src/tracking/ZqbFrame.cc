/*
 * Builds command frames and finds reply frames in a byte stream that may be cut anywhere. Both
 * directions use the same checksum, which leaves out the start and form bytes.
 */
#include "tracking/ZqbFrame.h"

namespace thd_nolt {

uint8_t frameChecksum(const uint8_t* bytes, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return static_cast<uint8_t>(0u - sum);
}

std::vector<uint8_t> buildCommandFrame(uint8_t command, const uint8_t* payload, size_t length) {
  std::vector<uint8_t> frame;
  frame.reserve(length + 6);
  frame.push_back(kFrameStart);
  size_t l = length + 1;
  if (length < kShortPayloadLimit) {
    frame.push_back(kShortForm);
    frame.push_back(static_cast<uint8_t>(l));
  } else {
    frame.push_back(kLongForm);
    frame.push_back(static_cast<uint8_t>(l >> 8));
    frame.push_back(static_cast<uint8_t>(l));
  }
  frame.push_back(command);
  frame.insert(frame.end(), payload, payload + length);
  // Command 6 without payload gives 2A 62 01 06, and the checksum of 01 06 is F9.
  frame.push_back(frameChecksum(frame.data() + 2, frame.size() - 2));
  return frame;
}

ReplyScan scanForReply(const uint8_t* bytes, size_t count, uint8_t code) {
  ReplyScan scan;
  scan.keepFrom = count;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != kFrameStart) continue;
    if (i + 1 < count && bytes[i + 1] != kShortForm) continue;
    if (i + 2 < count && bytes[i + 2] == 0) continue;
    if (i + 3 < count && bytes[i + 3] != code) continue;
    size_t l = i + 2 < count ? bytes[i + 2] : 0;
    // Zero here means the length byte has not come yet. The first incomplete candidate is kept,
    // but the scan goes on, since a false "*" may precede a complete frame.
    if (l == 0 || i + 4 + l > count) {
      if (scan.keepFrom == count) scan.keepFrom = i;
      continue;
    }
    if (frameChecksum(bytes + i + 2, l + 1) != bytes[i + 3 + l]) continue;
    scan.found = true;
    scan.start = i;
    scan.payloadLength = l - 1;
    scan.end = i + 4 + l;
    return scan;
  }
  return scan;
}

}  // namespace thd_nolt
