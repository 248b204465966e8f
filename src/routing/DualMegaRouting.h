// The search run for every route computation. Plain route types (0-2) and
// pedestrians: one bidirectional search on the basic graph. Transit types
// (3-5): a local search within a radius of both ends; when it finds nothing,
// both sides grow with a doubling radius until their frontiers touch the
// transit network, the transit graph is searched between the contact points
// and the transit path is expanded back to basic nodes. Every path found is
// then cleaned by the short-cut pass and the filter pass.
#ifndef AMBREL_ROUTING_DUALMEGAROUTING_H_
#define AMBREL_ROUTING_DUALMEGAROUTING_H_

#include <cstdint>
#include <vector>

#include "routing/DualRouting.h"

class ABasicToTransit;
class MultiGraphData;
class VehicleAdjacency;
struct DualSearchStores;

// The search radius in cost units: decimetres for types 0, 2, 3 and 5,
// (16384 / speed) x decimetres >> 8 for types 1 and 4, 0 otherwise.
int32_t routingSearchRadius(int32_t routeType, double metres, double speed);

class DualMegaRouting : public AbstractRoutingLocal {
 public:
  // None of the graphs and tables is owned; the transit graph and tables may
  // be null. A forced radius of 0 or more replaces the computed one.
  DualMegaRouting(MultiGraphData* basic, int32_t vehicle, int32_t routeType, MultiGraphData* transit,
                  ABasicToTransit* tables, int32_t forcedRadius);

  void setCallback(ProgressFunction function, void* context) override;
  void setProhibitedMask(uint32_t mask) { prohibited_ = mask; }
  // Handed to the basic searches (DualRouting::setSeedMeetings).
  void setSeedMeetings(bool allowed) { seedMeetings_ = allowed; }
  // Replaces all three only when metres > 0, speed > 0 and expansion != 0.
  void setSearchLimits(double metres, double speed, uint32_t expansion);
  bool run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
           std::vector<uint32_t>& result) override;

  int32_t basicRouteType() const;

 private:
  bool search(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
              std::vector<uint32_t>& result);
  bool transitApproach(DualRouting& local, VehicleAdjacency& forward, VehicleAdjacency& backward,
                       DualSearchStores& stores, int64_t radius, std::vector<uint32_t>& result);
  // Replaces two nodes by one that joins the same neighbours and is shorter
  // (and, but for the shortest route, no dearer).
  void shortCutPass(std::vector<uint32_t>& route);
  void filterPass(std::vector<uint32_t>& route);
  // The basic cost of the chain nodes after `node` in the chain of `transit`.
  int64_t chainCostAfter(uint32_t transit, uint32_t node);

  MultiGraphData* basic_;
  int32_t vehicle_;
  int32_t routeType_;
  MultiGraphData* transit_;
  ABasicToTransit* tables_;
  ProgressFunction progress_ = nullptr;
  void* context_ = nullptr;
  int32_t forcedRadius_;
  uint32_t prohibited_ = 0;
  bool seedMeetings_ = true;
  bool shortCut_ = true;
  bool filter_ = true;
  double limitMetres_ = 50000.0;
  double limitSpeed_ = 60.0;
  uint32_t expansionLimit_ = 10000;
};

#endif  // AMBREL_ROUTING_DUALMEGAROUTING_H_
