// A device double: bytes the test queues arrive through `read`; writes are
// recorded. It counts the reads.
#ifndef AMBREL_TESTS_GPS_MEMORY_DEVICE_H_
#define AMBREL_TESTS_GPS_MEMORY_DEVICE_H_

#include <algorithm>
#include <cstring>
#include <string>

#include "gps/linux_win32/Device.h"

namespace gpstest {

class MemoryDevice : public device::ADevice {
 public:
  int deviceType() override { return 0; }
  bool isOpen() override { return open_; }
  void close() override { open_ = false; }
  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    ++reads;
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(incoming.size()));
    std::memcpy(bytes, incoming.data(), count);
    incoming.erase(0, count);
    return count;
  }
  uint32_t write(const void* bytes, uint32_t length, uint32_t) override {
    uint32_t count = std::min(length, writeQuota);
    written.append(static_cast<const char*>(bytes), count);
    writeQuota -= count;
    return count;
  }
  // The buffered bytes as text.
  std::string buffered() {
    return std::string(reinterpret_cast<const char*>(bufferData()), bufferedBytes());
  }

  bool open_ = true;
  std::string incoming;
  std::string written;
  uint32_t writeQuota = 0xFFFFFFFF;
  int reads = 0;
};

}  // namespace gpstest

#endif  // AMBREL_TESTS_GPS_MEMORY_DEVICE_H_
