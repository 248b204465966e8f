// The per-edge questions a route search asks of a road graph, answered by one
// map's graph file (GraphData2) or by the graph over several maps.
//
// A node is one direction of one edge: edge index * 2 + direction, where
// direction 0 travels the edge as stored and 1 against it; node ^ 1 is the
// same edge the other way.
//
// Route types: 0 shortest, 1 fastest, 2 cheapest, 3-5 their transit
// variants. Vehicles: 0 car, 1 truck, 2 pedestrian.
#ifndef AMBREL_ROUTING_ABSTRACTGRAPHQUERY_H_
#define AMBREL_ROUTING_ABSTRACTGRAPHQUERY_H_

#include <cstdint>

// A short list of nodes filled by the operations that answer several. A
// junction has at most 14 successors; entries beyond the capacity (only a
// corrupt file has them) are dropped.
struct NodeList {
  static constexpr uint32_t kCapacity = 16;
  uint32_t count = 0;
  uint32_t nodes[kCapacity];

  void clear() { count = 0; }
  void append(uint32_t node) {
    if (count < kCapacity) nodes[count++] = node;
  }
  bool contains(uint32_t node) const { return position(node, count) != 0; }
  // The position of `node` among the first `limit` nodes, counted from 1;
  // 0 when it is not among them.
  uint32_t position(uint32_t node, uint32_t limit) const {
    for (uint32_t i = 0; i < count && i < limit; ++i) {
      if (nodes[i] == node) return i + 1;
    }
    return 0;
  }
};

// Bits of the attribute word that routing reads.
namespace edge_attr {
constexpr uint32_t kProhibitableLow = 0x1;
constexpr uint32_t kCategoryMask = 0x700;
constexpr uint32_t kClassMask = 0x7800;
constexpr uint32_t kClassShift = 11;
constexpr uint32_t kAccessOnlyClass = 7;
constexpr uint32_t kUrban = 0x8000;
constexpr uint32_t kSpeedIndexShift = 8;
constexpr uint32_t kDirectionMask = 0x30000;
constexpr uint32_t kDirectionShift = 16;
constexpr uint32_t kLink = 0x40000;
constexpr uint32_t kRoundabout = 0x80000;
constexpr uint32_t kClosed = 0x100000;
constexpr uint32_t kClosedToo = 0x1000000;
constexpr uint32_t kBound = 0x2000000;
constexpr uint32_t kTransit = 0x4000000;
constexpr uint32_t kTruckClosedForward = 0x8000000;
constexpr uint32_t kTruckClosedBackward = 0x10000000;
constexpr uint32_t kTurnListed = 0x80000000;

inline uint32_t functionClass(uint32_t word) { return (word & kClassMask) >> kClassShift; }
inline uint32_t speedIndex(uint32_t word) { return (word >> kSpeedIndexShift) & 0xFF; }

// Whether the vehicle may travel the node whose edge has the word: open,
// not closed to trucks that way for the truck, and open in the node's
// direction (2 both ways, 3 neither).
inline bool passable(uint32_t vehicle, uint32_t node, uint32_t word) {
  if (vehicle == 1) {
    const uint32_t truckBit = (node & 1) == 0 ? kTruckClosedForward : kTruckClosedBackward;
    if ((word & truckBit) != 0) return false;
  }
  if ((word & (kClosed | kClosedToo)) != 0) return false;
  const uint32_t direction = (word & kDirectionMask) >> kDirectionShift;
  if (direction == 2) return true;
  if (direction == 3) return false;
  return direction == (node & 1);
}
}  // namespace edge_attr

