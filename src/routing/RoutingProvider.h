// The routing provider: owns the page pool of the graph files, the basic and
// the transit graph over all maps of the atlas, the key conversion and the
// basic-to-transit tables; computes routes with the two-level search and
// answers the per-edge questions (see routing_core/ARouting.h).
//
// There is one current provider in the program, made by
// createRoutingProvider. Expected order: setCallback, open, loadSettings;
// then setRouteType (and setProhibited) before each computeRoute.
#ifndef AMBREL_ROUTING_ROUTINGPROVIDER_H_
#define AMBREL_ROUTING_ROUTINGPROVIDER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "routing_core/ARouting.h"

class MemPool2;
class MultiBasicToTransit;
class MultiGraphData;
class MultiRtgConvertor;

namespace routing {

class RoutingProvider : public ARouting {
 public:
  // At most this many maps are registered: a graph node keeps the map index
  // in 7 bits.
  static constexpr size_t kMaxMaps = 128;

  // The page pool takes 4 chunks of 1 MiB, falling back to 2, 1 and finally
  // one chunk of 16 KiB with a warning line for each failure; a failure of
  // the last attempt lets the pool's exception through.
  RoutingProvider();
  RoutingProvider(const RoutingProvider&) = delete;
  RoutingProvider& operator=(const RoutingProvider&) = delete;

  bool open(const AtlasComposer& atlas) override;
  void loadSettings(const beacon::Doc* unused, const beacon::Doc& settings) override;
  void setRouteType(int32_t routeType, int32_t vehicle) override;
  void setProhibited(const uint32_t* mask) override;
  ~RoutingProvider() override;
  std::unique_ptr<std::vector<RouteItem>> computeRoute(const MapEdgeKey& from, double fromFraction,
                                                       bool bothDirections, const MapEdgeKey& to,
                                                       double toFraction) override;
  void setCallback(ProgressCallback function, void* context) override;
  void blockEdge(const MapEdgeKey& key) override;
  void unblockEdge(const MapEdgeKey& key) override;
  uint32_t edgeLength(const MapEdgeKey& key) override;
  uint32_t edgeTime(int32_t vehicle, const MapEdgeKey& key) override;
  std::vector<MapEdgeKey> successors(const MapEdgeKey& key) override;
  bool turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) override;
  // A closed edge's word (kUnreadableWord) when the edge's graph file shows
  // damage.
  uint32_t edgeAttributes(const MapEdgeKey& key) override;
  static constexpr uint32_t kUnreadableWord = 0x30000;
  // Closes the graphs whose files have shown damage (named in a warning
  // when it met them), in both graph sets: their maps are not routed again.
  // For a handler of GraphDamage.
  void dropDamagedGraphs();
  // How many graphs dropDamagedGraphs has closed so far: a reader whose
  // damage a lower call answered (edgeAttributes) sees it grow.
  uint32_t droppedGraphs() const { return droppedGraphs_; }
  int32_t memoryUsage() override;
  void releaseCache() override;

  int32_t routeType() const { return routeType_; }
  int32_t vehicle() const { return vehicle_; }
  uint32_t prohibited() const { return prohibited_; }
  double limitMetres() const { return limitMetres_; }
  double limitSpeed() const { return limitSpeed_; }
  uint32_t expansionLimit() const { return expansionLimit_; }
  // Null until opened.
  MultiGraphData* basicGraph() { return basic_.get(); }
  MultiGraphData* transitGraph() { return transit_.get(); }
  MultiBasicToTransit* basicToTransit() { return tables_.get(); }
  const MultiRtgConvertor* convertor() const { return convertor_.get(); }

 private:
  // The graph node of the key with direction 0; -1 when it has none or the
  // provider is not open.
  int32_t edgeNode(const MapEdgeKey& key) const;
  int32_t directedNode(const MapEdgeKey& key) const;
  // Whether a path on one edge is that edge alone: the vehicle may drive
  // `node`'s direction and the destination lies ahead of the start (or on
  // it: nothing to drive).
  bool drivesOnTo(int32_t vehicle, uint32_t node, double fromFraction, double toFraction);

  uint32_t lengthOfNode(uint32_t node);
  uint32_t timeOfNode(int32_t vehicle, uint32_t node);
  void closeEdge(const MapEdgeKey& key);
  void reopenEdge(const MapEdgeKey& key);

  std::unique_ptr<MultiRtgConvertor> convertor_;
  std::unique_ptr<MultiGraphData> basic_;
  std::unique_ptr<MultiGraphData> transit_;
  std::unique_ptr<MultiBasicToTransit> tables_;
  ProgressCallback progress_ = nullptr;
  void* progressContext_ = nullptr;
  int32_t routeType_ = 0;
  int32_t vehicle_ = 0;
  uint32_t prohibited_ = 0;
  std::unique_ptr<MemPool2> pool_;
  double limitMetres_ = 50000.0;
  double limitSpeed_ = 60.0;
  uint32_t expansionLimit_ = 10000;
  uint32_t droppedGraphs_ = 0;
  // Keys with direction 0; entries stay when their count falls to 0.
  std::map<MapEdgeKey, int32_t, MapEdgeKeyLess> blocked_;
};

// Deletes the current provider, if any, then makes a new one current.
RoutingProvider* createRoutingProvider();
// Deletes the current provider; the program then has none.
void destroyRoutingProvider();
// The current provider, or null.
RoutingProvider* currentRoutingProvider();

}  // namespace routing

#endif  // AMBREL_ROUTING_ROUTINGPROVIDER_H_
