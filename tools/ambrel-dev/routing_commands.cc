// "graph": opens a road graph file through a page pool of the provider's
// size and prints, per node, its decoded record, its successors, its turn
// lists and its costs for the route types 0, 1 and 2.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "foundation/exception.h"
#include "platform/text_codec.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"

namespace ambrel_dev {
namespace {

constexpr char kUsage[] = "usage: graph FILE NODE...\n";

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

int runGraph(const Arguments& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  try {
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
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return 1;
  }
  return 0;
}

const Registration kGraph("graph", "graph FILE NODE...   print decoded records, successors, turns and costs",
                          runGraph);

}  // namespace
}  // namespace ambrel_dev
