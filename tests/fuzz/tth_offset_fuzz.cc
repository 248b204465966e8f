// A TTH offset file: every compact position and its pair.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"o.ofs"});
  fuzzfiles::expectCleanRead([] { filecheck::checkTthOffset(fuzzfiles::pathOf("o.ofs")); });
  return 0;
}
