// A codebook and a coded stream decoded with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "verify/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  fuzzfiles::writeParts(parts, {"c.tcb"});
  std::string stream = parts.size() > 1 ? parts[1] : std::string();
  fuzzfiles::expectCleanRead([&] { filecheck::checkCodebook(fuzzfiles::pathOf("c.tcb"), stream); });
  return 0;
}
