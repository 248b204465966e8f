// A relation file and its string index on a column: every row, and the index asked for each row's text.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"r.ttr", "r_k.thf"});
  fuzzfiles::expectCleanRead([] { filecheck::checkRelation(fuzzfiles::pathOf("r.ttr")); });
  return 0;
}
