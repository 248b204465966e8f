/*
 * Runs the registered decoders over one snapshot of a device's buffer and then cuts out the bytes
 * they are finished with. Both decode calls go through pass(), which copies the device pointer,
 * fills the buffer, collects each decoder's used ranges and done offset, and consumes the merged
 * ranges. The device pointer and the decoder map have separate locks, and the buffer stays held
 * across fill, decoding and removal so that offsets keep their meaning.
 */
#include "gps/ProtocolsDecoder.h"

#include <algorithm>
#include <exception>

#include "foundation/site_log.h"
#include "gps/linux_win32/Device.h"

namespace protocol {
namespace {

constexpr uint32_t kNoOffset = 0xFFFFFFFF;

// The ranges to remove, last first: the used ranges plus [0, done), sorted
// by their last offset, overlapping ones merged (touching ones stay apart).
RangeList rangesToRemove(RangeList ranges, uint32_t smallestDone) {
  // With done 10, a used range 5 to 12 is clipped to 10 to 12 and 0 to 9 is added, so no byte is
  // listed twice.
  if (smallestDone != kNoOffset && smallestDone > 0) {
    std::erase_if(ranges, [&](const ConsumedRange& r) { return r.last < smallestDone; });
    for (ConsumedRange& r : ranges) r.first = std::max(r.first, smallestDone);
    ranges.push_back({0, smallestDone - 1});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const ConsumedRange& x, const ConsumedRange& y) { return x.last < y.last; });
  RangeList merged;
  for (const ConsumedRange& r : ranges) {
    if (!merged.empty() && r.first <= merged.back().last) {
      merged.back().first = std::min(merged.back().first, r.first);
      merged.back().last = std::max(merged.back().last, r.last);
    } else {
      merged.push_back(r);
    }
  }
  // Earlier ranges that a merged one now covers.
  RangeList result;
  // A long range sorted late can reach back over several earlier ones: 5-6, 8-9, 4-12 merges to
  // 5-6, 4-12 above, and only this backward walk folds 5-6 in.
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
    if (!result.empty() && it->last >= result.back().first) {
      result.back().first = std::min(result.back().first, it->first);
      continue;
    }
    result.push_back(*it);
  }
  return result;
}

}  // namespace

using synchronization::MutexHold;

ProtocolsDecoder::ProtocolsDecoder(device::ADevice* device) : device_(nullptr) { setDevice(device); }

ProtocolsDecoder::~ProtocolsDecoder() = default;

void ProtocolsDecoder::setDevice(device::ADevice* device) {
  MutexHold hold(deviceLock_);
  device_ = device;
}

void ProtocolsDecoder::addDecoder(ADecoder* decoder) {
  MutexHold hold(decoderLock_);
  decoders_.emplace(decoder->protocolName(), decoder);
}

// A waiting pass returns a value on every path, so the dereference holds; only a ready-now pass
// can come back empty.
DecodeResults ProtocolsDecoder::decode() { return *pass(Fill::kWaiting); }

std::optional<DecodeResults> ProtocolsDecoder::decodeReady() { return pass(Fill::kReadyNow); }

std::optional<DecodeResults> ProtocolsDecoder::pass(Fill fill) {
  DecodeResults results;
  device::ADevice* device;
  {
    // Held just for the copy: a pass already running stays with the old device after setDevice.
    MutexHold hold(deviceLock_);
    device = device_;
  }
  {
    MutexHold hold(decoderLock_);
    // Filled with nulls first, so the early returns below also name every decoder.
    for (const auto& entry : decoders_) results.emplace(entry.first, nullptr);
  }
  if (device == nullptr) return fill == Fill::kWaiting ? std::optional(results) : std::nullopt;

  device::DeviceBufferLocker bufferHold(*device);
  if (fill == Fill::kWaiting) {
    device->fillBuffer(0);
  } else if (device->fillBufferNow() <= 0) {
    return std::nullopt;
  }
  const uint32_t length = device->bufferedBytes();
  if (length == 0) return results;

  MutexHold hold(decoderLock_);
  RangeList used;
  uint32_t smallestDone = kNoOffset;
  try {
    for (const auto& [name, decoder] : decoders_) {
      RangeList ranges;
      // A decoder that leaves this untouched holds back no bytes.
      uint32_t done = length;
      results[name] = decoder->decode(device->bufferData(), length, ranges, done);
      used.insert(used.end(), ranges.begin(), ranges.end());
      smallestDone = std::min(smallestDone, done);
    }
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
    return results;
  }

  // Removal runs from the back, because consuming a range shifts the bytes behind it and would
  // spoil later offsets.
  for (const ConsumedRange& range : rangesToRemove(std::move(used), smallestDone)) {
    device->consume(range.last - range.first + 1, range.first);
  }
  if (device->bufferedBytes() == length && device->isFull()) device->consume(length, 0);
  return results;
}

bool ProtocolsDecoder::write(const void* bytes, uint32_t length, uint32_t limit) {
  // Kept through the whole write, so setDevice waits for it to end.
  MutexHold hold(deviceLock_);
  if (device_ == nullptr) return false;
  return device_->writeAll(bytes, length, limit, 0);
}

}  // namespace protocol
