// A file as a byte stream: the replay of a recorded NMEA file reads it.
#ifndef AMBREL_GPS_LINUX_WIN32_FILE_DEVICE_H_
#define AMBREL_GPS_LINUX_WIN32_FILE_DEVICE_H_

#include <string>

#include "foundation/filedriver/file_random.h"
#include "gps/linux_win32/Device.h"

namespace device {

struct FileSettings {
  std::u16string path;
};

class FileDevice : public ADevice {
 public:
  FileDevice() = default;
  ~FileDevice() override;

  int deviceType() override { return kTypeFile; }
  // Opens an existing file for reading and writing (file driver mode 3);
  // a failure is logged with its catch site and answers false.
  bool open(const FileSettings& settings);
  bool isOpen() override;
  // Closes the file; failures are logged, never thrown.
  void close() override;
  // One file transfer when the file was opened for reading (writing).
  uint32_t read(void* bytes, uint32_t length, uint32_t timeout) override;
  uint32_t write(const void* bytes, uint32_t length, uint32_t timeout) override;

 private:
  filedriver::FileRandom file_;
};

}  // namespace device

#endif  // AMBREL_GPS_LINUX_WIN32_FILE_DEVICE_H_
