// A vehicle history file of one day: opened without and with its records
// cached, every record read, the last one found with and without a state,
// and the records rewritten in order with one point appended.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "tracking_core/VhlFile.h"

namespace {

constexpr std::uint32_t kDay = 2024u << 16 | 5u << 8 | 17u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"v20240517.vhl"});
  fuzzfiles::expectCleanRead([] {
    for (bool load : {false, true}) {
      vhl::VhlFile file;
      if (!file.open(fuzzfiles::pathOf("v"), kDay, load, load)) return;
      GpsTrackPoint point;
      const std::uint32_t count = file.recordCount();
      for (std::uint32_t i = 0; i < count && i < 4096; ++i) file.recordAt(i, point);
      file.findLast(point, true);
      file.findLast(point, false);
      if (load) file.appendRecords(&point, 1);
    }
  });
  return 0;
}
