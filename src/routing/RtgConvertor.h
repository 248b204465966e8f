// The conversion between map edge keys and graph nodes.
#ifndef AMBREL_ROUTING_RTGCONVERTOR_H_
#define AMBREL_ROUTING_RTGCONVERTOR_H_

#include <cstdint>

#include "routing_core/MapEdgeKey.h"

// Conversion between map edge keys and graph nodes.
class AbstractRtgConvertor {
 public:
  virtual ~AbstractRtgConvertor() = default;
  // The graph node, or -1.
  virtual int32_t mapToGraph(const MapEdgeKey& key) const = 0;
  virtual MapEdgeKey graphToMap(uint32_t node) const = 0;
  virtual int32_t memoryUsage() const = 0;
};

#endif  // AMBREL_ROUTING_RTGCONVERTOR_H_
