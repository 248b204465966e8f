// The routing provider as the rest of the program sees it: the one object
// through which route computations and per-edge questions reach the road
// graph. Keys name road edges as the map data does; graph nodes never leave
// the provider.
#ifndef AMBREL_ROUTING_CORE_AROUTING_H_
#define AMBREL_ROUTING_CORE_AROUTING_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "routing_core/MapEdgeKey.h"

class AtlasComposer;
namespace beacon {
class Doc;
}

// One edge of a computed path: its key, the metres travelled on it and the
// milliseconds that takes. The first and the last item of a path cover only
// the travelled part of their edge.
struct RouteItem {
  uint16_t mapId = 0;
  uint16_t parcel = 0;
  uint16_t edge = 0;
  uint8_t direction = 0;
  uint32_t length = 0;  // metres
  uint32_t time = 0;    // milliseconds

  MapEdgeKey key() const { return MapEdgeKey{mapId, parcel, edge, direction}; }
  bool operator==(const RouteItem&) const = default;
};

namespace routing {

// Called from inside a running search; true stops the search phase.
using ProgressCallback = bool (*)(void* context);

// Per-edge questions use only a key's map id, parcel and edge (blocking,
// length, time, attributes); successors and turnAllowed take its direction
// too. Everything runs on the GUI thread.
class ARouting {
 public:
  // Builds the key conversion and the graphs from the atlas's routing files
  // (the atlas must also be an AtlasCategoriser); false when the atlas lists
  // none.
  virtual bool open(const AtlasComposer& atlas) = 0;
  // Reads "/RTG" and the "/ROUTING/func_class" elements of `settings`; the
  // first document is not used. A class without one of its values throws
  // nolt::exception "Can't read.".
  virtual void loadSettings(const beacon::Doc* unused, const beacon::Doc& settings) = 0;
  // Route type 0-5, vehicle 0 car, 1 truck, 2 pedestrian (who always routes
  // with type 0).
  virtual void setRouteType(int32_t routeType, int32_t vehicle) = 0;
  // Copies the set of attribute bits that routes must not use.
  virtual void setProhibited(const uint32_t* mask) = 0;
  virtual ~ARouting() = default;
  // The path from the point at `fromFraction` of `from` (0 at the edge's
  // first vertex, 1 at its last) to the point on `to`, leaving the start
  // edge in the key's direction or, with `bothDirections`, either way.
  // Null when not open or an end has no graph node; empty when there is no
  // path.
  virtual std::unique_ptr<std::vector<RouteItem>> computeRoute(const MapEdgeKey& from, double fromFraction,
                                                               bool bothDirections, const MapEdgeKey& to,
                                                               double toFraction) = 0;
  virtual void setCallback(ProgressCallback function, void* context) = 0;
  // Counted closing and reopening of an edge, both directions.
  virtual void blockEdge(const MapEdgeKey& key) = 0;
  virtual void unblockEdge(const MapEdgeKey& key) = 0;
  // Whole metres; 0 when not open.
  virtual uint32_t edgeLength(const MapEdgeKey& key) = 0;
  // Milliseconds for the vehicle; 0 when not open or the key has no node.
  virtual uint32_t edgeTime(int32_t vehicle, const MapEdgeKey& key) = 0;
  // The edges that may follow the directed edge, across map borders too.
  virtual std::vector<MapEdgeKey> successors(const MapEdgeKey& key) = 0;
  // Whether `to` may be entered from `from`; true when not open.
  virtual bool turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) = 0;
  // The road graph's attribute word, blocks applied; 0 when not open.
  virtual uint32_t edgeAttributes(const MapEdgeKey& key) = 0;
  // Bytes held by the provider and everything it owns.
  virtual int32_t memoryUsage() = 0;
  // Empties the graph files' page cache.
  virtual void releaseCache() = 0;
};

}  // namespace routing

#endif  // AMBREL_ROUTING_CORE_AROUTING_H_
