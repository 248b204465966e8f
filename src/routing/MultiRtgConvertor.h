// The key conversion over all maps of the routing: one parcel index per
// registered map, the map index in the top bits of the graph node.
#ifndef AMBREL_ROUTING_MULTIRTGCONVERTOR_H_
#define AMBREL_ROUTING_MULTIRTGCONVERTOR_H_

#include <memory>
#include <vector>

#include "routing/DynamicAtlasIDs.h"
#include "routing/RtgConvertor.h"

class MultiRtgConvertor : public AbstractRtgConvertor {
 public:
  // -1 for a map that is not registered or a key its map rejects.
  int32_t mapToGraph(const MapEdgeKey& key) const override;
  // The all-zero key for a node of an unregistered map.
  MapEdgeKey graphToMap(uint32_t node) const override;
  int32_t memoryUsage() const override;

  // Registers the map id and keeps its convertor at the map's index.
  void addMap(uint16_t mapId, std::unique_ptr<AbstractRtgConvertor> convertor);
  const DynamicAtlasIDs& maps() const { return maps_; }

 private:
  std::vector<std::unique_ptr<AbstractRtgConvertor>> convertors_;
  DynamicAtlasIDs maps_;
};

#endif  // AMBREL_ROUTING_MULTIRTGCONVERTOR_H_
