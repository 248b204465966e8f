/*
 * Answers graph queries over several maps: it splits a global node into map index and local node,
 * asks that map's graph and turns local results back into global nodes. Graphs open at the first
 * query that touches them, and openGraph then replays the remembered settings. At bound edges the
 * successor queries add nodes found through the binding tables, which may load at that moment.
 * What changes the answers also clears expansions_, and a new setter has to do the same.
 */
#include "routing/MultiGraphData.h"

#include <algorithm>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "routing/AnAtlasIDs.h"
#include "routing/GraphBinding.h"
#include "routing/GraphDamage.h"
#include "routing/GraphData2.h"

MultiGraphData::MultiGraphData(AMemPool* pool, bool delayedBindings) : pool_(pool), delayed_(delayedBindings) {
  // The lower limit of 0 keeps a negative id from turning into a huge size.
  maps_.resize(static_cast<size_t>(std::max(nolt::mapSetMaxId(), 0)));
}

MultiGraphData::~MultiGraphData() = default;

// Growing the list can move its entries, so a Map reference taken earlier must not be used after a
// call with a new index. Pointers to the graphs themselves stay good.
MultiGraphData::Map& MultiGraphData::mapAt(uint32_t mapIndex) {
  if (mapIndex >= maps_.size()) maps_.resize(size_t{mapIndex} + 1);
  return maps_[mapIndex];
}

bool MultiGraphData::setGraphPath(uint32_t mapIndex, const std::u16string& path) {
  expansions_.clear();
  if (!fileExists(path, false)) return false;
  mapAt(mapIndex).graphPath = path;
  return true;
}

bool MultiGraphData::setBinding(uint32_t mapIndex, const std::u16string& path, bool force) {
  expansions_.clear();
  if (!fileExists(path, false)) return false;
  Map& map = mapAt(mapIndex);
  if (delayed_ && !force) {
    map.delayedBindingPath = path;
    return true;
  }
  if (!map.binding) map.binding = std::make_unique<GraphBinding>();
  return map.binding->load(path);
}

bool MultiGraphData::loadBindingInfos(const std::vector<std::u16string>& paths, const AnAtlasIDs& maps) {
  bool all = true;
  // The load stands before the && so that a failed file does not keep the later ones from being
  // tried.
  for (const std::u16string& path : paths) all = loadBindingInfo(path, maps) && all;
  return all;
}

bool MultiGraphData::loadBindingInfo(const std::u16string& path, const AnAtlasIDs& maps) {
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kBindingInfoMagic || in.readU32() != 1) return false;
  uint32_t count = in.readU32();
  // Guards the subtraction below, which would otherwise wrap to a huge length.
  if (in.position() > in.fileSize()) return false;
  std::string rest(in.fileSize() - in.position(), '\0');
  in.read(rest.data(), static_cast<uint32_t>(rest.size()));
  // Every name must end in its zero byte within the file.
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t index[2];
    for (int32_t& side : index) {
      size_t end = rest.find('\0', at);
      if (end == std::string::npos) return false;
      uint16_t id = nolt::mapSetId(rest.c_str() + at);
      // A name that is unknown or outside the routing's maps gives -1. The pair is then left out,
      // but parsing goes on behind it.
      side = id == nolt::kNoMapSet ? -1 : maps.indexOfMapId(id);
      at = end + 1;
    }
    if (index[0] >= 0 && index[1] >= 0) pairs.emplace_back(index[0], index[1]);
  }
  // The pairs are added only after the whole file has been parsed, so a file that breaks off early
  // leaves bindingPairs_ unchanged.
  expansions_.clear();
  bindingPairs_.insert(bindingPairs_.end(), pairs.begin(), pairs.end());
  return true;
}

uint32_t MultiGraphData::dropDamagedGraphs() {
  uint32_t dropped = 0;
  for (Map& map : maps_) {
    if (!map.graph || !map.graph->isDamaged()) continue;
    map.graph.reset();
    // Keeps openGraph from opening the same file again at the next query. The reset above destroys
    // the graph, so pointers from graphFor are dead from here on.
    map.failed = true;
    expansions_.clear();
    ++dropped;
  }
  return dropped;
}

