// Byte-stream devices: a serial port, a file or a TCP socket behind one
// interface, with a bounded receive buffer that the protocol decoders read.
//
// Locks: the state lock guards the kind's handle and serialises its
// operations; the buffer lock guards the receive buffer and is held by a
// decoding pass throughout (DeviceBufferLocker). Both are recursive. The order
// is always buffer lock, then state lock: fillBuffer reads with the buffer
// lock held.
//
// Every failure answers false or 0 and leaves the failed handle closed.
#ifndef AMBREL_GPS_LINUX_WIN32_DEVICE_H_
#define AMBREL_GPS_LINUX_WIN32_DEVICE_H_

#include <cstdint>
#include <memory>

#include "foundation/synchronization/mutex.h"

namespace device {

constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;

class ADevice {
 public:
  static constexpr int kTypeFile = 2;
  static constexpr int kTypeSerial = 3;
  static constexpr int kTypeTcp = 5;
  // The receive buffer of every device kind of the program.
  static constexpr uint32_t kBufferSize = 1024;

  explicit ADevice(uint32_t capacity = kBufferSize);
  virtual ~ADevice();
  ADevice(const ADevice&) = delete;
  ADevice& operator=(const ADevice&) = delete;

  virtual int deviceType() = 0;
  virtual bool isOpen() = 0;
  // Notes `code` (see abortCode), then closes.
  virtual void abort(int code);
  // Releases the handle; harmless when closed.
  virtual void close() = 0;
  // Appends what `read` delivers to the free tail of the buffer and answers
  // the count; 0 without reading when closed or full.
  virtual uint32_t fillBuffer(uint32_t timeout);
  // Appends what is ready now, never waiting: the count, 0 when nothing is
  // ready or the device is closed or full, -1 when the other end has gone.
  long fillBufferNow();
  // Reads at most `length` bytes into `bytes` in one attempt; 0 when closed
  // or failing.
  virtual uint32_t read(void* bytes, uint32_t length, uint32_t timeout) = 0;
  // Writes until all is written, the device closes, `limit` milliseconds
  // have passed (kNoTimeLimit: none) or a `write` takes nothing; answers the
  // count written. A device that takes nothing is given up at once, so a
  // receiver that reads nothing never hangs its caller.
  virtual uint32_t writeTimed(const void* bytes, uint32_t length, uint32_t limit, uint32_t timeout);
  // One write attempt; the count written, 0 when closed or failing.
  virtual uint32_t write(const void* bytes, uint32_t length, uint32_t timeout) = 0;
  // True when writeTimed wrote the whole length.
  virtual bool writeAll(const void* bytes, uint32_t length, uint32_t limit, uint32_t timeout);

  // The code of the last abort, 0 before any.
  int abortCode();

  // Receive buffer, each under the buffer lock.
  uint32_t bufferedBytes();
  bool isFull();
  // Removes `count` bytes at `start`: nothing for a count of 0 or an empty
  // buffer; the data is cut at `start` when the range runs past its end.
  void consume(uint32_t count, uint32_t start);
  uint32_t capacity() const { return capacity_; }
  // The buffered bytes; read them only while holding the buffer lock.
  const unsigned char* bufferData() const { return buffer_.get(); }

  synchronization::Mutex& bufferLock() { return bufferLock_; }

 protected:
  // One read that never waits: the count, 0 when nothing is ready, -1 when
  // the other end has gone. By default a read with timeout 0.
  virtual long readNow(void* bytes, uint32_t length);

  synchronization::Mutex stateLock_;

 private:
  synchronization::Mutex abortLock_;
  int abortCode_ = 0;
  synchronization::Mutex bufferLock_;
  std::unique_ptr<unsigned char[]> buffer_;
  uint32_t capacity_;
  uint32_t end_ = 0;
};

// Holds a device's buffer lock for a scope (a whole decoding pass).
class DeviceBufferLocker {
 public:
  explicit DeviceBufferLocker(ADevice& device) : device_(device) { device_.bufferLock().lock(); }
  virtual ~DeviceBufferLocker() { device_.bufferLock().unlock(); }
  DeviceBufferLocker(const DeviceBufferLocker&) = delete;
  DeviceBufferLocker& operator=(const DeviceBufferLocker&) = delete;

 private:
  ADevice& device_;
};

}  // namespace device

#endif  // AMBREL_GPS_LINUX_WIN32_DEVICE_H_
