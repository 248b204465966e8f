/*
 * Computes routes over the road graphs of the active maps and answers questions about single
 * edges: length, time, attributes, successors, permitted turns and temporary closures. A map edge
 * is turned into a graph node whose lowest bit is the direction, and the results are turned back
 * into map keys. open builds the converter, the basic and transit graphs and the table between
 * them, and swaps them in together at its end. The graphs share one memory pool, which therefore
 * exists first. Class speeds and consumption are handed to the basic graph, so loadSettings must
 * follow open for them to take effect.
 */
#include "routing/RoutingProvider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "routing/DualMegaRouting.h"
#include "routing/GraphDamage.h"
#include "routing/MemPool2.h"
#include "routing/MultiBasicToTransit.h"
#include "routing/MultiGraphData.h"
#include "routing/MultiRtgConvertor.h"
#include "routing/RtgParcConvertor.h"
#include "storage/atlas_services.h"

namespace routing {

namespace {

constexpr uint32_t kMiB = 1 << 20;
// An edge with the whole direction field set counts as closed: closeEdge writes this pattern and
// isClosed recognises it.
constexpr uint32_t kClosedDirection = edge_attr::kDirectionMask;

// The pool sizes tried in turn, with the warning logged when each fails.
struct PoolAttempt {
  uint32_t chunkSize;
  uint32_t chunkCount;
  const char16_t* warning;
};
constexpr PoolAttempt kPoolAttempts[] = {
    {kMiB, 4, u"MemPool2 - 4MB allocation failed - trying 2MB"},
    {kMiB, 2, u"MemPool2 - 2MB allocation failed - trying 1MB"},
    {kMiB, 1, u"MemPool2 - 1MB allocation failed - trying 16kB"},
    {16384, 1, nullptr},
};

std::unique_ptr<MemPool2> makePool() {
  for (const PoolAttempt& attempt : kPoolAttempts) {
    // A null warning marks the last size, which is tried outside the loop so that its exception
    // reaches the caller instead of being logged.
    if (!attempt.warning) break;
    try {
      return std::make_unique<MemPool2>(attempt.chunkSize, attempt.chunkCount);
    } catch (const std::exception&) {
      logWarning(Logger::instance(), false, attempt.warning);
    }
  }
  const PoolAttempt& last = kPoolAttempts[std::size(kPoolAttempts) - 1];
  return std::make_unique<MemPool2>(last.chunkSize, last.chunkCount);
}

bool isClosed(uint32_t word) {
  return (word & kClosedDirection) == kClosedDirection || (word & edge_attr::kClosed) != 0 ||
         (word & edge_attr::kClosedToo) != 0;
}

// Numbers outside 0 to 2 count as vehicle 0, so the graph is asked only for vehicles in that
// range.
int32_t normalVehicle(int32_t vehicle) { return vehicle >= 0 && vehicle <= 2 ? vehicle : 0; }

// A fraction read from outside (a stored routing point) kept inside the
// edge, so that no share of a cost turns negative.
double clampFraction(double fraction) {
  // The test is written as a negation so that NaN, for which each comparison is false, becomes 0
  // too.
  if (!(fraction >= 0.0)) return 0.0;
  return fraction > 1.0 ? 1.0 : fraction;
}

// The share of the edge on the travelled side of a point: a path leaving
// the point travels the edge's remainder in its direction, the point's
// fraction against it.
double startShare(uint8_t direction, double fraction) { return direction == 1 ? fraction : 1.0 - fraction; }
// At fraction 0.25, direction 0 has a share of 0.75 when leaving and 0.25 when arriving; direction
// 1 swaps the two.
double endShare(uint8_t direction, double fraction) { return direction == 1 ? 1.0 - fraction : fraction; }

// Rounds to the nearest whole number, halves upward: 5 * 0.5 = 2.5 becomes 3. The factor must not
// be negative, since the result is unsigned.
uint32_t roundedProduct(uint32_t value, double factor) {
  return static_cast<uint32_t>(std::floor(value * factor + 0.5));
}

// The folder of a path: up to and including its last separator.
std::u16string folderOf(const std::u16string& path) {
  size_t last = path.find_last_of(u"\\/");
  return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

bool contains(const NodeList& list, uint32_t node) {
  return std::find(list.nodes, list.nodes + list.count, node) != list.nodes + list.count;
}

bool isSeed(const std::vector<SearchSeed>& seeds, uint32_t node) {
  return std::any_of(seeds.begin(), seeds.end(), [node](const SearchSeed& s) { return s.node == node; });
}

// The fault of a search's node path, null when there is none. A sound path
// leaves from a start seed, arrives on an end seed and meets no node twice,
// so it is never longer than the graph has nodes; only a path that leaves
// the departure's edge and comes round to it (`comesRound`) meets that
// edge's node again, as its last.
const char* pathFault(const std::vector<uint32_t>& nodes, const std::vector<SearchSeed>& starts,
                      const std::vector<SearchSeed>& ends, bool comesRound) {
  // The path must not be empty, as its first and last nodes are read without a test.
  if (!isSeed(starts, nodes.front())) return "the route does not leave from its departure";
  if (!isSeed(ends, nodes.back())) return "the route does not arrive at its destination";
  // The last node is set apart and joins the sorted copy only when it has to be unique: A, B, A
  // passes if the path comes round and is a repeat otherwise. The two directions of an edge are
  // different node numbers and do not count as a repeat.
  std::vector<uint32_t> sorted(nodes.begin(), nodes.end() - 1);
  if (!(comesRound && nodes.back() == nodes.front()) && nodes.size() > 1) sorted.push_back(nodes.back());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return "the route meets a road twice";
  return nullptr;
}

// Owns the program's one provider; pointers handed out earlier become invalid at the next create
// or destroy.
std::unique_ptr<RoutingProvider> current;

}  // namespace

RoutingProvider::RoutingProvider() : pool_(makePool()) {}

RoutingProvider::~RoutingProvider() = default;

bool RoutingProvider::open(const AtlasComposer& atlas) {
  // Only an atlas that is also an AtlasCategoriser can list its routing tables. With another
  // atlas, or with no tables, open fails and the graphs already in use stay.
  const auto* files = dynamic_cast<const AtlasCategoriser*>(&atlas);
  if (!files) return false;
  std::vector<AtlasFile> tables = files->filesOfKind(AtlasCategoriser::kRoutingTable, AtlasCategoriser::kActiveSheets);
  if (tables.empty()) return false;

  std::vector<std::u16string> bindingFiles;
  bool pooledTables = true;
  for (const AtlasSheet& sheet : atlas.sheetStore()) {
    if (sheet.state != AtlasSheet::kActive) continue;
    if (sheet.level == AtlasSheet::kContinent && !sheet.dataFolder.empty()) {
      std::u16string path = sheet.dataFolder + u"binding_info.bin";
      if (fileExists(path, false)) bindingFiles.push_back(path);
    }
    // One of these sheets among the active ones is enough to keep the basic-to-transit table out
    // of the pool.
    if (sheet.id == u"poland_em" || sheet.id == u"europe_em") pooledTables = false;
  }

  auto convertor = std::make_unique<MultiRtgConvertor>();
  for (const AtlasFile& file : tables) {
    // Only a new map is held against the limit; a further table of a map already taken in is still
    // loaded.
    if (convertor->maps().size() >= kMaxMaps && convertor->maps().indexOfMapId(file.mapId) < 0) {
      const char* name = nolt::mapSetName(file.mapId);
      logWarning(Logger::instance(), false, u"Routing: more than %u maps, %hs left out.", unsigned(kMaxMaps),
                 name ? name : "?");
      continue;
    }
    auto parcels = std::make_unique<RtgParcConvertor>();
    if (parcels->load(file.mapId, file.path)) {
      convertor->addMap(file.mapId, std::move(parcels));
    } else {
      // Without its table no edge of the map has a graph node: its roads
      // cannot be routed, which the user must be able to find out.
      logWarning(Logger::instance(), false, u"Routing: the routing table %s is %hs, the map's roads are not routed.",
                 file.path.c_str(), fileExists(file.path, false) ? "refused" : "missing");
    }
  }

  // A single binding file found switches both graphs to delayed bindings.
  bool delayed = !bindingFiles.empty();
  auto basic = std::make_unique<MultiGraphData>(pool_.get(), delayed);
  auto transit = std::make_unique<MultiGraphData>(pool_.get(), delayed);
  auto basicToTransit = std::make_unique<MultiBasicToTransit>(pooledTables ? pool_.get() : nullptr);
  logDump(Logger::instance(), u"Routing: %hs delayed bindings.", delayed ? "using" : "not using");
  if (delayed) {
    // The binding files are read against the converter's list of maps, so the tables must have
    // been loaded before this step.
    basic->loadBindingInfos(bindingFiles, convertor->maps());
    transit->loadBindingInfos(bindingFiles, convertor->maps());
  }
  for (const AtlasFile& file : tables) {
    int32_t index = convertor->maps().indexOfMapId(file.mapId);
    // A map left out or refused above has no index, and so gets no graph, table or binding either.
    if (index < 0) continue;
    std::u16string folder = folderOf(file.path);
    uint32_t mapIndex = static_cast<uint32_t>(index);
    // A missing graph file is only logged: the loop goes on with the other maps and open still
    // succeeds.
    if (!basic->setGraphPath(mapIndex, folder + u"graph.bin")) {
      logWarning(Logger::instance(), false, u"Routing: the graph file %s is missing, the map's roads are not routed.",
                 (folder + u"graph.bin").c_str());
    }
    transit->setGraphPath(mapIndex, folder + u"transit.bin");
    basicToTransit->setFile(mapIndex, folder + u"bas2tra.bin");
    basic->setBinding(mapIndex, folder + u"maptie.bin", false);
    transit->setBinding(mapIndex, folder + u"transit_maptie.bin", false);
  }
  // The old tables and graphs may page through the pool: they go first.
  tables_ = std::move(basicToTransit);
  transit_ = std::move(transit);
  basic_ = std::move(basic);
  convertor_ = std::move(convertor);
  return true;
}

void RoutingProvider::loadSettings(const beacon::Doc*, const beacon::Doc& settings) {
  beacon::ROperator rtg(settings, u"/RTG");
  if (!rtg.isValid()) return;
  double urban = rtg.getDouble(u"consumption_urban", 12.5, std::nothrow);
  double extraUrban = rtg.getDouble(u"consumption_extraurban", 8.1, std::nothrow);
  limitMetres_ = rtg.getDouble(u"limit_meters", 50000.0, std::nothrow);
  limitSpeed_ = rtg.getDouble(u"limit_speed", 60.0, std::nothrow);
  expansionLimit_ = rtg.getUInt(u"limit_expansion", 10000, std::nothrow);
  uint32_t precision = rtg.getUInt(u"computation_precision", 5, std::nothrow);
  if (precision != 5) {
    // Each step of precision away from 5 scales both limits by e. Precision 6 turns 50000 m into
    // about 135914 m and 10000 expansions into 27182, while precision 4 divides by the same
    // factor. The speed limit is not scaled.
    double factor = std::exp(static_cast<double>(precision) - 5.0);
    limitMetres_ *= factor;
    expansionLimit_ = static_cast<uint32_t>(factor * expansionLimit_);
  }
  // What follows is stored in the basic graph, so before open only the search limits are taken
  // over. As open makes a new graph, the settings have to be loaded again after it.
  if (!basic_) return;
  basic_->setConsumption(urban, extraUrban);
  basic_->resetSpeeds();
  for (beacon::ROperator cls(settings, u"/ROUTING/func_class"); cls.isValid(); cls.next()) {
    uint32_t id = cls.getUIntRequired(u"id", 0);
    int32_t nonUrbanSpeed = cls.getIntRequired(u"speed_nonurban", 0);
    int32_t urbanSpeed = cls.getIntRequired(u"speed_urban", 0);
    int32_t restrictions = cls.getIntRequired(u"speed_restrictions", 0);
    double preference = cls.getDoubleRequired(u"preference", 0.0);
    basic_->setClassSpeeds(id, static_cast<uint32_t>(nonUrbanSpeed), static_cast<uint32_t>(urbanSpeed),
                           restrictions != 0);
    // The graph is given twice the value in the settings: 0.5 there is passed on as 1.
    basic_->setPreference(id, 2 * preference);
  }
}

void RoutingProvider::setRouteType(int32_t routeType, int32_t vehicle) {
  vehicle_ = vehicle;
  // A pedestrian (vehicle 2) gets route type 0 whatever was asked for. Both numbers are stored
  // without a range check, which computeRoute makes when it uses them.
  routeType_ = vehicle == 2 ? 0 : routeType;
}

// The mask is copied at once, so the pointer must not be null but need not stay valid afterwards.
void RoutingProvider::setProhibited(const uint32_t* mask) { prohibited_ = *mask; }

void RoutingProvider::setCallback(ProgressCallback function, void* context) {
  // Both are kept for later searches, so the context must stay alive until another callback
  // replaces it or no more routes are computed.
  progress_ = function;
  progressContext_ = context;
}

int32_t RoutingProvider::directedNode(const MapEdgeKey& key) const {
  // Without open graphs the answer is -1, the same as for an edge without a node, so the callers
  // need only one test.
  return convertor_ && basic_ ? convertor_->mapToGraph(key) : -1;
}

int32_t RoutingProvider::edgeNode(const MapEdgeKey& key) const {
  MapEdgeKey forward = key;
  // The direction is dropped so that both directions of an edge share the forward node, and with
  // it one length, one time and one attribute word.
  forward.direction = 0;
  return directedNode(forward);
}

// Seeds both ends with the part of their edge's cost that is travelled, searches between them,
// checks the path found and turns its nodes into items whose ends are trimmed to the points. Null
// means that there are no graphs or that one end has no graph node; an empty list means that no
// path was found.
std::unique_ptr<std::vector<RouteItem>> RoutingProvider::computeRoute(const MapEdgeKey& from, double fromFraction,
                                                                      bool bothDirections, const MapEdgeKey& to,
                                                                      double toFraction) {
  if (!convertor_ || !basic_) return nullptr;
  int32_t vehicle = normalVehicle(vehicle_);
  // A route type outside 0 to 5 is replaced by 4 for this search only; the stored value stays.
  int32_t routeType = routeType_ >= 0 && routeType_ <= 5 ? routeType_ : 4;
  fromFraction = clampFraction(fromFraction);
  toFraction = clampFraction(toFraction);
  auto seed = [&](MapEdgeKey key, double share, std::vector<SearchSeed>& seeds) {
    int32_t node = convertor_->mapToGraph(key);
    // A direction without a graph node simply adds no seed; the search needs at least one at each
    // end.
    if (node < 0) return;
    double cost = basic_->cost(static_cast<uint32_t>(routeType), static_cast<uint32_t>(vehicle), uint32_t(node));
    // Only the travelled part counts: an edge of cost 200 left forward at fraction 0.25 starts
    // with 150.
    seeds.push_back({static_cast<uint32_t>(node), static_cast<int32_t>(cost * share)});
  };
  std::vector<SearchSeed> starts;
  seed(from, startShare(from.direction, fromFraction), starts);
  if (bothDirections) {
    MapEdgeKey flipped = from;
    flipped.direction ^= 1;
    seed(flipped, startShare(flipped.direction, fromFraction), starts);
  }
  std::vector<SearchSeed> ends;
  // The destination may be reached from either side, so both directions of its edge are offered
  // and the search settles which one is used.
  for (uint8_t direction : {0, 1}) {
    MapEdgeKey end = to;
    end.direction = direction;
    seed(end, endShare(direction, toFraction), ends);
  }
  if (starts.empty() || ends.empty()) return nullptr;

  DualMegaRouting search(basic_.get(), vehicle, routeType, transit_.get(), tables_.get(), -1);
  // Graphs without an extension word know nothing of the low attribute bits.
  if (basic_->version() == 0) prohibited_ &= 0xFFFF0000;
  // The mask, the callback and the limits belong to this one search object and have to be set
  // before it runs.
  search.setProhibitedMask(prohibited_);
  if (prohibited_ != 0) logDump(Logger::instance(), u"Routing: using prohibited flags (0x%08X).", prohibited_);
  search.setCallback(progress_, progressContext_);
  search.setSearchLimits(limitMetres_, limitSpeed_, expansionLimit_);
  logDump(Logger::instance(), u"Routing: limits(%.1lf, %.1lf, %u).", limitMetres_, limitSpeed_, expansionLimit_);
  std::vector<uint32_t> nodes;
  if (sameEdge(from, to)) {
    for (const SearchSeed& start : starts) {
      // The first start direction that leads straight on to the destination gives a route of one
      // node, and no search is run.
      if (drivesOnTo(vehicle, start.node, fromFraction, toFraction)) {
        nodes.push_back(start.node);
        break;
      }
    }
    // Otherwise the path leaves the edge and comes round to it.
    search.setSeedMeetings(false);
  }
  if (nodes.empty()) search.run(starts, ends, nodes);
  if (!nodes.empty()) {
    // Only when both points lie on one edge may the path end on the node it began with.
    if (const char* fault = pathFault(nodes, starts, ends, sameEdge(from, to))) {
      basic_->reportDamage(nodes.front(), fault, __FILE__, __LINE__);
    }
  }

  auto items = std::make_unique<std::vector<RouteItem>>();
  items->reserve(nodes.size());
  for (uint32_t node : nodes) {
    MapEdgeKey key = convertor_->graphToMap(node);
    items->push_back(RouteItem{key.mapId, key.parcel, key.edge, key.direction, lengthOfNode(node),
                               timeOfNode(vehicle_, node)});
  }
  auto trim = [](RouteItem& item, double share) {
    item.length = roundedProduct(item.length, share);
    item.time = roundedProduct(item.time, share);
  };
  if (items->size() == 1) {
    // One item covers just the stretch between the points: from 0.2 to 0.7 of 100 m is 50 m.
    // Applying the start and end shares in turn would give 0.8 * 0.7, or 56 m.
    trim(items->front(), std::fabs(fromFraction - toFraction));
  } else if (items->size() > 1) {
    // These are the same shares that weighted the seeds, so the lengths and times match the
    // stretch the search paid for. A path that comes round to its own edge has that edge as two
    // items, each trimmed for its end.
    trim(items->front(), startShare(items->front().direction, fromFraction));
    trim(items->back(), endShare(items->back().direction, toFraction));
  }
  return items;
}

bool RoutingProvider::drivesOnTo(int32_t vehicle, uint32_t node, double fromFraction, double toFraction) {
  // Between equal fractions nothing is travelled, so neither the direction nor a closure matters.
  if (fromFraction == toFraction) return true;
  // Fractions grow in the direction of even nodes, so an odd node drives toward smaller ones.
  bool ahead = (node & 1) == 0 ? toFraction >= fromFraction : toFraction <= fromFraction;
  // A pedestrian walks a one-way street either way, as the search lets him.
  return ahead && (vehicle == 2 || basic_->passable(static_cast<uint32_t>(vehicle), node));
}

uint32_t RoutingProvider::lengthOfNode(uint32_t node) {
  // The graph holds tenths of a metre: 1236 becomes 124 m. Clearing the lowest bit takes the
  // length from the forward node for both directions.
  return static_cast<uint32_t>(std::floor(basic_->length(node & ~1u) / 10.0 + 0.5));
}

uint32_t RoutingProvider::timeOfNode(int32_t vehicle, uint32_t node) {
  node &= ~1u;
  double metres = basic_->length(node) / 10.0;
  uint8_t speed = basic_->speed(static_cast<uint32_t>(normalVehicle(vehicle)), node);
  // A map without a usable graph answers speed 0: no time rather than a
  // division by zero.
  if (speed == 0) return 0;
  // Dividing by 3.6 turns km/h into metres per second: 500 m at 50 km/h take 36000 ms.
  return static_cast<uint32_t>(std::floor(metres / (speed / 3.6) * 1000 + 0.5));
}

uint32_t RoutingProvider::edgeLength(const MapEdgeKey& key) {
  int32_t node = edgeNode(key);
  return node < 0 ? 0 : lengthOfNode(static_cast<uint32_t>(node));
}

uint32_t RoutingProvider::edgeTime(int32_t vehicle, const MapEdgeKey& key) {
  int32_t node = edgeNode(key);
  return node < 0 ? 0 : timeOfNode(vehicle, static_cast<uint32_t>(node));
}

void RoutingProvider::dropDamagedGraphs() {
  if (basic_) droppedGraphs_ += basic_->dropDamagedGraphs();
  if (transit_) droppedGraphs_ += transit_->dropDamagedGraphs();
}

uint32_t RoutingProvider::edgeAttributes(const MapEdgeKey& key) {
  int32_t node = edgeNode(key);
  if (node < 0) return 0;
  // Damage met while reading the word ends here: the damaged graphs are dropped and the caller
  // gets kUnreadableWord instead of an exception.
  try {
    return basic_->attributes(static_cast<uint32_t>(node));
  } catch (const GraphDamage& e) {
    NOLT_LOG_CAUGHT("GraphDamage& e", e.what());
    dropDamagedGraphs();
    return kUnreadableWord;
  }
}

std::vector<MapEdgeKey> RoutingProvider::successors(const MapEdgeKey& key) {
  std::vector<MapEdgeKey> keys;
  // The key's direction counts here, unlike in the length and time queries, since each direction
  // is a node with successors of its own.
  int32_t node = directedNode(key);
  if (node < 0) return keys;
  NodeList list;
  basic_->successors(static_cast<uint32_t>(node), list);
  for (uint32_t i = 0; i < list.count; ++i) keys.push_back(convertor_->graphToMap(list.nodes[i]));
  return keys;
}

// Tests in turn whether the target edge is closed, whether it would be entered against its
// direction, and what the turn lists of the edge being left say. Without open graphs each turn is
// allowed.
bool RoutingProvider::turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) {
  if (!convertor_ || !basic_) return true;
  int32_t toNode = directedNode(to);
  uint32_t word = toNode < 0 ? 0 : basic_->attributes(static_cast<uint32_t>(toNode));
  if (isClosed(word)) return false;
  uint32_t code = (word & edge_attr::kDirectionMask) >> edge_attr::kDirectionShift;
  // Code 0 rules out direction 1 and code 1 rules out direction 0; another code that is not a
  // closure passes both ways.
  if ((code == 0 && to.direction == 1) || (code == 1 && to.direction == 0)) return false;
  int32_t fromNode = directedNode(from);
  if (fromNode < 0 || toNode < 0) return true;
  // Without this bit the edge has no turn restrictions to look up, and both list queries are
  // spared.
  if ((basic_->attributes(static_cast<uint32_t>(fromNode)) & edge_attr::kTurnListed) == 0) return true;
  NodeList turns;
  basic_->allowedTurns(static_cast<uint32_t>(fromNode), turns);
  // A non-empty list of allowed turns decides alone: what it does not name is forbidden. Only when
  // it is empty is the list of forbidden turns asked, where what is not named is allowed.
  if (turns.count > 0) return contains(turns, static_cast<uint32_t>(toNode));
  basic_->forbiddenTurns(static_cast<uint32_t>(fromNode), turns);
  if (turns.count > 0) return !contains(turns, static_cast<uint32_t>(toNode));
  return true;
}

void RoutingProvider::blockEdge(const MapEdgeKey& key) {
  MapEdgeKey edge = key;
  edge.direction = 0;
  // Blocks are counted per edge, both directions together: an edge blocked twice opens only at the
  // second unblockEdge. A new edge enters the map with 0, and one fully unblocked stays there with
  // 0, so both take the path that closes the edge.
  int32_t& count = blocked_[edge];
  if (count > 0) {
    ++count;
    return;
  }
  count = 1;
  closeEdge(edge);
}

void RoutingProvider::unblockEdge(const MapEdgeKey& key) {
  MapEdgeKey edge = key;
  edge.direction = 0;
  auto it = blocked_.find(edge);
  // An unblock without a matching block is ignored, so the count does not fall below 0 and a later
  // block still closes the edge.
  if (it == blocked_.end() || it->second <= 0) return;
  if (--it->second == 0) reopenEdge(edge);
}

void RoutingProvider::closeEdge(const MapEdgeKey& key) {
  int32_t node = edgeNode(key);
  if (node < 0) return;
  uint32_t basicNode = static_cast<uint32_t>(node);
  // The closing bits are added to the present word, so its other attributes stay readable while
  // the edge is closed.
  basic_->overrideAttributes(basicNode, basic_->attributes(basicNode) | kClosedDirection);
  if (!transit_ || !tables_) return;
  int32_t transitNode = tables_->basicToTransit(basicNode);
  if (transitNode < 0) return;
  uint32_t transitEdge = static_cast<uint32_t>(transitNode);
  // One transit edge stands for a chain of basic edges, so closing a single link closes the whole
  // transit edge; otherwise a search could pass the closure on the transit graph.
  transit_->overrideAttributes(transitEdge, transit_->attributes(transitEdge) | kClosedDirection);
}

void RoutingProvider::reopenEdge(const MapEdgeKey& key) {
  int32_t node = edgeNode(key);
  if (node < 0) return;
  uint32_t basicNode = static_cast<uint32_t>(node);
  // The closing bits are not just cleared from the word, because the edge may have had some of
  // them set before it was closed.
  basic_->overrideAttributes(basicNode, AbstractGraphQuery::kFileAttributes);
  if (!transit_ || !tables_) return;
  int32_t transitNode = tables_->basicToTransit(basicNode);
  if (transitNode < 0) return;
  // The transit edge stays closed while another edge of its chain is.
  for (uint32_t chainNode : tables_->transitToBasic(static_cast<uint32_t>(transitNode))) {
    // The basic edge was reopened above, before this test; in the other order it would itself keep
    // the transit edge closed.
    if (isClosed(basic_->attributes(chainNode))) return;
  }
  transit_->overrideAttributes(static_cast<uint32_t>(transitNode), AbstractGraphQuery::kFileAttributes);
}

int32_t RoutingProvider::memoryUsage() {
  int64_t total = sizeof(*this);
  if (convertor_) total += convertor_->memoryUsage();
  if (basic_) total += basic_->memoryUsage();
  if (transit_) total += transit_->memoryUsage();
  if (tables_) total += tables_->memoryUsage();
  if (pool_) total += pool_->memoryUsage();
  // The sum is made in 64 bits and capped: 3000000000 bytes answer 2147483647 rather than a
  // negative number.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void RoutingProvider::releaseCache() {
  // No member is replaced here, so the provider stays open and keeps its limits and its counts of
  // blocked edges.
  if (pool_) pool_->clear();
  if (basic_) basic_->releaseRecords();
  if (transit_) transit_->releaseRecords();
}

RoutingProvider* createRoutingProvider() {
  // The old provider goes before the new one is made, so two pools are not held at once. If the
  // constructor throws, there is no current provider.
  current.reset();
  current = std::make_unique<RoutingProvider>();
  return current.get();
}

void destroyRoutingProvider() { current.reset(); }

// Null before the first createRoutingProvider and after destroyRoutingProvider; the caller does
// not own the result.
RoutingProvider* currentRoutingProvider() { return current.get(); }

}  // namespace routing
