// Junction maps for the manoeuvre tests, written by
// tools/fixtures/mkjunction.py and loaded as the program starts an atlas.
#ifndef AMBREL_TESTS_ROUTING_JUNCTION_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_JUNCTION_FIXTURE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/AtlasTree.h"
#include "routing_core/MapEdgeKey.h"

namespace junction_fixture {

// One edge of the map as the writer lists it.
struct Edge {
  uint16_t parcel = 0;
  uint16_t edge = 0;
  uint32_t metres = 0;
  std::vector<TmPoint<int>> points;  // in the stored direction
};

struct JunctionMap {
  std::unique_ptr<AtlasTree> atlas;  // after the start-up selection
  uint16_t mapId = 0;
  std::map<std::string, Edge> edges;

  // The key of the named edge travelled in `direction`.
  MapEdgeKey key(const std::string& name, uint8_t direction = 0) const;
  // The polyline of an edge in the key's direction of travel; empty for an
  // edge the map does not have.
  std::vector<TmPoint<int>> polyline(const MapEdgeKey& key) const;
};

// Writes the description (see mkjunction.py) into `folder` and loads it.
JunctionMap makeJunctionMap(const std::string& folder, const std::string& description);

}  // namespace junction_fixture

#endif  // AMBREL_TESTS_ROUTING_JUNCTION_FIXTURE_H_
