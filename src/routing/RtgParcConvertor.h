// The parcel index of one map ("hydra_tab.bin"): turns a map edge key into a
// local graph node and back. Edge index of (parcel p, edge e) = the edge
// counts of parcels 0 .. p-1 added up, plus e.
//
// Layout (little-endian): u32 magic 0xABCD0572, u32 version 2, u32 parcel
// count n, then n u16 edge counts in parcel order.
#ifndef AMBREL_ROUTING_RTGPARCCONVERTOR_H_
#define AMBREL_ROUTING_RTGPARCCONVERTOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "routing/RtgConvertor.h"

class RtgParcConvertor : public AbstractRtgConvertor {
 public:
  static constexpr uint32_t kMagic = 0xABCD0572;

  // False when the file is missing, not a parcel index or shorter than it
  // counts.
  bool load(uint16_t mapId, const std::u16string& path);
  // -1 for another map id, a parcel past the count or an edge past its
  // parcel's count.
  int32_t mapToGraph(const MapEdgeKey& key) const override;
  // The all-zero key past the last parcel.
  MapEdgeKey graphToMap(uint32_t node) const override;
  int32_t memoryUsage() const override;

 private:
  uint16_t mapId_ = 0;
  // The edge index of each parcel's first edge, then the edge count: a
  // route's every node is turned back into a key by a binary search here.
  std::vector<uint32_t> starts_;
};

#endif  // AMBREL_ROUTING_RTGPARCCONVERTOR_H_
