// A hashed TTH file of integer entries: the lookups of small keys.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"h.tth"});
  fuzzfiles::expectCleanRead([] { filecheck::checkHashedFile(fuzzfiles::pathOf("h.tth")); });
  return 0;
}
