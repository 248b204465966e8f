// A random-access file: the unbuffered FileDriver (see file_driver.h for the
// contract) that remembers the mode it was opened with.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_RANDOM_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_RANDOM_H_

#include "foundation/filedriver/file_driver.h"

namespace filedriver {

class FileRandom : public FileDriver {
 public:
  FileRandom() = default;
  ~FileRandom() override;

  // Forgets the mode, then closes.
  bool close() override;
  // The mode of the current opening (7 for a temporary file), 0 when closed.
  uint32_t mode() const { return mode_; }

 protected:
  void onOpened(uint32_t mode) override;

 private:
  uint32_t mode_ = 0;
};

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_RANDOM_H_
