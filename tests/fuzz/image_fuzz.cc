// An image file (PNG or icon) loaded as the renderer loads it: one pixmap and
// an image list.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"i.img"});
  fuzzfiles::expectCleanRead([] { filecheck::checkImage(fuzzfiles::pathOf("i.img")); });
  return 0;
}
