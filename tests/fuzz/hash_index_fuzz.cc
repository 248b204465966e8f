// A relation file and its hash index: every row, and the index asked for each row's key.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"r.ttr", "r_k.thn"});
  fuzzfiles::expectCleanRead([] { filecheck::checkRelation(fuzzfiles::pathOf("r.ttr")); });
  return 0;
}