void MultiGraphData::reportDamage(uint32_t node, const char* reason, const char* source, int line) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  for (size_t i = 0; graph == nullptr && i < maps_.size(); ++i) graph = maps_[i].graph.get();
  if (graph != nullptr) graph->reportDamage(reason, source, line);
  // Reached when no map has an open graph to report on; the throw keeps the promise not to return.
  nolt::logThrowSite(source, line);
  throw GraphDamage(GraphData2::kPlainReadFailed);
}

GraphData2* MultiGraphData::openGraph(uint32_t mapIndex) {
  if (mapIndex >= maps_.size()) return nullptr;
  Map& map = maps_[mapIndex];
  if (map.failed || map.graphPath.empty()) return nullptr;
  auto graph = std::make_unique<GraphData2>();
  bool opened = graph->open(map.graphPath, pool_);
  if (version_ == -1) version_ = graph->version();
  if (!opened) {
    // Remembered so that later queries neither retry the file nor repeat the warning.
    map.failed = true;
    // A map without a graph file is normal; one whose file is refused has
    // lost its routing, and says so once.
    if (fileExists(map.graphPath, false)) {
      logWarning(Logger::instance(), false,
                 u"Routing: the graph file %s is refused (%hs), the map's roads are not routed.", map.graphPath.c_str(),
                 graph->refusal() != nullptr ? graph->refusal() : "it cannot be read");
    }
    return nullptr;
  }
  // The setters reach only graphs that are already open. Without this replay a map opened later
  // would be costed by other settings than its neighbours. It runs before the graph is stored, so
  // no query sees it half set up.
  for (const auto& [cls, speeds] : classSpeeds_) {
    graph->setClassSpeeds(cls, speeds.nonUrban, speeds.urban, speeds.restrictions);
  }
  for (const auto& [cls, factor] : preferences_) graph->setPreference(cls, factor);
  if (consumption_) graph->setConsumption(consumption_->first, consumption_->second);
  map.graph = std::move(graph);
  return map.graph.get();
}

void MultiGraphData::releaseRecords() {
  expansions_.clear();
  for (Map& map : maps_) {
    if (map.graph) map.graph->releaseRecords();
  }
}

// The plain queries below follow the same pattern. Node 0x2000005 is local node 5 of map 1;
// graphFor opens that map's graph if need be, and a null graph gives the neutral value.
int32_t MultiGraphData::cost(uint32_t routeType, uint32_t vehicle, uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->cost(routeType, vehicle, localOf(node)) : 0;
}

uint32_t MultiGraphData::length(uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->length(localOf(node)) : 0;
}

uint8_t MultiGraphData::speed(uint32_t vehicle, uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->speed(vehicle, localOf(node)) : 0;
}

uint32_t MultiGraphData::attributes(uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->attributes(localOf(node)) : 0;
}

uint32_t MultiGraphData::topBit(uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->topBit(localOf(node)) : 0;
}

bool MultiGraphData::passable(uint32_t vehicle, uint32_t node) {
  GraphData2* graph = graphFor(mapIndexOf(node));
  return graph ? graph->passable(vehicle, localOf(node)) : false;
}

void MultiGraphData::overrideAttributes(uint32_t node, uint32_t word) {
  expansions_.clear();
  // An override is not remembered for replay as the settings are, so the graph is opened now to
  // receive it.
  GraphData2* graph = graphFor(mapIndexOf(node));
  if (graph) graph->overrideAttributes(localOf(node), word);
}

void MultiGraphData::turnsOf(uint32_t node, NodeList& out, bool allowed) {
  out.clear();
  uint32_t mapIndex = mapIndexOf(node);
  GraphData2* graph = graphFor(mapIndex);
  if (!graph) return;
  if (allowed) {
    graph->allowedTurns(localOf(node), out);
  } else {
    graph->forbiddenTurns(localOf(node), out);
  }
  // The graph answers local nodes; they become global in place, with the map index of the asking
  // node.
  for (uint32_t i = 0; i < out.count; ++i) out.nodes[i] = globalNode(mapIndex, out.nodes[i]);
}

