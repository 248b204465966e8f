// Serial ports through termios, with the Win32 line settings and read
// timeouts that the program's devices pass. A port is a device path opened
// exclusively (TIOCEXCL and a non-blocking flock) and always raw, with the
// modem lines ignored (CLOCAL), DTR and RTS on and no hardware flow control.
#ifndef AMBREL_PLATFORM_SERIAL_PORT_H_
#define AMBREL_PLATFORM_SERIAL_PORT_H_

#include <termios.h>

#include <cstdint>
#include <string>

namespace platform {

// Win32 line settings: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop
// bits 0 one, 1 one and a half, 2 two.
struct SerialLine {
  uint32_t baudRate = 0;
  int byteSize = 8;
  int parity = 0;
  int stopBits = 0;
};

// Win32 communication timeouts, in milliseconds.
struct SerialTimeouts {
  uint32_t readInterval = 0;
  uint32_t readTotalMultiplier = 0;
  uint32_t readTotalConstant = 0;
  uint32_t writeTotalMultiplier = 0;
  uint32_t writeTotalConstant = 0;
};

// Writes `line` into the termios flags; false (flags untouched) for a baud
// rate, byte size, parity or stop-bit value termios cannot express (one and a
// half stop bits among them).
bool termiosFromSerialLine(const SerialLine& line, termios& flags);
// Reads the line settings back; false for flags that map to no Win32 value.
bool serialLineFromTermios(const termios& flags, SerialLine& line);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `path` for exclusive use, raw, with CLOCAL; false when it cannot be
  // opened, is no terminal or is held by another opener.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  void close();

  // The current line settings; false when closed or unreadable.
  bool line(SerialLine& line) const;
  // Applies the line settings, turns DTR and RTS on (ignored where the port
  // has no modem lines) and hardware flow control off; false on failure.
  bool setLine(const SerialLine& line);

  void setTimeouts(const SerialTimeouts& timeouts) { timeouts_ = timeouts; }
  const SerialTimeouts& timeouts() const { return timeouts_; }

  // Reads what is waiting, waiting for the first byte as the read timeouts
  // say (interval 0xFFFFFFFF with both totals 0: no wait; interval and
  // multiplier 0xFFFFFFFF: the constant). Answers the count, 0 when nothing
  // came, -1 when closed or when the port failed (a receiver unplugged).
  int read(void* bytes, uint32_t length);
  // Reads what is waiting without waiting, whatever the timeouts say: the
  // count, 0 when nothing is waiting, -1 when closed or when the port failed.
  int readNow(void* bytes, uint32_t length);
  // Writes within the write deadline (constant + multiplier per byte);
  // answers the count written, -1 when closed or failing at once.
  int write(const void* bytes, uint32_t length);

 private:
  int fd_ = -1;
  SerialTimeouts timeouts_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_SERIAL_PORT_H_
