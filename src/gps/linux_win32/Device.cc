/*
 * Keeps received bytes in a fixed buffer whose valid part is always the first end_ bytes. The fill
 * methods append there through the device kind's read or readNow, and consume closes the gap when
 * a decoder has used some. Writing bypasses the buffer and repeats the kind's write.
 */
#include "gps/linux_win32/Device.h"

#include <cstring>

#include "platform/clock.h"

namespace device {

using synchronization::MutexHold;

ADevice::ADevice(uint32_t capacity) : buffer_(new unsigned char[capacity]), capacity_(capacity) {}

ADevice::~ADevice() = default;

void ADevice::abort(int code) {
  {
    // The code is stored before closing, so whoever finds the device closed by an abort can
    // already read it. The lock is released first and is not held while close waits for the state
    // lock.
    MutexHold hold(abortLock_);
    abortCode_ = code;
  }
  close();
}

int ADevice::abortCode() {
  MutexHold hold(abortLock_);
  return abortCode_;
}

uint32_t ADevice::fillBuffer(uint32_t timeout) {
  MutexHold hold(bufferLock_);
  if (!isOpen() || end_ >= capacity_) return 0;
  uint32_t count = read(buffer_.get() + end_, capacity_ - end_, timeout);
  // Keeps end_ within the capacity even if a device kind reports more than it was asked for.
  if (count > capacity_ - end_) count = capacity_ - end_;
  end_ += count;
  return count;
}

long ADevice::fillBufferNow() {
  MutexHold hold(bufferLock_);
  if (!isOpen() || end_ >= capacity_) return 0;
  long count = readNow(buffer_.get() + end_, capacity_ - end_);
  if (count <= 0) return count;
  if (static_cast<uint32_t>(count) > capacity_ - end_) count = capacity_ - end_;
  end_ += static_cast<uint32_t>(count);
  return count;
}

// read answers 0 for failures too, so a kind that must report a lost other end overrides this, as
// COMDevice does.
long ADevice::readNow(void* bytes, uint32_t length) { return read(bytes, length, 0); }

uint32_t ADevice::writeTimed(const void* bytes, uint32_t length, uint32_t limit, uint32_t timeout) {
  if (!isOpen()) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(bytes);
  uint32_t start = platform::tickCount();
  uint32_t written = 0;
  for (;;) {
    uint32_t count = write(data + written, length - written, timeout);
    if (count == 0) break;
    written += count > length - written ? length - written : count;
    // Unsigned subtraction stays right when the tick counter wraps. The limit is checked after an
    // attempt, so even a limit of 0 allows one write.
    uint32_t elapsed = platform::tickCount() - start;
    if (!isOpen() || written >= length || elapsed >= limit) break;
  }
  return written;
}

bool ADevice::writeAll(const void* bytes, uint32_t length, uint32_t limit, uint32_t timeout) {
  return writeTimed(bytes, length, limit, timeout) == length;
}

uint32_t ADevice::bufferedBytes() {
  MutexHold hold(bufferLock_);
  return end_;
}

bool ADevice::isFull() {
  MutexHold hold(bufferLock_);
  return end_ >= capacity_;
}

void ADevice::consume(uint32_t count, uint32_t start) {
  MutexHold hold(bufferLock_);
  if (count == 0 || end_ == 0) return;
  // The sum is widened so that a huge count cannot wrap. With 100 bytes held, start 80 and count
  // 30 cut the data to 80; start 20 and count 30 move the last 50 bytes down and leave 70.
  if (uint64_t{start} + count > end_) {
    if (start < end_) end_ = start;
    return;
  }
  std::memmove(buffer_.get() + start, buffer_.get() + start + count, end_ - start - count);
  end_ -= count;
}

}  // namespace device