void MultiGraphData::allowedTurns(uint32_t node, NodeList& out) { turnsOf(node, out, true); }
void MultiGraphData::forbiddenTurns(uint32_t node, NodeList& out) { turnsOf(node, out, false); }

// Built on successorRing so that both give the same nodes in the same order; the words and costs
// are dropped.
void MultiGraphData::successors(uint32_t node, NodeList& out) {
  SuccessorRing ring;
  successorRing(0, 0, node, ring);
  out = ring.nodes;
}

void MultiGraphData::successorRing(uint32_t routeType, uint32_t vehicle, uint32_t node, SuccessorRing& out) {
  const uint32_t mapIndex = mapIndexOf(node);
  GraphData2* graph = graphFor(mapIndex);
  if (!graph) {
    // The ring belongs to the caller and may still hold an earlier node's answer, so each of these
    // is reset.
    out.word = 0;
    out.cost = 0;
    out.junctionNodes = 0;
    out.nodes.clear();
    return;
  }
  const uint32_t local = localOf(node);
  graph->successorRing(routeType, vehicle, local, out);
  // Marks where the map's own successors end. The graph has filled words and costs up to here;
  // border nodes come after. With 3 own and 2 border successors, the loop at the end fills entries
  // 3 and 4.
  const uint32_t own = out.nodes.count;
  // The first map's global nodes are its local ones.
  if (mapIndex != 0) {
    for (uint32_t i = 0; i < own; ++i) out.nodes.nodes[i] = globalNode(mapIndex, out.nodes.nodes[i]);
  }
  // Most of the border work is spared here: a node whose word lacks the bound bit needs no binding
  // table.
  if ((out.word & edge_attr::kBound) == 0) return;
  appendBorderSuccessors(node, local, out.nodes);
  for (uint32_t i = own; i < out.nodes.count; ++i) {
    // A border node can lie in another map, so its word and cost are asked for by global node.
    out.words[i] = attributes(out.nodes.nodes[i]);
    out.costs[i] = cost(routeType, vehicle, out.nodes.nodes[i]);
  }
}

uint32_t MultiGraphData::successorPosition(uint32_t node, uint32_t successor, uint32_t limit) {
  const uint32_t mapIndex = mapIndexOf(node);
  // The graph's position holds for the joined list too, because successorRing puts own successors
  // before border ones. 0 means not found, and the general search must still run then, as a border
  // point can lead back into the same map.
  GraphData2* graph = mapIndexOf(successor) == mapIndex ? graphFor(mapIndex) : nullptr;
  if (graph != nullptr) {
    const uint32_t position = graph->successorPosition(localOf(node), localOf(successor), limit);
    if (position != 0) return position;
  }
  // A border successor, or none among the first `limit`.
  return AbstractGraphQuery::successorPosition(node, successor, limit);
}

void MultiGraphData::appendBorderSuccessors(uint32_t node, uint32_t local, NodeList& out) {
  const uint32_t mapIndex = mapIndexOf(node);
  // Has to come before the lookup, since with delayed bindings it is what loads this map's table
  // and its partners'.
  if (!bindingsReady(mapIndex)) return;
  BorderKey key;
  // The key stands for the border point and is what the maps' tables have in common; local node
  // numbers mean nothing outside their map.
  if (!maps_[mapIndex].binding || !maps_[mapIndex].binding->lookupKey(local, key)) return;
  NodeList across;
  // The node's own map is included, as a border point can also lead back into it.
  for (uint32_t j = 0; j < maps_.size(); ++j) {
    if (!maps_[j].binding) continue;
    maps_[j].binding->nodesForKey(key, across);
    for (uint32_t k = 0; k < across.count; ++k) {
      uint32_t g = globalNode(j, across.nodes[k]);
      // A node and its reverse differ in the lowest bit, as 6 and 7 do, so this drops the turn
      // back. Nodes of a map without a usable graph are left out too, which can open that map's
      // graph here.
      if ((g ^ 1) == node || graphFor(j) == nullptr) continue;
      // Looks through the own successors as well, so a node the graph already listed is not added
      // twice.
      if (std::find(out.nodes, out.nodes + out.count, g) == out.nodes + out.count) out.append(g);
    }
  }
}

