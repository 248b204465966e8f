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
#include <string>
#include <vector>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "platform/text_codec.h"
#include "routing/BinGraph2.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "routing/MultiGraphData.h"
#include "routing/PedestrianMode.h"

namespace ambrel_dev {
namespace {

constexpr char kUsage[] =
    "usage: graph FILE NODE...\n"
    "       graph --maps FOLDER [--type T] [--vehicle V] [--mode M] [--access 0|1] [--mask M] NODE...\n";

bool parseNode(const std::string& text, uint32_t& node) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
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
  NodeList list;
  graph.successors(node, list);
  printList("successors", list);
  graph.allowedTurns(node, list);
  printList("allowed", list);
  graph.forbiddenTurns(node, list);
  printList("forbidden", list);
  std::printf("  costs: %" PRId32 " %" PRId32 " %" PRId32 "\n", graph.cost(0, 0, node), graph.cost(1, 0, node),
              graph.cost(2, 0, node));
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
    if (MultiGraphData::mapIndexOf(list.nodes[i]) != MultiGraphData::mapIndexOf(node)) border.append(list.nodes[i]);
  }
  printList("other maps", border);
  NodeList forward;
  NodeList backward;
  if (options.vehicle == 2) {
    PedestrianMode::Forward(&graph).neighbours(node, forward);
    PedestrianMode::Backward(&graph).neighbours(node, backward);
  } else {
    BinGraph2 f(&graph, int32_t(options.type), int32_t(options.vehicle), int32_t(options.mode));
    BinGraph2Inverse b(&graph, int32_t(options.type), int32_t(options.vehicle), int32_t(options.mode));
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
  size_t i = 2;
  for (bool matched = true; matched && i + 1 < args.size();) {
    matched = false;
    for (const Option& option : known) {
      if (args[i] != option.name) continue;
      if (!parseNode(args[i + 1], *option.value)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
      }
      i += 2;
      matched = true;
      break;
    }
  }
  if (i >= args.size()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  std::u16string folder = platform::utf8ToUtf16(args[1]) + u"/";
  std::vector<std::u16string> maps;
  listDirectory(maps, folder, u"*", true);
  MemPool2 pool(1 << 20, 4);
  MultiGraphData graph(&pool, false);
  uint32_t index = 0;
  for (const std::u16string& map : maps) {
    if (!fileExists(folder + map, true)) continue;
    graph.setGraphPath(index, folder + map + u"/graph.bin");
    graph.setBinding(index, folder + map + u"/maptie.bin", false);
    ++index;
  }
  for (; i < args.size(); ++i) {
    uint32_t node = 0;
    if (!parseNode(args[i], node)) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    printMapsNode(graph, options, node);
  }
  return 0;
}

int runFile(const Arguments& args) {
  MemPool2 pool(1 << 20, 4);
  GraphData2 graph;
  if (!graph.open(platform::utf8ToUtf16(args[0]), &pool)) {
    std::fprintf(stderr, "graph: cannot open %s as a road graph\n", args[0].c_str());
    return 1;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t node = 0;
    if (!parseNode(args[i], node)) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    printNode(graph, node);
  }
  return 0;
}

int runGraph(const Arguments& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Graph reads that fail throw plain texts.
  try {
    return args[0] == "--maps" ? runMaps(args) : runFile(args);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (const char* text) {
    std::fprintf(stderr, "%s\n", text);
  }
  return 1;
}

const Registration kGraph("graph",
                          "graph FILE NODE... | --maps FOLDER ...   print records, successors, turns, costs, adjacency",
                          runGraph);

}  // namespace
}  // namespace ambrel_dev
