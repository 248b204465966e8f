// The identity of a directed road edge as the map data knows it.
#ifndef AMBREL_ROUTING_MAPEDGEKEY_H_
#define AMBREL_ROUTING_MAPEDGEKEY_H_

#include <cstdint>

struct MapEdgeKey {
  uint16_t mapId = 0;   // the data-set id of the map
  uint16_t parcel = 0;  // the parcel of the map's routing table
  uint16_t edge = 0;    // the edge's index inside the parcel
  uint8_t direction = 0;  // 0 as stored, 1 against it
  bool operator==(const MapEdgeKey&) const = default;
};

// Conversion between map edge keys and graph nodes.
class AbstractRtgConvertor {
 public:
  virtual ~AbstractRtgConvertor() = default;
  // The graph node, or -1.
  virtual int32_t mapToGraph(const MapEdgeKey& key) const = 0;
  virtual MapEdgeKey graphToMap(uint32_t node) const = 0;
  virtual int32_t memoryUsage() const = 0;
};

#endif  // AMBREL_ROUTING_MAPEDGEKEY_H_
