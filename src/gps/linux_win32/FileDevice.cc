/*
 * Presents a file as a device by passing reads and writes to the file driver under the state lock,
 * with the timeouts unused.
 */
#include "gps/linux_win32/FileDevice.h"

#include "foundation/exception.h"
#include "foundation/site_log.h"

namespace device {

using synchronization::MutexHold;

FileDevice::~FileDevice() { close(); }

// The driver reports a failed open by throwing; the exception stops here, so callers only need to
// test the result.
bool FileDevice::open(const FileSettings& settings) {
  MutexHold hold(stateLock_);
  try {
    file_.open(settings.path, filedriver::kModeRead | filedriver::kModeWrite);
    return true;
  } catch (const nolt::exception& exception) {
    NOLT_LOG_CAUGHT("nolt::exception& exception", exception.what());
  }
  return false;
}

bool FileDevice::isOpen() {
  MutexHold hold(stateLock_);
  return file_.isOpen();
}

void FileDevice::close() {
  MutexHold hold(stateLock_);
  file_.close();
}

uint32_t FileDevice::read(void* bytes, uint32_t length, uint32_t) {
  MutexHold hold(stateLock_);
  // The mode is checked first, so a file not opened for reading answers 0 without reaching the
  // driver.
  if ((file_.mode() & filedriver::kModeRead) == 0) return 0;
  return file_.read(bytes, length);
}

uint32_t FileDevice::write(const void* bytes, uint32_t length, uint32_t) {
  MutexHold hold(stateLock_);
  if ((file_.mode() & filedriver::kModeWrite) == 0) return 0;
  return file_.write(bytes, length);
}

}  // namespace device
