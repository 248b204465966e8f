// A relation file and the codebook "c" of its coded columns: every row and value.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"r.ttr", "c.tcb"});
  fuzzfiles::expectCleanRead([] { filecheck::checkRelation(fuzzfiles::pathOf("r.ttr")); });
  return 0;
}
