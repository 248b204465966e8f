/*
 * Turns Win32-style line settings and timeouts into termios flags and poll waits on one
 * descriptor. `open` fills `fd_` only once the line is locked and raw, and the other methods take
 * a negative `fd_` as closed. The descriptor is non-blocking, so waiting for the line happens in
 * poll: `read` works out one wait and then hands over to `readNow`, while `write` alternates
 * between writing and waiting. A successful `open` resets the timeouts, so `setTimeouts` belongs
 * after it; the line settings live in the terminal and are read back from there.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

namespace platform {
namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFF;

struct BaudEntry {
  uint32_t rate;
  speed_t code;
};

constexpr BaudEntry kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Indexed by byte size minus 5, in both directions of the conversion.
constexpr tcflag_t kSizeFlags[] = {CS5, CS6, CS7, CS8};

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Rounded down, so less than a millisecond left counts as none; the cap keeps the value within
  // the int that poll takes.
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits up to `milliseconds` for `events` on `fd`; true when they came.
bool waitFor(int fd, short events, int milliseconds) {
  pollfd entry{fd, events, 0};
  for (;;) {
    int result = ::poll(&entry, 1, milliseconds);
    // A line that failed or hung up is ready too: the read or write then
    // tells the failure.
    if (result >= 0) return result > 0 && (entry.revents & (events | POLLERR | POLLHUP | POLLNVAL)) != 0;
    if (errno != EINTR) return false;
  }
}

// True when the line has hung up or failed.
bool hungUp(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // Poll reports these three conditions whether asked for or not, and the timeout of 0 makes this
  // a mere look.
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace

bool termiosFromSerialLine(const SerialLine& line, termios& flags) {
  const BaudEntry* baud = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                       [&](const BaudEntry& e) { return e.rate == line.baudRate; });
  if (baud == std::end(kBaudRates)) return false;
  if (line.byteSize < 5 || line.byteSize > 8) return false;
  // Indexed by the parity number. CMSPAR makes the parity bit constant, and PARODD then selects
  // mark (3) rather than space (4).
  static constexpr tcflag_t kParityFlags[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR,
                                              PARENB | CMSPAR};
  if (line.parity < 0 || line.parity > 4) return false;
  if (line.stopBits != 0 && line.stopBits != 2) return false;

  // Changes go to a copy, so a failing speed call leaves the caller's flags as they were.
  termios result = flags;
  if (cfsetispeed(&result, baud->code) != 0 || cfsetospeed(&result, baud->code) != 0) return false;
  // The old bits must go first, because the new ones are OR-ed in: CS7 over a leftover CS8 would
  // still read as CS8.
  result.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  result.c_cflag |= kSizeFlags[line.byteSize - 5] | kParityFlags[line.parity];
  if (line.stopBits == 2) result.c_cflag |= CSTOPB;
  flags = result;
  return true;
}

bool serialLineFromTermios(const termios& flags, SerialLine& line) {
  // The output speed alone stands for the line; `termiosFromSerialLine` sets both directions
  // alike.
  speed_t code = cfgetospeed(&flags);
  const BaudEntry* baud = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                       [&](const BaudEntry& e) { return e.code == code; });
  if (baud == std::end(kBaudRates)) return false;
  SerialLine result;
  result.baudRate = baud->rate;
  auto size = std::find(std::begin(kSizeFlags), std::end(kSizeFlags), flags.c_cflag & CSIZE);
  result.byteSize = static_cast<int>(size - std::begin(kSizeFlags)) + 5;
  tcflag_t parity = flags.c_cflag & (PARENB | PARODD | CMSPAR);
  if (!(parity & PARENB)) {
    result.parity = 0;
  } else if (parity & CMSPAR) {
    result.parity = (parity & PARODD) ? 3 : 4;
  } else {
    result.parity = (parity & PARODD) ? 1 : 2;
  }
  result.stopBits = (flags.c_cflag & CSTOPB) ? 2 : 0;
  line = result;
  return true;
}

SerialPort::~SerialPort() { close(); }

bool SerialPort::open(const std::string& path) {
  // Whatever port was open is given up first, even if opening the new one then fails.
  close();
  // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK keeps
  // the opening from waiting for a carrier.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios flags{};
  // TIOCEXCL keeps other openers out, except root, whom the lock stops.
  if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::tcgetattr(fd, &flags) != 0) {
    ::close(fd);
    return false;
  }
  cfmakeraw(&flags);
  flags.c_cflag |= CLOCAL | CREAD;
  // With both at 0 a read returns at once with what is there, possibly nothing; `readNow` treats a
  // count of 0 and EAGAIN alike.
  flags.c_cc[VMIN] = 0;
  flags.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &flags) != 0) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  timeouts_ = SerialTimeouts{};
  return true;
}

void SerialPort::close() {
  if (fd_ < 0) return;
  // The exclusive flag outlives this descriptor while others hold the line.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

bool SerialPort::line(SerialLine& line) const {
  termios flags{};
  if (fd_ < 0 || ::tcgetattr(fd_, &flags) != 0) return false;
  return serialLineFromTermios(flags, line);
}

bool SerialPort::setLine(const SerialLine& line) {
  // Starting from the current flags keeps the raw mode, CLOCAL and CREAD that `open` set.
  termios flags{};
  if (fd_ < 0 || ::tcgetattr(fd_, &flags) != 0) return false;
  if (!termiosFromSerialLine(line, flags)) return false;
  flags.c_cflag &= ~CRTSCTS;
  if (::tcsetattr(fd_, TCSANOW, &flags) != 0) return false;
  // A port without modem lines (a pseudo-terminal) refuses this; no matter.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);
  return true;
}

int SerialPort::read(void* bytes, uint32_t length) {
  if (fd_ < 0) return -1;
  if (length == 0) return 0;
  const SerialTimeouts& t = timeouts_;
  int wait;
  if (t.readInterval == kNoLimit && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
    wait = 0;
  } else if (t.readInterval == kNoLimit && t.readTotalMultiplier == kNoLimit) {
    wait = t.readTotalConstant == kNoLimit ? -1 : static_cast<int>(std::min<uint32_t>(t.readTotalConstant, 1u << 30));
  } else {
    // Summed in 64 bits, since the product can exceed 32. A multiplier of 2, a length of 100 and a
    // constant of 50 wait up to 250 ms for the first byte.
    uint64_t total = uint64_t{t.readTotalMultiplier} * length + t.readTotalConstant;
    wait = static_cast<int>(std::min<uint64_t>(total, 1u << 30));
  }
  // A line that hung up also ends the wait, and `readNow` then answers -1 instead of 0.
  if (wait != 0 && !waitFor(fd_, POLLIN, wait)) return 0;
  return readNow(bytes, length);
}

int SerialPort::readNow(void* bytes, uint32_t length) {
  if (fd_ < 0) return -1;
  for (;;) {
    ssize_t count = ::read(fd_, bytes, length);
    if (count > 0) return static_cast<int>(count);
    // Nothing read: a line that hung up (its far end gone) reads nothing
    // for ever, and only poll tells it from a quiet one.
    if (count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return hungUp(fd_) ? -1 : 0;
    if (errno != EINTR) return -1;
  }
}

int SerialPort::write(const void* bytes, uint32_t length) {
  if (fd_ < 0) return -1;
  uint64_t budget = uint64_t{timeouts_.writeTotalMultiplier} * length + timeouts_.writeTotalConstant;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::min<uint64_t>(budget, 1u << 30));
  const char* data = static_cast<const char*>(bytes);
  uint32_t written = 0;
  while (written < length) {
    // Written before the deadline is looked at, so a budget of 0 still sends what the line takes
    // at once.
    ssize_t count = ::write(fd_, data + written, length - written);
    if (count > 0) {
      written += static_cast<uint32_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // Bytes already sent are reported rather than the failure; if it lasts, the next call meets it
    // with nothing written and answers -1.
    if (count < 0 && errno != EAGAIN) return written > 0 ? static_cast<int>(written) : -1;
    int left = millisecondsLeft(deadline);
    // Running out of time is no error: the count so far is returned, which may be 0.
    if (left == 0 || !waitFor(fd_, POLLOUT, left)) break;
  }
  return static_cast<int>(written);
}

}  // namespace platform
