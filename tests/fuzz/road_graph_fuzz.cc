// A routing graph file ("graph.bin") and a basic-to-transit table
// ("bas2tra.bin"): every query of the first 4096 edges and nodes.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "routing/BasicToTransitPacked.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"

namespace {

constexpr std::uint32_t kAsked = 4096;

void queryGraph(GraphData2& graph) {
  const std::uint32_t edges = graph.edgeCount() < kAsked ? graph.edgeCount() : kAsked;
  NodeList nodes;
  SuccessorRing ring;
  for (std::uint32_t node = 0; node < 2 * edges; ++node) {
    graph.readEdge(node);
    graph.length(node);
    graph.attributes(node);
    graph.topBit(node);
    for (std::uint32_t vehicle = 0; vehicle < 4; ++vehicle) {
      graph.speed(vehicle, node);
      graph.passable(vehicle, node);
      graph.cost(vehicle % 3, vehicle, node);
    }
    nodes.clear();
    graph.successors(node, nodes);
    graph.successorRing(node % 3, 0, node, ring);
    nodes.clear();
    graph.allowedTurns(node, nodes);
    nodes.clear();
    graph.forbiddenTurns(node, nodes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"graph.bin", "bas2tra.bin"});
  fuzzfiles::expectCleanRead([] {
    MemPool2 pool(16384, 4);
    GraphData2 graph;
    if (graph.open(fuzzfiles::pathOf("graph.bin"), &pool)) queryGraph(graph);
  });
  fuzzfiles::expectCleanRead([] {
    BasicToTransitPacked table(0);
    if (!table.load(0, fuzzfiles::pathOf("bas2tra.bin"))) return;
    for (std::uint32_t node = 0; node < kAsked; ++node) {
      table.basicToTransit(node);
      table.transitToBasic(node);
    }
  });
  return 0;
}
