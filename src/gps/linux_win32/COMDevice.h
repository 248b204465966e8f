// A serial port. A port name "COMn" is the device path held by the
// registry value "COMn" of "HARDWARE\DEVICEMAP\SERIALCOMM"; a name without
// such a value names no port. Reads wait as the port's read timeouts say;
// writes give up after 500 ms plus 100 ms per byte.
#ifndef AMBREL_GPS_LINUX_WIN32_COM_DEVICE_H_
#define AMBREL_GPS_LINUX_WIN32_COM_DEVICE_H_

#include <string>
#include <vector>

#include "gps/linux_win32/Device.h"
#include "platform/serial_port.h"

namespace device {

// What COMDevice::open takes. 0 keeps the current baud rate or byte size,
// 255 the current parity or stop bits; parity 0 none, 1 odd, 2 even, 3
// mark, 4 space; stop bits 0 one, 1 one and a half (refused), 2 two.
struct SerialSettings {
  std::u16string portName;
  int baudRate = 0;
  int byteSize = 0;
  int parity = 255;
  int stopBits = 255;
  // Milliseconds a read waits for its first byte; 0 answers at once.
  int readTimeout = 0;
};

class ACOMDevice : public ADevice {
 public:
  int deviceType() override { return kTypeSerial; }
  // "COM1" ... "COM254" that open now, in increasing order.
  virtual std::vector<std::u16string> listPorts() = 0;
  virtual std::u16string portName() = 0;
  // The current line settings; 0 (baud rate, byte size) or 255 (parity,
  // stop bits) when closed or unreadable.
  virtual int baudRate() = 0;
  virtual int byteSize() = 0;
  virtual int parity() = 0;
  virtual int stopBits() = 0;
};

class COMDevice : public ACOMDevice {
 public:
  COMDevice() = default;
  ~COMDevice() override;

  // Opens the port (closing an open one first), applies the line settings
  // that are not "keep", turns DTR and RTS on and CTS flow off, and sets the
  // read timeouts. False, with the port closed, on any failure.
  bool open(const SerialSettings& settings);
  bool isOpen() override;
  void close() override;
  uint32_t read(void* bytes, uint32_t length, uint32_t timeout) override;
  uint32_t write(const void* bytes, uint32_t length, uint32_t timeout) override;

  std::vector<std::u16string> listPorts() override;
  std::u16string portName() override;
  int baudRate() override;
  int byteSize() override;
  int parity() override;
  int stopBits() override;

  // The port's Win32 timeouts as set by open.
  platform::SerialTimeouts timeouts();

 protected:
  // What the port holds now: a pass's later fills never wait for bytes. A
  // port that fails (a receiver unplugged) is closed, so the device's users
  // see it closed and may open it again.
  long readNow(void* bytes, uint32_t length) override;

 private:
  bool currentLine(platform::SerialLine& line);

  platform::SerialPort port_;
  std::u16string portName_;
};

// The device path of a port name, from the registry; empty when unmapped.
std::string serialDevicePath(const std::u16string& portName);

}  // namespace device

#endif  // AMBREL_GPS_LINUX_WIN32_COM_DEVICE_H_