bool MultiGraphData::loadDelayed(uint32_t mapIndex) {
  Map& map = maps_[mapIndex];
  if (map.bindingState != 0) return true;
  // No path is not a failure: a partner without a binding file must not block the maps around it.
  if (map.delayedBindingPath.empty()) return true;
  // With force set, setBinding skips the branch that assigns delayedBindingPath, the very string
  // passed here by reference. The index exists already, so maps_ does not grow and the map
  // reference stays valid. On failure the state stays 0 and the next call tries again.
  if (!setBinding(mapIndex, map.delayedBindingPath, true)) return false;
  map.bindingState = 1;
  return true;
}

bool MultiGraphData::bindingsReady(uint32_t mapIndex) {
  Map& map = maps_[mapIndex];
  if (!delayed_) return map.binding != nullptr;
  if (map.bindingState == 2) return true;
  // Stricter than loadDelayed: the map asked about needs a path of its own, while its partners may
  // lack one.
  if (map.delayedBindingPath.empty() || !loadDelayed(mapIndex)) return false;
  for (const auto& [a, b] : bindingPairs_) {
    if (a != mapIndex && b != mapIndex) continue;
    // Pairs count in both directions: for the pair (2, 5), asking for map 5 loads map 2, and the
    // other way round.
    uint32_t partner = a == mapIndex ? b : a;
    if (partner < maps_.size() && !loadDelayed(partner)) return false;
  }
  // Set only after the partners' loads went through, so a failed one is tried again at the next
  // query. The partners stay at 1, as their own partners may not be loaded yet.
  map.bindingState = 2;
  return true;
}

void MultiGraphData::setConsumption(double urban, double extraUrban) {
  expansions_.clear();
  // Kept for openGraph to replay on graphs opened later; the loop serves those open now. The other
  // setters work the same way.
  consumption_ = {urban, extraUrban};
  for (Map& map : maps_) {
    if (map.graph) map.graph->setConsumption(urban, extraUrban);
  }
}

void MultiGraphData::setPreference(uint32_t functionClass, double factor) {
  expansions_.clear();
  preferences_[functionClass] = factor;
  for (Map& map : maps_) {
    if (map.graph) map.graph->setPreference(functionClass, factor);
  }
}

void MultiGraphData::resetSpeeds() {
  expansions_.clear();
  preferences_.clear();
  for (Map& map : maps_) {
    if (map.graph) map.graph->resetSpeeds();
  }
}

void MultiGraphData::setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                                    bool applyRestrictions) {
  expansions_.clear();
  // One entry per class: a later call replaces the earlier one, so a replay applies just the last
  // speeds.
  classSpeeds_[functionClass] = {nonUrbanSpeed, urbanSpeed, applyRestrictions};
  for (Map& map : maps_) {
    if (map.graph) map.graph->setClassSpeeds(functionClass, nonUrbanSpeed, urbanSpeed, applyRestrictions);
  }
}

int32_t MultiGraphData::memoryUsage() const {
  // Summed in 64 bits and narrowed only at the end; the paths count two bytes per UTF-16 unit.
  int64_t total = sizeof(*this) + int64_t(maps_.size() * sizeof(Map)) + int64_t(bindingPairs_.size() * 8) +
                  int64_t(expansions_.bytes());
  for (const Map& map : maps_) {
    total += 2 * int64_t(map.graphPath.size() + map.delayedBindingPath.size());
    if (map.graph) total += map.graph->memoryUsage();
    if (map.binding) total += map.binding->memoryUsage();
  }
  return static_cast<int32_t>(total);
}
