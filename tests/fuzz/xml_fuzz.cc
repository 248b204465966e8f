// An XML settings document: the whole tree.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"d.xml"});
  fuzzfiles::expectCleanRead([] { filecheck::checkXml(fuzzfiles::pathOf("d.xml")); });
  return 0;
}
