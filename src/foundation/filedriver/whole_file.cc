/*
 * Loads a file through one descriptor into a growing string, closing the descriptor on each way
 * out and turning a failure into a code in the result.
 */
#include "foundation/filedriver/whole_file.h"

#include <cstddef>
#include <cstdint>

#include "foundation/filedriver/file_driver.h"
#include "platform/file_io.h"
#include "platform/file_system.h"

namespace filedriver {

[[gnu::hot]] WholeFile readWholeFile(std::u16string_view path) {
  WholeFile file;
  const int descriptor =
      platform::openFile(platform::toSystemPath(path), {.read = true, .pattern = platform::AccessPattern::kSequential});
  if (descriptor < 0) {
    file.failure = WholeFileFailure::kCannotOpen;
    return file;
  }
  // Must come before the size query, so that the size counts the bytes written out here.
  if (!FileDriver::writeOutHolders(descriptor)) {
    platform::closeFile(descriptor);
    file.failure = WholeFileFailure::kCannotOpen;
    return file;
  }
  std::string& bytes = file.bytes;
  const int64_t size = platform::fileSize(descriptor);
  bytes.resize(size > 0 ? static_cast<size_t>(size) + 1 : 4096);
  size_t filled = 0;
  for (;;) {
    const int64_t read = platform::fileRead(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (read < 0) {
      platform::closeFile(descriptor);
      bytes.clear();
      file.failure = WholeFileFailure::kCannotRead;
      return file;
    }
    filled += static_cast<size_t>(read);
    // A read that leaves room is taken as the end: a 100-byte file gets 101 bytes of storage, and
    // 100 < 101 stops the loop.
    if (filled < bytes.size()) break;
    bytes.resize(2 * bytes.size());
  }
  platform::closeFile(descriptor);
  bytes.resize(filled);
  return file;
}

}  // namespace filedriver
