/*
 * Drives a serial port found through the registry and reports its line settings. open looks up the
 * path, adjusts the line and sets the timeouts that govern later reads and writes, so the timeout
 * arguments of read and write go unused. The state lock covers each use of the port handle; it is
 * recursive, which lets open call close while holding it. A read that fails closes the port, and
 * later isOpen calls show that.
 */
#include "gps/linux_win32/COMDevice.h"

#include "platform/registry.h"
#include "platform/text_codec.h"

namespace device {
namespace {

constexpr char kPortMapKey[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr int kKeep = 255;
constexpr uint32_t kMaxWait = 0xFFFFFFFF;

}  // namespace

using synchronization::MutexHold;

std::string serialDevicePath(const std::u16string& portName) {
  if (portName.empty()) return {};
  return platform::readRegistryValue(kPortMapKey, platform::utf16ToUtf8(portName)).value_or("");
}

// The base destructor does not close, so the device does it while its own members still exist.
COMDevice::~COMDevice() { close(); }

bool COMDevice::open(const SerialSettings& settings) {
  MutexHold hold(stateLock_);
  if (port_.isOpen()) close();
  std::string path = serialDevicePath(settings.portName);
  if (path.empty() || !port_.open(path)) return false;
  portName_ = settings.portName;

  // With nothing to change, the line settings are neither read nor written back.
  bool keepAll = settings.baudRate == 0 && settings.byteSize == 0 && settings.parity == kKeep &&
                 settings.stopBits == kKeep;
  if (!keepAll) {
    platform::SerialLine line;
    // The current settings are read first so that fields marked "keep" go back unchanged.
    if (!port_.line(line)) {
      close();
      return false;
    }
    if (settings.baudRate != 0) line.baudRate = static_cast<uint32_t>(settings.baudRate);
    if (settings.byteSize != 0) line.byteSize = settings.byteSize;
    if (settings.parity != kKeep) line.parity = settings.parity;
    if (settings.stopBits != kKeep) line.stopBits = settings.stopBits;
    if (!port_.setLine(line)) {
      close();
      return false;
    }
  }

  platform::SerialTimeouts timeouts;
  // By the Win32 rules, this interval with both totals 0 returns at once with what has arrived.
  // With the multiplier also at its maximum, a read returns waiting bytes at once or waits up to
  // the constant for the first: 200 means at most 200 ms.
  timeouts.readInterval = kMaxWait;
  timeouts.readTotalMultiplier = settings.readTimeout != 0 ? kMaxWait : 0;
  timeouts.readTotalConstant = static_cast<uint32_t>(settings.readTimeout);
  timeouts.writeTotalMultiplier = 100;
  timeouts.writeTotalConstant = 500;
  port_.setTimeouts(timeouts);
  return true;
}

bool COMDevice::isOpen() {
  MutexHold hold(stateLock_);
  return port_.isOpen();
}

void COMDevice::close() {
  MutexHold hold(stateLock_);
  port_.close();
  portName_.clear();
}

// A failure and a quiet line both answer 0; only isOpen tells them apart afterwards.
uint32_t COMDevice::read(void* bytes, uint32_t length, uint32_t) {
  MutexHold hold(stateLock_);
  int count = port_.read(bytes, length);
  if (count < 0) port_.close();
  return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// Unlike read, this passes the negative count on, so fillBufferNow can report a lost port.
long COMDevice::readNow(void* bytes, uint32_t length) {
  MutexHold hold(stateLock_);
  const int count = port_.readNow(bytes, length);
  if (count < 0) port_.close();
  return count;
}

uint32_t COMDevice::write(const void* bytes, uint32_t length, uint32_t) {
  MutexHold hold(stateLock_);
  int count = port_.write(bytes, length);
  return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// Only a successful open lists a name, so a mapped port that cannot be opened now is left out. No
// member is touched, hence no lock.
std::vector<std::u16string> COMDevice::listPorts() {
  std::vector<std::u16string> ports;
  for (int n = 1; n <= 254; ++n) {
    std::u16string name = u"COM" + platform::utf8ToUtf16(std::to_string(n));
    std::string path = serialDevicePath(name);
    platform::SerialPort probe;
    if (!path.empty() && probe.open(path)) ports.push_back(name);
  }
  return ports;
}

std::u16string COMDevice::portName() {
  MutexHold hold(stateLock_);
  return portName_;
}

// Each getter asks the port anew through here. Their fallbacks, 0 and 255, equal the "keep" values
// of SerialSettings.
bool COMDevice::currentLine(platform::SerialLine& line) {
  MutexHold hold(stateLock_);
  return port_.line(line);
}

int COMDevice::baudRate() {
  platform::SerialLine line;
  return currentLine(line) ? static_cast<int>(line.baudRate) : 0;
}

int COMDevice::byteSize() {
  platform::SerialLine line;
  return currentLine(line) ? line.byteSize : 0;
}

int COMDevice::parity() {
  platform::SerialLine line;
  return currentLine(line) ? line.parity : kKeep;
}

int COMDevice::stopBits() {
  platform::SerialLine line;
  return currentLine(line) ? line.stopBits : kKeep;
}

platform::SerialTimeouts COMDevice::timeouts() {
  MutexHold hold(stateLock_);
  return port_.timeouts();
}

}  // namespace device
