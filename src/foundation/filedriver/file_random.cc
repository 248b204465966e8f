/*
 * Holds the mode that onOpened reports until close resets it to 0.
 */
#include "foundation/filedriver/file_random.h"

namespace filedriver {

FileRandom::~FileRandom() { close(); }

bool FileRandom::close() {
  mode_ = 0;
  return FileDriver::close();
}

void FileRandom::onOpened(uint32_t mode) { mode_ = mode; }

}  // namespace filedriver
