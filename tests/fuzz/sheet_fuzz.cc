// A sheet block file: every plot at every level, every entity by address, the entity counts.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"s.mef"});
  fuzzfiles::expectCleanRead([] { filecheck::checkSheet(fuzzfiles::pathOf("s.mef")); });
  return 0;
}
