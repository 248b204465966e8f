// Helpers of the file driver tests: paths for the drivers, recognisable
// bytes, and a read at a position.
#ifndef AMBREL_TESTS_FOUNDATION_FILE_BYTES_H_
#define AMBREL_TESTS_FOUNDATION_FILE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/filedriver/file_driver.h"
#include "support/test_support.h"

namespace filetest {

using testsupport::wide;

// `count` bytes that differ from their neighbours and, by `seed`, from other
// runs of bytes.
inline std::string bytesOf(size_t count, unsigned seed = 7) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

// Reads `count` bytes at `at`; the bytes moved.
inline std::string readAt(filedriver::FileDriver& driver, uint32_t at, uint32_t count) {
  std::string out(count, '\0');
  driver.seek(static_cast<int32_t>(at), filedriver::kFromBeginning);
  out.resize(driver.read(out.data(), count));
  return out;
}

}  // namespace filetest

#endif  // AMBREL_TESTS_FOUNDATION_FILE_BYTES_H_
