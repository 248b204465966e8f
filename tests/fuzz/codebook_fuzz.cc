// A codebook and a coded stream decoded with it. The stream is cut at 512
// bytes: a one-bit code may stand for 255 characters, so a longer stream
// only spends the run on building long strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "verify/file_check.h"

namespace {

constexpr std::size_t kLongestStream = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  fuzzfiles::writeParts(parts, {"c.tcb"});
  std::string stream = parts.size() > 1 ? parts[1].substr(0, kLongestStream) : std::string();
  fuzzfiles::expectCleanRead([&] { filecheck::checkCodebook(fuzzfiles::pathOf("c.tcb"), stream); });
  return 0;
}
