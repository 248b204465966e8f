// Atlases with routing files for the routing provider's tests: written by
// tools/fixtures/mkgraph.py --atlas (with an atlas document) and loaded as
// the program starts them, every sheet active.
#ifndef AMBREL_TESTS_ROUTING_PROVIDER_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_PROVIDER_FIXTURE_H_

#include <memory>
#include <string>

#include "mapdata/AtlasTree.h"
#include "routing_core/MapEdgeKey.h"

namespace provider_fixture {

// Loads <folder>/atlas.xml and runs the start-up selection.
std::unique_ptr<AtlasTree> loadAtlas(const std::string& folder);

// Writes the description (mkgraph.py --atlas, which needs a "document"
// member for the atlas document) into `folder` and loads it.
std::unique_ptr<AtlasTree> makeAtlas(const std::string& folder, const std::string& description);

// "MAP:PARCEL:EDGE:DIRECTION".
MapEdgeKey parseKey(const std::string& text);
std::string keyText(const MapEdgeKey& key);

}  // namespace provider_fixture

#endif  // AMBREL_TESTS_ROUTING_PROVIDER_FIXTURE_H_