// A node's successors with what a search filters and costs them by, read
// in one go: the words and costs of the node's own edge and of each
// successor's (words with their overrides, costs of one route type).
struct SuccessorRing {
  uint32_t word = 0;
  int32_t cost = 0;
  // The count of nodes leaving the junction where the node ends, when its
  // own successors lead the ring in the junction's round order (the others
  // are nodes beyond a map border); 0 when not known. The node's reverse is
  // then the (junctionNodes - i)th successor of the reverse of the ith
  // successor, counted from 1, both in successors() order.
  uint32_t junctionNodes = 0;
  NodeList nodes;
  uint32_t words[NodeList::kCapacity];
  int32_t costs[NodeList::kCapacity];

  void append(uint32_t node, uint32_t nodeWord, int32_t nodeCost) {
    if (nodes.count == NodeList::kCapacity) return;
    words[nodes.count] = nodeWord;
    costs[nodes.count] = nodeCost;
    nodes.nodes[nodes.count++] = node;
  }
};

class AbstractGraphQuery {
 public:
  virtual ~AbstractGraphQuery() = default;

  // The greatest cost. A cost that would pass it, and a search's sum of
  // costs, is held there rather than wrapped.
  static constexpr int32_t kGreatestCost = INT32_MAX;

  // The cost of travelling the node, from 0 to kGreatestCost: the length
  // (types 0, 3), the length scaled by the consumption ratio on urban edges
  // (2, 5), else the time (time factor * length) >> 8.
  virtual int32_t cost(uint32_t routeType, uint32_t vehicle, uint32_t node) = 0;
  // Decimetres.
  virtual uint32_t length(uint32_t node) = 0;
  // km/h: 5 for the pedestrian; the truck is capped at 80.
  virtual uint8_t speed(uint32_t vehicle, uint32_t node) = 0;
  // The override of the node's edge when one is set, else the stored word.
  virtual uint32_t attributes(uint32_t node) = 0;
  // The nodes that may follow `node` where it ends, in ring order, without
  // the U-turn onto its own edge.
  virtual void successors(uint32_t node, NodeList& out) = 0;
  // successors(node) with the words and costs of the route type, of the
  // node itself and of each successor: what attributes() and cost() give.
  virtual void successorRing(uint32_t routeType, uint32_t vehicle, uint32_t node, SuccessorRing& out) = 0;
  // The position of `successor` among the first `limit` of successors(node),
  // counted from 1; 0 when it is not among them. What the predecessor
  // stores ask for each node they settle.
  virtual uint32_t successorPosition(uint32_t node, uint32_t successor, uint32_t limit) {
    NodeList list;
    successors(node, list);
    return list.position(successor, limit);
  }
  virtual bool passable(uint32_t vehicle, uint32_t node) = 0;
  // Bit 31 of attributes(node): the edge takes part in turn lists.
  virtual uint32_t topBit(uint32_t node) = 0;
  // The to nodes paired with `node` in the allowed / forbidden turn list.
  virtual void allowedTurns(uint32_t node, NodeList& out) = 0;
  virtual void forbiddenTurns(uint32_t node, NodeList& out) = 0;
  // Consumption ratio = urban / extraUrban, 1 when either is below 0.01.
  virtual void setConsumption(double urban, double extraUrban) = 0;
  // Sets the edge's word; kFileAttributes restores the stored word.
  static constexpr uint32_t kFileAttributes = 0xFFFFFFFF;
  virtual void overrideAttributes(uint32_t node, uint32_t word) = 0;
  // Divides the time factors of a function class by `factor` (clamped to
  // 0.01 .. 2) from their unpreferred values.
  virtual void setPreference(uint32_t functionClass, double factor) = 0;
  // Undoes every preference; the speeds stay.
  virtual void resetSpeeds() = 0;
  // Sets the speeds of a function class, capped by category (or by class
  // above 7) when restrictions apply.
  virtual void setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                              bool applyRestrictions) = 0;
  virtual int32_t memoryUsage() const = 0;
  // The graph file's extension word; -1 before a file was accepted.
  virtual int32_t version() const = 0;
};

#endif  // AMBREL_ROUTING_ABSTRACTGRAPHQUERY_H_
