// A device double for the line primitives: each fill hands over the next
// scripted chunk (nothing once they run out), writes are recorded.
#ifndef AMBREL_TESTS_TRACKING_MEMORY_DEVICE_H_
#define AMBREL_TESTS_TRACKING_MEMORY_DEVICE_H_

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "gps/linux_win32/Device.h"

class MemoryDevice : public device::ADevice {
 public:
  explicit MemoryDevice(int type = kTypeSerial) : type_(type) {}

  int deviceType() override { return type_; }
  bool isOpen() override { return open_; }
  void close() override { open_ = false; }

  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    ++fills;
    if (chunks.empty()) {
      if (closeWhenDrained) open_ = false;
      return 0;
    }
    std::string chunk = chunks.front();
    chunks.pop_front();
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(chunk.size()));
    std::memcpy(bytes, chunk.data(), count);
    return count;
  }
  uint32_t write(const void* bytes, uint32_t length, uint32_t) override {
    uint32_t count = std::min(length, writeLimit);
    const char* data = static_cast<const char*>(bytes);
    written.append(data, count);
    writeLimit -= count;
    if (count < length && abortOnShortWrite != 0) abort(abortOnShortWrite);
    return count;
  }

  std::string buffered() {
    return std::string(reinterpret_cast<const char*>(bufferData()), bufferedBytes());
  }

  std::deque<std::string> chunks;
  std::string written;
  uint32_t writeLimit = 0xFFFFFFFF;
  bool closeWhenDrained = false;
  int abortOnShortWrite = 0;  // the abort reason a short write leaves, 0: none
  int fills = 0;

 private:
  int type_;
  bool open_ = true;
};

#endif  // AMBREL_TESTS_TRACKING_MEMORY_DEVICE_H_
