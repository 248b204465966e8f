// The identity of a directed road edge as the map data knows it.
#ifndef AMBREL_ROUTING_CORE_MAPEDGEKEY_H_
#define AMBREL_ROUTING_CORE_MAPEDGEKEY_H_

#include <cstdint>
#include <tuple>

struct MapEdgeKey {
  uint16_t mapId = 0;   // the data-set id of the map
  uint16_t parcel = 0;  // the parcel of the map's routing table
  uint16_t edge = 0;    // the edge's index inside the parcel
  uint8_t direction = 0;  // 0 as stored, 1 against it
  bool operator==(const MapEdgeKey&) const = default;
};

// Same map, parcel and edge (the direction not compared).
inline bool sameEdge(const MapEdgeKey& a, const MapEdgeKey& b) {
  return a.mapId == b.mapId && a.parcel == b.parcel && a.edge == b.edge;
}

// Orders keys by map id, parcel, edge and direction.
struct MapEdgeKeyLess {
  bool operator()(const MapEdgeKey& a, const MapEdgeKey& b) const {
    return std::tie(a.mapId, a.parcel, a.edge, a.direction) < std::tie(b.mapId, b.parcel, b.edge, b.direction);
  }
};

#endif  // AMBREL_ROUTING_CORE_MAPEDGEKEY_H_
