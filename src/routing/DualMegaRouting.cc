/*
 * Finds a route between start and end seeds in stages. A two-sided search on the basic graph comes
 * first. If it finds nothing and the route type is a transit one, both sides grow until they have
 * used transit edges, the transit graph is searched between those, and the chains of basic nodes
 * are spliced into one route. The second stage goes on with the stores and queues that the first
 * one filled, so their contents must last until the splice has read them. A route that was found
 * can then be rewritten in place by two optional passes, the short-cut before the filter.
 */
#include "routing/DualMegaRouting.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/logger.h"
#include "routing/BasicToTransitPacked.h"
#include "routing/BinGraph2.h"
#include "routing/FastPriorityQueue.h"
#include "routing/MultiGraphData.h"
#include "routing/DualSearchStores.h"
#include "routing/PackedRepository.h"
#include "routing/PedestrianMode.h"

namespace {

constexpr int32_t kLargestRadius = 2147483647;

// Truncates toward zero into the signed 32-bit range.
int32_t truncated(double value) {
  // Written as a negated test so that NaN, which fails every comparison, ends here too; casting it
  // would be undefined.
  if (!(value > -2147483648.0)) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// `node` and its predecessors in `store` (DualRouting::followPredecessors),
// in that order.
std::vector<uint32_t> chainFrom(AbstractRepository& store, uint32_t node) {
  std::vector<uint32_t> path{node};
  DualRouting::followPredecessors(store, node, path);
  return path;
}

}  // namespace

// Types 1 and 4 scale the distance by 64 / speed: 1000 metres at speed 100 give 163.84 x 10000 =
// 1638400, and >> 8 leaves 6400. The other types from 0 to 5 give metres x 10, here 10000. The
// clamp comes before the shift, so types 1 and 4 never exceed 8388607.
int32_t routingSearchRadius(int32_t routeType, double metres, double speed) {
  switch (routeType) {
    case 0:
    case 2:
    case 3:
    case 5:
      return truncated(metres * 10);
    case 1:
    case 4:
      return truncated((16384.0 / speed) * (metres * 10)) >> 8;
    default:
      return 0;
  }
}

DualMegaRouting::DualMegaRouting(MultiGraphData* basic, int32_t vehicle, int32_t routeType, MultiGraphData* transit,
                                 ABasicToTransit* tables, int32_t forcedRadius)
    : basic_(basic),
      vehicle_(vehicle),
      routeType_(routeType),
      transit_(transit),
      tables_(tables),
      forcedRadius_(forcedRadius) {}

void DualMegaRouting::setCallback(ProgressFunction function, void* context) {
  progress_ = function;
  context_ = context;
}

void DualMegaRouting::setSearchLimits(double metres, double speed, uint32_t expansion) {
  // The three limits change together or not at all. The speed must stay above zero because
  // routingSearchRadius divides by it.
  if (metres > 0 && speed > 0 && expansion != 0) {
    limitMetres_ = metres;
    limitSpeed_ = speed;
    expansionLimit_ = expansion;
  }
}

// The route type used on the basic graph: 3, 4 and 5 become 0, 1 and 2, and a value outside 0 to 5
// counts as 1. Where the result equals routeType_, search has no transit stage to fall back on.
int32_t DualMegaRouting::basicRouteType() const {
  switch (routeType_) {
    case 0:
    case 1:
    case 2:
      return routeType_;
    case 3:
      return 0;
    case 5:
      return 2;
    default:
      return 1;
  }
}

bool DualMegaRouting::run(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
                          std::vector<uint32_t>& result) {
  if (!search(starts, ends, result)) {
    result.clear();
    return false;
  }
  if (shortCut_) shortCutPass(result);
  if (filter_) filterPass(result);
  return true;
}

bool DualMegaRouting::search(const std::vector<SearchSeed>& starts, const std::vector<SearchSeed>& ends,
                             std::vector<uint32_t>& result) {
  const int32_t basicType = basicRouteType();
  // A forced radius of 0 or more replaces the computed one; a negative one leaves it. The first
  // search gets half of the radius and transitApproach the whole: 20000 means 10000 here, 20000 in
  // the first round there, then 40000.
  int32_t radius = routeType_ == basicType ? 0 : routingSearchRadius(routeType_, limitMetres_, limitSpeed_);
  if (forcedRadius_ >= 0) radius = forcedRadius_;

  basic_->expansions().beginSearch();
  DualSearchStores stores(basic_, &basic_->expansions());

  // The pedestrian adjacency is given neither route type nor prohibited mask, and an empty result
  // is final: there is no transit stage for this vehicle.
  if (vehicle_ == 2) {
    PedestrianMode::Forward forward(basic_);
    PedestrianMode::Backward backward(basic_);
    DualRouting local(&forward, &stores.forwardStore, &stores.forwardQueue, &backward, &stores.backwardStore,
                      &stores.backwardQueue, radius / 2, expansionLimit_);
    local.setCallback(progress_, context_);
    local.setSeedMeetings(seedMeetings_);
    local.run(starts, ends, result);
    return !result.empty();
  }

  BinGraph2 forward(basic_, basicType, vehicle_, 0);
  BinGraph2Inverse backward(basic_, basicType, vehicle_, 0);
  forward.setProhibitedMask(prohibited_);
  backward.setProhibitedMask(prohibited_);
  // Both directions can share one memo because its tables are asked for by direction as well as by
  // the other settings. The table is picked at the first expansion, after the mask is set.
  forward.setMemo(&basic_->expansions());
  backward.setMemo(&basic_->expansions());
  DualRouting local(&forward, &stores.forwardStore, &stores.forwardQueue, &backward, &stores.backwardStore,
                    &stores.backwardQueue, radius / 2, expansionLimit_);
  local.setCallback(progress_, context_);
  local.setSeedMeetings(seedMeetings_);
  local.run(starts, ends, result);
  if (!result.empty()) return true;
  if (routeType_ == basicType || transit_ == nullptr || tables_ == nullptr) return false;
  return transitApproach(local, forward, backward, stores, radius, result);
}

// Sums the costs of the chain's nodes behind `node`, without its own: in a chain costing 5, 7 and
// 4 the second node gives 4. The last node gives 0, and so does one that the chain does not hold.
int64_t DualMegaRouting::chainCostAfter(uint32_t transit, uint32_t node) {
  std::vector<uint32_t> chain = tables_->transitToBasic(transit);
  auto at = std::find(chain.begin(), chain.end(), node);
  int64_t total = 0;
  if (at == chain.end()) return 0;
  for (++at; at != chain.end(); ++at) total += basic_->cost(uint32_t(routeType_), uint32_t(vehicle_), *at);
  return total;
}

bool DualMegaRouting::transitApproach(DualRouting& local, VehicleAdjacency& forward, VehicleAdjacency& backward,
                                      DualSearchStores& stores, int64_t radius, std::vector<uint32_t>& result) {
  FastPriorityQueue& forwardQueue = stores.forwardQueue;
  FastPriorityQueue& backwardQueue = stores.backwardQueue;
  PackedRepository& forwardStore = stores.forwardStore;
  PackedRepository& backwardStore = stores.backwardStore;
  std::vector<SearchSeed> startSeeds;
  std::vector<SearchSeed> endSeeds;
  bool noCommonNode = true;
  const uint32_t type = uint32_t(routeType_);
  const uint32_t vehicle = uint32_t(vehicle_);
  // The transit node an entry's predecessor lies on, -1 when none (or its
  // transit edge is prohibited).
  auto transitOf = [&](const QueueEntry& entry) -> int64_t {
    uint32_t p = entry.predecessor;
    if (p == QueueEntry::kNoPredecessor || (basic_->attributes(p) & edge_attr::kTransit) == 0) return -1;
    int32_t t = tables_->basicToTransit(p);
    if (t == -1 || (transit_->attributes(uint32_t(t)) & prohibited_) != 0) return -1;
    // Widened as unsigned, so that a node with its top bit set stays positive and is not taken for
    // "none": -5 from the table becomes 4294967291.
    return uint32_t(t);
  };
  for (;;) {
    // Setting the flag also drops the adjacency's memo table, so the next expansion asks for one
    // that matches the flag. The flag stays on after the loop, for the closing basic search too.
    forward.setAccessFlag(true);
    backward.setAccessFlag(true);
    const int32_t limit = static_cast<int32_t>(radius);
    // A side that already has seeds is not searched further; in the first round both are.
    if (startSeeds.empty() && local.searchCore(limit, result, 1, expansionLimit_)) return true;
    if (endSeeds.empty() && local.searchCore(limit, result, 2, expansionLimit_)) return true;

    // Starts empty each round, yet covers the whole forward queue, which is walked again even when
    // its side was not searched. The seeds of earlier rounds stay, so a transit node can be listed
    // more than once.
    std::set<uint32_t> noted;
    QueueEntry entry;
    uint32_t index = 0;
    for (; forwardQueue.entryAt(index, entry); ++index) {
      int64_t t = transitOf(entry);
      if (t < 0) continue;
      // Moves the cost from the queued node to the end of the transit chain. With an entry cost of
      // 30, 6 for the entry's node and 4 for the chain behind the predecessor, the seed costs 30 -
      // 6 + 4 = 28.
      int64_t cost = int64_t{entry.cost} - basic_->cost(type, vehicle, entry.node) +
                     chainCostAfter(uint32_t(t), entry.predecessor);
      startSeeds.push_back({uint32_t(t), static_cast<int32_t>(cost)});
      noted.insert(uint32_t(t));
    }
    const bool forwardHeldEntries = index > 0;
    for (index = 0; backwardQueue.entryAt(index, entry); ++index) {
      int64_t t = transitOf(entry);
      if (t < 0) continue;
      // A backward step costs what the expanded node costs, so the predecessor's cost comes off
      // here, and the rest of the chain is subtracted to stand at its end: 30 - 7 - 4 = 19.
      int64_t cost = int64_t{entry.cost} - basic_->cost(type, vehicle, entry.predecessor) -
                     chainCostAfter(uint32_t(t), entry.predecessor);
      endSeeds.push_back({uint32_t(t), static_cast<int32_t>(cost)});
      if (noted.count(uint32_t(t)) != 0) noCommonNode = false;
    }
    const bool backwardHeldEntries = index > 0;
    // The radius doubles without overflowing.
    radius = std::min<int64_t>(2 * radius, kLargestRadius);
    // Tested before the seeds: a side with no queued entries has nothing left to grow from, so a
    // wider radius would not help.
    if (!forwardHeldEntries || !backwardHeldEntries) {
      result.clear();
      return false;
    }
    if (!startSeeds.empty() && !endSeeds.empty()) break;
  }

  // Both sides touched the same transit node, so there is no gap for the transit graph to bridge;
  // the basic search carries on without a step limit.
  if (!noCommonNode) return local.searchCore(0, result, 0, DualRouting::kNoStepLimit);

  BinGraph2 transitForward(transit_, routeType_, vehicle_, 1);
  BinGraph2Inverse transitBackward(transit_, routeType_, vehicle_, 1);
  transitForward.setProhibitedMask(prohibited_);
  transitBackward.setProhibitedMask(prohibited_);
  transit_->expansions().beginSearch();
  transitForward.setMemo(&transit_->expansions());
  transitBackward.setMemo(&transit_->expansions());
  // Separate stores, since these hold transit nodes, while the basic stores are still needed for
  // the splice.
  DualSearchStores transitStores(transit_, &transit_->expansions());
  DualRouting middle(&transitForward, &transitStores.forwardStore, &transitStores.forwardQueue, &transitBackward,
                     &transitStores.backwardStore, &transitStores.backwardQueue, 0, DualRouting::kNoStepLimit);
  middle.setCallback(progress_, context_);
  std::vector<uint32_t> transitPath;
  if (!middle.run(startSeeds, endSeeds, transitPath) || transitPath.empty()) {
    result.clear();
    return false;
  }

  // Splice: the basic forward part up to the first transit edge, the
  // chains of the transit path, the basic backward part from the last one.
  result.clear();
  std::vector<uint32_t> first = tables_->transitToBasic(transitPath.front());
  // Searched from the back, this gives the furthest node of the first chain that the forward
  // search reached; `left` is the earliest node of the last chain known to the backward search.
  auto reached = std::find_if(first.rbegin(), first.rend(), [&](uint32_t n) { return forwardStore.contains(n); });
  std::vector<uint32_t> last = tables_->transitToBasic(transitPath.back());
  auto left = std::find_if(last.begin(), last.end(), [&](uint32_t n) { return backwardStore.contains(n); });
  if (reached == first.rend() || left == last.end()) return false;
  std::vector<uint32_t> head = chainFrom(forwardStore, *reached);
  // Predecessors lead back to the start, so the head is turned round; in the backward store they
  // lead towards the end, so the tail is already in travel order.
  std::reverse(head.begin(), head.end());
  std::vector<uint32_t> tail = chainFrom(backwardStore, *left);
  std::vector<uint32_t> middleNodes;
  for (uint32_t t : transitPath) {
    std::vector<uint32_t> chain = tables_->transitToBasic(t);
    middleNodes.insert(middleNodes.end(), chain.begin(), chain.end());
  }
  result = head;
  auto from = std::find(middleNodes.begin(), middleNodes.end(), head.back());
  // Both borders are left out, as head and tail bring them: with chains 1 2 3 and 4 5 6, a head
  // ending in 2 and a tail beginning with 5, only 3 and 4 are inserted.
  if (from != middleNodes.end()) {
    auto to = std::find(from + 1, middleNodes.end(), tail.front());
    result.insert(result.end(), from + 1, to);
  }
  result.insert(result.end(), tail.begin(), tail.end());
  return true;
}

void DualMegaRouting::shortCutPass(std::vector<uint32_t>& route) {
  if (vehicle_ == 2) return;
  BinGraph2 forward(basic_, basicRouteType(), vehicle_, 0);
  BinGraph2Inverse backward(basic_, basicRouteType(), vehicle_, 0);
  forward.setProhibitedMask(prohibited_);
  backward.setProhibitedMask(prohibited_);
  NodeList successors;
  NodeList predecessors;
  size_t i = 0;
  while (route.size() >= 4 && i + 3 < route.size()) {
    const uint32_t x0 = route[i], x1 = route[i + 1], x2 = route[i + 2], x3 = route[i + 3];
    forward.neighbours(x0, successors);
    // A node in both lists may be entered from x0 and left towards x3, with turn lists and closed
    // edges already respected, so it can stand in for x1 and x2.
    backward.neighbours(x3, predecessors);
    bool replaced = false;
    for (uint32_t k = 0; k < successors.count && !replaced; ++k) {
      const uint32_t p = successors.nodes[k];
      if (!predecessors.contains(p)) continue;
      const uint64_t lengthP = basic_->length(p);
      const uint64_t lengthX = uint64_t{basic_->length(x1)} + basic_->length(x2);
      const int64_t costP = forward.stepCost(x0, p);
      const int64_t costX = int64_t{forward.stepCost(x0, x1)} + forward.stepCost(x1, x2);
      logDump(Logger::instance(), u"short-cut 0x%x score(%u/%u), len(%u/%u)", p, static_cast<uint32_t>(costP),
              static_cast<uint32_t>(costX), static_cast<uint32_t>(lengthP), static_cast<uint32_t>(lengthX));
      // Shorter is enough for the shortest route; any other route type
      // must not grow dearer by it.
      if (lengthP < lengthX && (basicRouteType() == 0 || costP <= costX)) {
        route[i + 1] = p;
        route.erase(route.begin() + long(i) + 2);
        replaced = true;
      }
    }
    // The new node changes the windows before it as well, so the scan restarts. It still ends,
    // because each replacement makes the route one node shorter.
    i = replaced ? 0 : i + 1;
  }
}

void DualMegaRouting::filterPass(std::vector<uint32_t>& route) {
  BinGraph2 forward(basic_, basicRouteType(), vehicle_, 0);
  forward.setProhibitedMask(prohibited_);
  auto classOf = [this](uint32_t n) { return edge_attr::functionClass(basic_->attributes(n)); };
  auto isLink = [this](uint32_t n) { return (basic_->attributes(n) & edge_attr::kLink) != 0; };
  auto plain = [&](uint32_t n) { return classOf(n) == 0 && !isLink(n); };
  auto link = [&](uint32_t n) { return classOf(n) == 0 && isLink(n); };
  // State 0 looks for a class 0 node that is no link, state 1 follows such nodes and keeps their
  // position in `anchor`, and state 2 runs over links, the first of them in `exit`. A node of
  // another class leads back to 0.
  int state = 0;
  size_t anchor = 0;
  uint32_t exit = 0;
  NodeList next;
  for (size_t k = 0; k < route.size(); ++k) {
    const uint32_t n = route[k];
    if (state == 0) {
      if (plain(n)) {
        anchor = k;
        state = 1;
      }
    } else if (state == 1) {
      if (link(n)) {
        exit = n;
        state = 2;
      } else if (plain(n)) {
        anchor = k;
      } else {
        state = 0;
      }
    } else if (classOf(n) != 0) {
      state = 0;
    } else if (plain(n)) {
      state = 1;
      forward.neighbours(route[anchor], next);
      // Only a plain fork is handled: one branch is the link taken, the other is followed below as
      // long as it has a single way on, until it meets n.
      if (next.count != 2) continue;
      uint32_t f = next.nodes[0] == exit ? next.nodes[1] : next.nodes[0];
      std::vector<uint32_t> replacement;
      bool reached = true;
      while (f != n) {
        // A continuation that leaves class 0, meets a link, branches, or
        // comes back to itself is no replacement.
        if (classOf(f) != 0 || isLink(f) ||
            std::find(replacement.begin(), replacement.end(), f) != replacement.end()) {
          reached = false;
          break;
        }
        replacement.push_back(f);
        forward.neighbours(f, next);
        if (next.count != 1) {
          reached = false;
          break;
        }
        f = next.nodes[0];
      }
      if (!reached) continue;
      logDump(Logger::instance(), u"routing-filter (from %d, to %d, new %d)", int(anchor), int(k - anchor),
              int(replacement.size()));
      route.erase(route.begin() + long(anchor) + 1, route.begin() + long(k));
      route.insert(route.begin() + long(anchor) + 1, replacement.begin(), replacement.end());
      // Puts k back on n, whose index has moved: with anchor 3, n at 7 and two new nodes, n is now
      // at 3 + 1 + 2 = 6 and the loop goes on at 7.
      k = anchor + 1 + replacement.size();
    }
  }
}
