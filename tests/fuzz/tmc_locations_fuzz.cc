// The four files of the TMC location table "D01": every lookup of the codes
// below 512 and the reserved ones, both directions, extents 0 to 3.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "gps/TmcLocationDb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"tmcD01p1.tth", "tmcD01p2.ttr", "tmcD01m1.tth", "tmcD01m2.ttr"});
  fuzzfiles::expectCleanRead([] {
    rdstmc::TmcLocationDb db(fuzzfiles::pathOf("atlas.xml"));
    if (!db.selectTable("D01")) return;
    for (std::uint32_t code = 0; code < 0x10000; code = code < 512 ? code + 1 : code + 0x1000 - 1) {
      for (int direction = 0; direction < 2; ++direction) {
        for (std::uint16_t extent = 0; extent < 4; ++extent) db.lookup(static_cast<std::uint16_t>(code), direction, extent);
      }
    }
  });
  return 0;
}
