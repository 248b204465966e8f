// A TTH table: the value and the chain of every index.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"t.tth"});
  fuzzfiles::expectCleanRead([] { filecheck::checkTthTable(fuzzfiles::pathOf("t.tth")); });
  return 0;
}
