// "route search": runs route searches over a folder of maps ("route
// compute", the routing provider's route, lives beside it).
// "graph": opens a road graph file through a page pool of the provider's
// size and prints, per node, its decoded record, its successors, its turn
// lists and its costs for the route types 0, 1 and 2. Over a folder of maps
// (each sub-folder one map, in name order, with its "graph.bin" and
// "maptie.bin") it prints per global node its successors, those that cross
// a border, and the search adjacency's neighbours for the given options.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "platform/text_codec.h"
#include "routing/BinGraph2.h"
#include "routing/DualMegaRouting.h"
#include "routing/DualRouting.h"
#include "routing/DualSearchStores.h"
#include "routing/PackedRepository.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "routing/MultiGraphData.h"
#include "routing/PedestrianMode.h"

namespace ambrel_dev {

// Provides the "route" and "graph" commands. The first passes compute, plan and snap to their own
// functions and runs the search cases itself; the second prints nodes of one graph file or of a
// folder of maps. Both folder forms fill their graph set through addMaps, so a node number means
// the same node in either. Usage errors and malformed input answer 2, while files that cannot be
// opened and graph reads that throw answer 1.
int runRouteCompute(const Arguments& args);
int runRoutePlan(const Arguments& args);
int runRouteSnap(const Arguments& args);

namespace {

constexpr char kRoutingUsage[] =
    "usage: graph FILE NODE...\n"
    "       graph --maps FOLDER [--type T] [--vehicle V] [--mode M] [--access 0|1] [--mask M] NODE...\n";

bool parseNode(const std::string& text, uint32_t& node) {
  if (text.empty()) return false;
  // strtoull reports overflow only through errno and does not reset it, so an old value must be
  // cleared first.
  errno = 0;
  char* end = nullptr;
  // Base 0 accepts prefixes: "0x10" is 16 and "010" is 8. Seed costs and the adjacency options are
  // read this way too.
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // The minus sign is refused because strtoull would negate the number as unsigned instead of
  // failing.
  if (errno != 0 || *end != '\0' || v > UINT32_MAX || text[0] == '-') return false;
  node = static_cast<uint32_t>(v);
  return true;
}

void printList(const char* label, const NodeList& list) {
  std::printf("  %s:", label);
  for (uint32_t i = 0; i < list.count; ++i) std::printf(" %" PRIu32, list.nodes[i]);
  std::printf("\n");
}

void printNode(GraphData2& graph, uint32_t node) {
  EdgeRecord record = graph.readEdge(node);
  std::printf("node %" PRIu32 "\n", node);
  std::printf("  record: length %" PRIu32 " attributes 0x%08" PRIX32 " next0 %" PRIu32 " next1 %" PRIu32 "\n",
              record.length, record.attributes, record.next[0], record.next[1]);
  // One list serves all three queries, so each result is printed before the next call reuses it.
  NodeList list;
  graph.successors(node, list);
  printList("successors", list);
  graph.allowedTurns(node, list);
  printList("allowed", list);
  graph.forbiddenTurns(node, list);
  printList("forbidden", list);
  // The first argument is the route type and the second the vehicle, held at 0 here.
  std::printf("  costs: %" PRId32 " %" PRId32 " %" PRId32 "\n", graph.cost(0, 0, node), graph.cost(1, 0, node),
              graph.cost(2, 0, node));
}

// Maps of a folder (each sub-folder one map, in name order) into a graph set.
void addMaps(const std::u16string& folder, MultiGraphData& graph) {
  std::vector<std::u16string> maps;
  listDirectory(maps, folder, u"*", true);
  // Counts only the maps kept. If b is passed over among a, b and c, then a is map 0 and c is map
  // 1, and node numbers follow that count.
  uint32_t index = 0;
  for (const std::u16string& map : maps) {
    if (!fileExists(folder + map, true)) continue;
    // Graph and border file must go in under the same index, as they describe the same map.
    graph.setGraphPath(index, folder + map + u"/graph.bin");
    graph.setBinding(index, folder + map + u"/maptie.bin", false);
    ++index;
  }
}

// The adjacency options of the folder form.
struct AdjacencyOptions {
  uint32_t type = 1;
  uint32_t vehicle = 0;
  uint32_t mode = 0;
  uint32_t access = 0;
  uint32_t mask = 0;
};

void printMapsNode(MultiGraphData& graph, const AdjacencyOptions& options, uint32_t node) {
  std::printf("node %" PRIu32 " (map %" PRIu32 ", local %" PRIu32 ")\n", node, MultiGraphData::mapIndexOf(node),
              MultiGraphData::localOf(node));
  NodeList list;
  graph.successors(node, list);
  printList("successors", list);
  NodeList border;
  for (uint32_t i = 0; i < list.count; ++i) {
    // A successor whose map index differs from the node's own lies across a border.
    if (MultiGraphData::mapIndexOf(list.nodes[i]) != MultiGraphData::mapIndexOf(node)) border.append(list.nodes[i]);
  }
  printList("other maps", border);
  NodeList forward;
  NodeList backward;
  // Vehicle 2 uses the pedestrian adjacencies, which take the graph alone, so the type, mode,
  // access and mask options have no effect on it.
  if (options.vehicle == 2) {
    PedestrianMode::Forward(&graph).neighbours(node, forward);
    PedestrianMode::Backward(&graph).neighbours(node, backward);
  } else {
    BinGraph2 f(&graph, int32_t(options.type), int32_t(options.vehicle), int32_t(options.mode));
    BinGraph2Inverse b(&graph, int32_t(options.type), int32_t(options.vehicle), int32_t(options.mode));
    // Both directions must get the same mask and flag before they are asked for neighbours, or the
    // two lists would describe different conditions.
    for (VehicleAdjacency* adjacency : {static_cast<VehicleAdjacency*>(&f), static_cast<VehicleAdjacency*>(&b)}) {
      adjacency->setProhibitedMask(options.mask);
      adjacency->setAccessFlag(options.access != 0);
    }
    f.neighbours(node, forward);
    b.neighbours(node, backward);
  }
  printList("forward", forward);
  printList("backward", backward);
}

int runMaps(const Arguments& args) {
  AdjacencyOptions options;
  struct Option {
    const char* name;
    uint32_t* value;
  };
  const Option known[] = {{"--type", &options.type}, {"--vehicle", &options.vehicle}, {"--mode", &options.mode},
                          {"--access", &options.access}, {"--mask", &options.mask}};
  // The first two words are "--maps" and the folder.
  size_t i = 2;
  // Options may come in any order, and a repeated one takes its last value. The first word that
  // matches none ends the loop and begins the nodes; the bound on i ensures that a value follows
  // each name.
  for (bool matched = true; matched && i + 1 < args.size();) {
    matched = false;
    for (const Option& option : known) {
      if (args[i] != option.name) continue;
      if (!parseNode(args[i + 1], *option.value)) {
        std::fprintf(stderr, "%s", kRoutingUsage);
        return 2;
      }
      i += 2;
      matched = true;
      break;
    }
  }
  // The options have used up every word, so no node is left to print.
  if (i >= args.size()) {
    std::fprintf(stderr, "%s", kRoutingUsage);
    return 2;
  }
  // Declared ahead of the graph that points to it, so that it is destroyed after it.
  MemPool2 pool(1 << 20, 4);
  MultiGraphData graph(&pool, false);
  addMaps(platform::utf8ToUtf16(args[1]) + u"/", graph);
  for (; i < args.size(); ++i) {
    uint32_t node = 0;
    // Nodes are parsed as they are reached, so those before a bad one have already been printed.
    if (!parseNode(args[i], node)) {
      std::fprintf(stderr, "%s", kRoutingUsage);
      return 2;
    }
    printMapsNode(graph, options, node);
  }
  return 0;
}

int runFile(const Arguments& args) {
  // The pool must outlive the graph opened over it, hence this order of declaration.
  MemPool2 pool(1 << 20, 4);
  GraphData2 graph;
  if (!graph.open(platform::utf8ToUtf16(args[0]), &pool)) {
    std::fprintf(stderr, "graph: cannot open %s as a road graph\n", args[0].c_str());
    return 1;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t node = 0;
    if (!parseNode(args[i], node)) {
      std::fprintf(stderr, "%s", kRoutingUsage);
      return 2;
    }
    printNode(graph, node);
  }
  return 0;
}

int runGraph(const Arguments& args) {
  // Both forms need at least two words, which lets runMaps and runFile read the first ones
  // unchecked.
  if (args.size() < 2) {
    std::fprintf(stderr, "%s", kRoutingUsage);
    return 2;
  }
  // Graph reads that fail throw GraphDamage, a nolt::exception.
  try {
    return args[0] == "--maps" ? runMaps(args) : runFile(args);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  // Reached only after an exception was caught.
  return 1;
}

// "NODE:COST ..." words.
bool parseSeeds(const std::string& text, std::vector<SearchSeed>& seeds) {
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    size_t colon = word.find(':');
    uint32_t node = 0;
    uint32_t cost = 0;
    // The cost must fit the seed's signed 32 bits. "12:300 0x20:0" gives node 12 at cost 300 and
    // node 32 at cost 0.
    if (colon == std::string::npos || !parseNode(word.substr(0, colon), node) ||
        !parseNode(word.substr(colon + 1), cost) || cost > INT32_MAX) {
      return false;
    }
    seeds.push_back({node, int32_t(cost)});
  }
  // Text without any seed is malformed too, since a search needs both a start and an end.
  return !seeds.empty();
}

// One case: "TYPE VEHICLE MASK URBAN EXTRA [mega] | STARTS | ENDS"; prints
// the node path from a start to an end and its total (the start seed's
// cost, the cost of every later node, the end seed's cost), or "no path".
bool runCase(MultiGraphData& graph, const std::string& line) {
  size_t bar1 = line.find('|');
  // A line with no bar or only one leaves this at npos and is refused.
  size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return false;
  std::istringstream head(line.substr(0, bar1));
  uint32_t type = 0, vehicle = 0, mask = 0;
  double urban = 0, extra = 0;
  std::string engine;
  if (!(head >> type >> vehicle >> mask >> urban >> extra) || type > 5 || vehicle > 2) return false;
  // The engine word is optional: when it is absent the read fails and leaves the string empty,
  // which selects the plain search.
  head >> engine;
  std::vector<SearchSeed> starts;
  std::vector<SearchSeed> ends;
  if (!parseSeeds(line.substr(bar1 + 1, bar2 - bar1 - 1), starts) || !parseSeeds(line.substr(bar2 + 1), ends)) {
    return false;
  }
  // The graph is shared by all cases, so each case sets its own values before searching.
  graph.setConsumption(urban, extra);
  std::vector<uint32_t> path;
  if (engine == "mega") {
    // Vehicle comes before type here, the reverse of the order BinGraph2 takes.
    DualMegaRouting routing(&graph, int32_t(vehicle), int32_t(type), nullptr, nullptr, -1);
    routing.setProhibitedMask(mask);
    routing.run(starts, ends, path);
  } else {
    BinGraph2 forward(&graph, int32_t(type), int32_t(vehicle), 0);
    BinGraph2Inverse backward(&graph, int32_t(type), int32_t(vehicle), 0);
    // Forward and backward halves need the same mask, or they would search different networks.
    forward.setProhibitedMask(mask);
    backward.setProhibitedMask(mask);
    // Fresh stores for each case, so nothing is carried over from the search before.
    DualSearchStores stores(&graph);
    DualRouting routing(&forward, &stores.forwardStore, &stores.forwardQueue, &backward, &stores.backwardStore,
                        &stores.backwardQueue, 0, DualRouting::kNoStepLimit);
    routing.run(starts, ends, path);
  }
  // Finding no path is a valid result and answers true; false is kept for malformed lines.
  if (path.empty()) {
    std::printf("no path\n");
    return true;
  }
  // When a node is seeded more than once the cheapest seed counts: "5:40 5:10" gives 10 for node
  // 5.
  auto seedCost = [](const std::vector<SearchSeed>& seeds, uint32_t node) {
    int64_t best = 0;
    bool found = false;
    for (const SearchSeed& seed : seeds) {
      if (seed.node == node && (!found || seed.cost < best)) best = seed.cost;
      found = found || seed.node == node;
    }
    return best;
  };
  // The first node's own cost is left out, as its seed stands for it. With a start seed of 10,
  // later nodes costing 5 and 7 and an end seed of 3, the total is 25.
  int64_t total = seedCost(starts, path.front()) + seedCost(ends, path.back());
  std::printf("path");
  for (size_t i = 0; i < path.size(); ++i) {
    std::printf(" %" PRIu32, path[i]);
    if (i > 0) total += graph.cost(type, vehicle, path[i]);
  }
  std::printf(" | %lld\n", static_cast<long long>(total));
  return true;
}

int runRoute(const Arguments& args) {
  // The sub-command word stays in the arguments, which is why those functions start reading at
  // index 1.
  if (!args.empty() && args[0] == "compute") return runRouteCompute(args);
  if (!args.empty() && args[0] == "plan") return runRoutePlan(args);
  if (!args.empty() && args[0] == "snap") return runRouteSnap(args);
  if (args.size() != 3 || args[0] != "search") {
    std::fprintf(stderr,
                 "usage: route search FOLDER CASES\n"
                 "       route compute --atlas FILE --type T --vehicle V (FROM TO | --pairs FILE) [--both]\n"
                 "       route plan --atlas FILE --style FILE [--type T] [--items] (PLACE PLACE... | --pairs FILE)\n"
                 "       route snap --atlas FILE --style FILE X,Y...\n");
    return 2;
  }
  std::ifstream cases(args[2]);
  if (!cases) {
    std::fprintf(stderr, "route: cannot read %s\n", args[2].c_str());
    return 1;
  }
  MemPool2 pool(1 << 20, 4);
  MultiGraphData graph(&pool, false);
  addMaps(platform::utf8ToUtf16(args[1]) + u"/", graph);
  try {
    for (std::string line; std::getline(cases, line);) {
      // Blank lines are skipped, including those holding only a carriage return.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      // A malformed case stops the run, but the results of the cases before it have been printed.
      if (!runCase(graph, line)) {
        std::fprintf(stderr, "route: bad case: %s\n", line.c_str());
        return 2;
      }
    }
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// An object at namespace scope, so the command registers itself during static initialisation with
// no call from this code.
const Registration kRoute("route",
                          "route search FOLDER CASES | compute --atlas FILE --type T --vehicle V (FROM TO | --pairs "
                          "FILE) [--both] | plan --atlas FILE --style FILE [--type T] [--items] (PLACE PLACE... | "
                          "--pairs FILE) | snap --atlas FILE --style FILE X,Y...   "
                          "run route searches (DualRouting, or the whole search with 'mega'), the provider's route, "
                          "a route between places with its manoeuvres, or routing points snapped with their names",
                          runRoute);

const Registration kGraph("graph",
                          "graph FILE NODE... | --maps FOLDER ...   print records, successors, turns, costs, adjacency",
                          runGraph);

}  // namespace
}  // namespace ambrel_dev
