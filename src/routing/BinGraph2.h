// The vehicle adjacency of the route searches: BinGraph2 for the forward
// search, BinGraph2Inverse for the backward one. Both apply turn lists,
// one-way and closed edges, truck restrictions, the prohibited road kinds,
// the access-only rule (mode 0) and, for the transit route types, the rule
// that a route on the transit network stays on it.
//
// A node that is not usable while its reverse is has no neighbours. A node
// whose edge is unusable both ways (a route that starts or ends on a closed
// road) may leave it (escape), but only onto edges the vehicle may use, as
// if it stood on an access-only road: no route continues over a closed
// edge, which is never entered otherwise. Survivors come out in reverse
// ring order.
#ifndef AMBREL_ROUTING_BINGRAPH2_H_
#define AMBREL_ROUTING_BINGRAPH2_H_

#include <cstdint>

#include "routing/AbstractGraph.h"
#include "routing/AbstractGraphQuery.h"
#include "routing/ExpansionMemo.h"

class MultiGraphData;

// The state and filters shared by both directions.
class VehicleAdjacency : public AbstractGraph {
 public:
  // mode 1 switches the access-only rule off (the transit graph's mode).
  VehicleAdjacency(AbstractGraphQuery* graph, int32_t routeType, int32_t vehicle, int32_t mode);

  // Attribute bits that make an edge unusable.
  void setProhibitedMask(uint32_t mask) {
    prohibited_ = mask;
    table_ = nullptr;
  }
  // Set: access-only edges are never entered and a node on one has no
  // neighbours.
  void setAccessFlag(bool on) {
    access_ = on;
    table_ = nullptr;
  }
  // Expansions are then kept in and taken from the memo, which must belong
  // to the graph (not owned; null: none).
  void setMemo(ExpansionMemo* memo) {
    memo_ = memo;
    table_ = nullptr;
  }
  void neighbours(uint32_t node, NodeList& out) override;
  // The junction list that expandInPlace reads, while expansions are not
  // taken from the memo.
  void prefetchExpansion(uint32_t node) override;
  void expand(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) override;

 protected:
  // Tests on the word of a node's edge (the same for both directions).
  static bool accessOnly(uint32_t word) { return edge_attr::functionClass(word) == edge_attr::kAccessOnlyClass; }
  static bool onTransit(uint32_t word) { return (word & edge_attr::kTransit) != 0; }
  bool prohibited(uint32_t word) const { return prohibited_ != 0 && (word & prohibited_) != 0; }
  bool usable(uint32_t node, uint32_t word) const {
    return !prohibited(word) && edge_attr::passable(static_cast<uint32_t>(vehicle_), node, word);
  }
  bool transitRouteType() const { return routeType_ >= 3 && routeType_ <= 5; }
  // False when the node may not be left at all (steps 1-2 of both
  // directions); sets startOnAccess.
  bool mayLeave(uint32_t word, bool& startOnAccess) const {
    startOnAccess = mode_ != 1 && accessOnly(word);
    return !(access_ && startOnAccess);
  }
  // Escape: 0 when the edge is usable this way, 1 when only the other way
  // (no neighbours), 2 when neither way (the usable candidates go out,
  // access-only ones included).
  int escapeOf(uint32_t node, uint32_t word) const {
    if (usable(node, word)) return 0;
    return usable(node ^ 1, word) ? 1 : 2;
  }
  // Whether an expansion refuses candidates on access-only edges: with the
  // access flag, or when it starts neither on one nor by escape (as
  // startOnAccess says), unless the mode switches the rule off.
  bool refusesAccessOnly(bool startOnAccess) const { return (access_ || !startOnAccess) && mode_ != 1; }
  // The last filters on one candidate: prohibited, access-only (as
  // refusesAccessOnly answered), passable. Inline, as the tests above:
  // every expansion applies them to each candidate.
  bool admits(uint32_t candidate, uint32_t word, bool refuseAccessOnly) const {
    if (prohibited(word)) return false;
    if (refuseAccessOnly && accessOnly(word)) return false;
    return edge_attr::passable(static_cast<uint32_t>(vehicle_), candidate, word);
  }
  // The neighbours, their step costs and the expanded node's places
  // (AbstractGraph::expand), computed from the graph's ring.
  virtual void expandRing(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) = 0;
  // What expandRing gives, read in place where expandInPlace can.
  void expandNode(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) {
    if (!expandInPlace(node, inverse(), out, costs, places)) expandRing(node, out, costs, places);
  }
  // The expanded node's place for the ring's entry i (from 0), given the
  // ring's junctionNodes while its entries stand as the graph gave them
  // (0: they no longer do).
  static uint8_t placeFor(uint32_t i, uint32_t junctionNodes) {
    const uint32_t place = junctionNodes - (i + 1);
    return i + 1 < junctionNodes && place <= 255 ? static_cast<uint8_t>(place) : 0;
  }
  virtual bool inverse() const = 0;
  // The common node's expansion, read straight from its map's junction list
  // in place, with the values and in the order expandRing gives: a node of
  // the graph over several maps whose map's file is read in place
  // (GraphData2::junctionInPlace), its edge neither turn listed, nor bound
  // at a map border, nor kept on the transit network. False, nothing
  // written, for any other node; expandRing then reads the ring. Backward:
  // the predecessors, as BinGraph2Inverse.
  bool expandInPlace(uint32_t node, bool backward, NodeList& out, int32_t* costs, uint8_t* places);

  AbstractGraphQuery* graph_;
  MultiGraphData* multi_;  // graph_ when it is the graph over several maps, else null
  int32_t routeType_;
  int32_t vehicle_;
  int32_t mode_;
  bool access_ = false;
  uint32_t prohibited_ = 0;
  SuccessorRing ring_;  // the working list, with words and costs
  ExpansionMemo* memo_ = nullptr;
  ExpansionMemo::Table* table_ = nullptr;  // the memo's for the current settings
};

class BinGraph2 : public VehicleAdjacency {
 public:
  using VehicleAdjacency::VehicleAdjacency;
  // The graph's cost of b.
  int32_t stepCost(uint32_t a, uint32_t b) override;

 private:
  void expandRing(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) override;
  bool inverse() const override { return false; }
};

class BinGraph2Inverse : public VehicleAdjacency {
 public:
  using VehicleAdjacency::VehicleAdjacency;
  // The graph's cost of a.
  int32_t stepCost(uint32_t a, uint32_t b) override;

 private:
  void expandRing(uint32_t node, NodeList& out, int32_t* costs, uint8_t* places) override;
  bool inverse() const override { return true; }
};

#endif  // AMBREL_ROUTING_BINGRAPH2_H_
