// A device double for the GPS benchmarks: every read delivers the same
// bytes again, so each decoding pass finds a full buffer; writes are taken
// whole and dropped.
#ifndef AMBREL_BENCH_REPLAY_DEVICE_H_
#define AMBREL_BENCH_REPLAY_DEVICE_H_

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "gps/linux_win32/Device.h"

namespace benchsupport {

class ReplayDevice : public device::ADevice {
 public:
  explicit ReplayDevice(std::string bytes) : bytes_(std::move(bytes)) {}
  int deviceType() override { return 0; }
  bool isOpen() override { return true; }
  void close() override {}
  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(bytes_.size()));
    std::memcpy(bytes, bytes_.data(), count);
    return count;
  }
  uint32_t write(const void*, uint32_t length, uint32_t) override { return length; }

 private:
  std::string bytes_;
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_REPLAY_DEVICE_H_
