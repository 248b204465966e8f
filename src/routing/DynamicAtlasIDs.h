// The routing's own list of maps: map ids in the order they were
// registered. A map's position in it is the map index of its graph nodes.
#ifndef AMBREL_ROUTING_DYNAMICATLASIDS_H_
#define AMBREL_ROUTING_DYNAMICATLASIDS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "routing/AnAtlasIDs.h"

class DynamicAtlasIDs : public AnAtlasIDs {
 public:
  int32_t maxMapId() const override;
  const char* mapName(int32_t id) const override;
  int32_t mapId(const char* name) const override;
  int32_t mapIdAt(int32_t index) const override;
  int32_t indexOfMapId(int32_t id) const override;

  // Appends the id when absent; its index either way.
  int32_t add(int32_t id);
  size_t size() const { return ids_.size(); }
  int32_t memoryUsage() const;

 private:
  std::vector<int32_t> ids_;
};

#endif  // AMBREL_ROUTING_DYNAMICATLASIDS_H_
