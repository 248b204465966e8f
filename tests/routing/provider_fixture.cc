/*
 * Prepares AtlasTree objects for the routing tests and turns edge keys into text and back.
 * makeAtlas writes the atlas files and then goes through loadAtlas, so written and existing
 * folders end with the same selection.
 */
#include "routing/provider_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text_codec.h"
#include "routing/atlas_fixture.h"

namespace provider_fixture {

std::unique_ptr<AtlasTree> loadAtlas(const std::string& folder) {
  auto atlas = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder + "/atlas.xml"));
  atlas->setSelectionById(u"allmaps", 1);
  atlas->selectAll(AtlasSheet::kOn);
  return atlas;
}

std::unique_ptr<AtlasTree> makeAtlas(const std::string& folder, const std::string& description) {
  atlas_fixture::writeAtlas(folder, description);
  return loadAtlas(folder);
}

MapEdgeKey parseKey(const std::string& text) {
  unsigned values[4] = {0, 0, 0, 0};
  const char* p = text.c_str();
  for (unsigned& value : values) {
    char* end = nullptr;
    value = static_cast<unsigned>(std::strtoul(p, &end, 10));
    // Steps over a colon but stays put at the end of the text, where strtoul converts nothing and
    // gives 0: "20:1" becomes 20:1:0:0.
    p = *end == ':' ? end + 1 : end;
  }
  return MapEdgeKey{static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]),
                    static_cast<uint16_t>(values[2]), static_cast<uint8_t>(values[3])};
}

std::string keyText(const MapEdgeKey& key) {
  return std::to_string(key.mapId) + ":" + std::to_string(key.parcel) + ":" + std::to_string(key.edge) + ":" +
         std::to_string(key.direction);
}

}  // namespace provider_fixture
