// A navigation data file ("nav.bin") of the map "germany_ta" (id 20), found
// through an atlas whose one map sheet is the fuzz folder: the value, flag
// and class of the first edges of the first parcels, both directions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_files.h"
#include "mapdata/AtlasTree.h"
#include "routing/NavigationData.h"
#include "routing_core/MapEdgeKey.h"

namespace {

constexpr std::uint16_t kMapId = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = fuzzfiles::writeParts(fuzzfiles::split(data, size), {"nav.bin"});
  const std::string atlasXml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><map><atlas><sheet><id>europe_ta</id><level>1</level><sheet>"
      "<id>germany_ta</id><level>2</level><data_path>" + folder + "</data_path></sheet></sheet></atlas><app></app></map>";
  fuzzfiles::writeParts({atlasXml}, {"atlas.xml"});
  fuzzfiles::expectCleanRead([] {
    AtlasTree atlas(fuzzfiles::pathOf("atlas.xml"));
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    NavigationData nav(atlas, nullptr);
    for (std::uint16_t parcel = 0; parcel < 16; ++parcel) {
      for (std::uint16_t edge = 0; edge < 64; ++edge) {
        for (std::uint8_t direction = 0; direction < 2; ++direction) {
          const MapEdgeKey key{kMapId, parcel, edge, direction};
          nav.edgeValue(key);
          nav.edgeFlag(key);
          nav.edgeClass(key, 3 << 11);
        }
      }
    }
  });
  return 0;
}
