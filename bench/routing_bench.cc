// Routing: the page pool's hits and misses, successors on a grid graph,
// successors and search adjacency over a grid cut into four maps, the
// search's queue and store, the settle rate of the bidirectional search, and
// whole searches corner to corner, plain and over a transit overlay.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "routing/BasicToTransitPacked.h"
#include "routing/BinGraph2.h"
#include "routing/DualMegaRouting.h"
#include "routing/DualRouting.h"
#include "routing/FastPriorityQueue.h"
#include "routing/DualSearchStores.h"
#include "routing/PackedRepository.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "routing/MultiGraphData.h"

namespace {

// A folder under the temporary folder, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/ambrel-routing-bench-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

ScratchFolder& scratch() {
  static ScratchFolder folder;
  return folder;
}

// A file of `bytes` bytes, written once.
std::string plainFile(const std::string& name, size_t bytes) {
  std::string path = scratch().path() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 16, 7);
  for (size_t done = 0; done < bytes; done += block.size()) out.write(block.data(), std::streamsize(block.size()));
  return path;
}

// A rows x cols grid graph written by the fixture tools, once per size
// (a benchmark function runs several times). `connected` leaves out
// access-only roads and edges closed both ways, so that corner reaches
// corner.
std::string gridGraph(int rows, int cols, bool connected = false) {
  std::string base = scratch().path() + "/grid" + std::to_string(rows) + "x" + std::to_string(cols) +
                     (connected ? "c" : "");
  static std::map<std::string, bool> written;
  if (written[base]) return base + ".bin";
  std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows " +
                        std::to_string(rows) + " --cols " + std::to_string(cols) +
                        (connected ? " --no-access --no-closed" : "") + " > " + base +
                        ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py " + base +
                        ".json " + base + ".bin";
  if (std::system(command.c_str()) != 0) std::abort();
  written[base] = true;
  return base + ".bin";
}

// A rows x rows grid without access-only roads and closed edges, with a
// transit overlay on every k-th line, as map folder m0 of the returned
// folder; written once per size.
std::string overlayGrid(int rows, int k) {
  std::string base = scratch().path() + "/overlay" + std::to_string(rows) + "k" + std::to_string(k);
  static std::map<std::string, bool> written;
  if (written[base]) return base;
  std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows " +
                        std::to_string(rows) + " --cols " + std::to_string(rows) + " --overlay " + std::to_string(k) +
                        " --no-access --no-closed > " + base + ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR
                        "/tools/fixtures/mkgraph.py --atlas " + base + ".json " + base;
  if (std::system(command.c_str()) != 0) std::abort();
  written[base] = true;
  return base;
}

// The seeds at the two corners of a rows x rows grid: node 0 leaves the
// first corner; the last horizontal edge of the last row ends at the other.
std::vector<SearchSeed> firstCorner() { return {{0, 0}, {1, 0}}; }
std::vector<SearchSeed> lastCorner(int rows) {
  const uint32_t last = 2 * uint32_t(rows * (rows - 1) - 1);
  return {{last, 0}, {last + 1, 0}};
}

// A rows x cols grid cut into `maps` maps, as map folders m0, m1, ...
std::string gridAtlas(int rows, int cols, int maps) {
  std::string base = scratch().path() + "/atlas" + std::to_string(rows) + "x" + std::to_string(cols);
  std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows " +
                        std::to_string(rows) + " --cols " + std::to_string(cols) + " --maps " +
                        std::to_string(maps) + " > " + base + ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR
                        "/tools/fixtures/mkgraph.py --atlas " + base + ".json " + base;
  if (std::system(command.c_str()) != 0) std::abort();
  return base;
}

// The 300 x 300 grid in four maps, every graph and border table loaded.
struct FourMaps {
  MemPool2 pool{1 << 20, 4};
  MultiGraphData graph{&pool, false};
  std::vector<uint32_t> nodes;
  FourMaps() {
    static std::string folder = gridAtlas(300, 300, 4);
    for (uint32_t i = 0; i < 4; ++i) {
      std::string map = folder + "/m" + std::to_string(i) + "/";
      graph.setGraphPath(i, platform::utf8ToUtf16(map + "graph.bin"));
      graph.setBinding(i, platform::utf8ToUtf16(map + "maptie.bin"), false);
      for (uint32_t n = 0; n < 2 * graph.graphFor(i)->edgeCount(); ++n) nodes.push_back(MultiGraphData::globalNode(i, n));
    }
    NodeList list;
    for (uint32_t n : nodes) graph.successors(n, list);
  }
};

void BM_MultiGraphSuccessors(benchmark::State& state) {
  FourMaps maps;
  NodeList list;
  size_t i = 0;
  for (auto _ : state) {
    maps.graph.successors(maps.nodes[i], list);
    benchmark::DoNotOptimize(list.count);
    if (++i == maps.nodes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultiGraphSuccessors);

void BM_BinGraphNeighbours(benchmark::State& state) {
  FourMaps maps;
  BinGraph2 adjacency(&maps.graph, 1, 0, 0);
  NodeList list;
  size_t i = 0;
  for (auto _ : state) {
    adjacency.neighbours(maps.nodes[i], list);
    benchmark::DoNotOptimize(list.count);
    if (++i == maps.nodes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BinGraphNeighbours);

// Records of `size` bytes within 4 MB of a file, all cached.
void BM_PoolReadHits(benchmark::State& state) {
  static std::string path = plainFile("hits", 4 << 20);
  const uint32_t size = static_cast<uint32_t>(state.range(0));
  MemPool2 pool(1 << 20, 4);
  int32_t file = pool.registerFile(platform::utf8ToUtf16(path), 0, nullptr);
  const uint32_t records = (4u << 20) / size;
  unsigned char record[16];
  for (uint32_t i = 0; i < records; ++i) pool.read(file, i * size, record, size);
  uint32_t i = 0;
  for (auto _ : state) {
    pool.read(file, (i * 2654435761u % records) * size, record, size);
    benchmark::DoNotOptimize(record);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolReadHits)->Arg(10)->Arg(16);

// Every read a miss: a 64 MB file (in the OS cache) through one 16 KiB chunk.
void BM_PoolReadMisses(benchmark::State& state) {
  static std::string path = plainFile("misses", 64 << 20);
  MemPool2 pool(16384, 1);
  int32_t file = pool.registerFile(platform::utf8ToUtf16(path), 0, nullptr);
  uint32_t page = 0;
  unsigned char record[16];
  for (auto _ : state) {
    pool.read(file, page * 4096, record, 16);
    page = (page + 5) % (16384);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolReadMisses);

// Successors of every node in turn, the graph resident in the 4 MB pool.
void BM_GraphSuccessors(benchmark::State& state) {
  static std::string path = gridGraph(300, 300);
  MemPool2 pool(1 << 20, 4);
  GraphData2 graph;
  if (!graph.open(platform::utf8ToUtf16(path), &pool)) std::abort();
  const uint32_t nodes = 2 * graph.edgeCount();
  NodeList list;
  for (uint32_t n = 0; n < nodes; ++n) graph.successors(n, list);
  uint32_t n = 0;
  for (auto _ : state) {
    graph.successors(n, list);
    benchmark::DoNotOptimize(list.count);
    if (++n == nodes) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GraphSuccessors);

void BM_QueuePushPop(benchmark::State& state) {
  FastPriorityQueue queue;
  uint32_t x = 1;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    queue.push({x, int32_t(x >> 8), 0});
  }
  QueueEntry entry;
  for (auto _ : state) {
    x = x * 1103515245 + 12345;
    queue.push({x, int32_t(x >> 8), 0});
    queue.pop(entry);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueuePushPop);

// A neighbour index of four fixed neighbours.
class FourIndex : public PackedRepository::AGraphIndex {
 public:
  void neighbours(uint32_t node, NodeList& out) override {
    out.clear();
    for (uint32_t i = 1; i <= 4; ++i) out.append(node + i);
  }
};

void BM_StoreStore(benchmark::State& state) {
  FourIndex index;
  PackedRepository store(&index);
  uint32_t node = 0;
  for (auto _ : state) {
    store.store({node, QueueEntry::kNoPredecessor});
    node = (node + 7) & 0xFFFFF;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreStore);

void BM_StoreLookup(benchmark::State& state) {
  FourIndex index;
  PackedRepository store(&index);
  for (uint32_t node = 0; node < (1u << 20); ++node) store.store({node, node + 3});
  StoredNode out;
  uint32_t node = 0;
  for (auto _ : state) {
    store.lookup(node, out);
    benchmark::DoNotOptimize(out.predecessor);
    node = (node + 7) & 0xFFFFF;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreLookup);

// DualRouting alone, type 0 corner to corner of a rows x rows grid read
// through the 4 MB pool; items are the nodes settled by both sides.
void BM_DualRoutingSettleRate(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::string path = gridGraph(rows, rows, true);
  MemPool2 pool(1 << 20, 4);
  MultiGraphData graph(&pool, false);
  graph.setGraphPath(0, platform::utf8ToUtf16(path));
  BinGraph2 forward(&graph, 0, 0, 0);
  BinGraph2Inverse backward(&graph, 0, 0, 0);
  DualSearchStores stores(&graph);
  DualRouting routing(&forward, &stores.forwardStore, &stores.forwardQueue, &backward, &stores.backwardStore,
                      &stores.backwardQueue, 0, DualRouting::kNoStepLimit);
  std::vector<uint32_t> result;
  for (auto _ : state) {
    if (!routing.run(firstCorner(), lastCorner(rows), result)) state.SkipWithError("no route");
    benchmark::DoNotOptimize(result.size());
  }
  int64_t settled = 0;
  for (uint32_t n = 0; n < 2 * graph.graphFor(0)->edgeCount(); ++n) {
    settled += stores.forwardStore.contains(n) + stores.backwardStore.contains(n);
  }
  state.SetItemsProcessed(state.iterations() * settled);
  state.counters["settled"] = double(settled);
  state.counters["graph_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
}
// 200 x 200 fits the pool; 425 x 425 is about twice its size.
BENCHMARK(BM_DualRoutingSettleRate)->Arg(200)->Arg(425)->Unit(benchmark::kMillisecond);

// Type-0 route corner to corner of a rows x rows grid through the
// two-level search.
void BM_MegaCornerToCorner(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::string path = gridGraph(rows, rows, true);
  MemPool2 pool(1 << 20, 4);
  MultiGraphData graph(&pool, false);
  graph.setGraphPath(0, platform::utf8ToUtf16(path));
  std::vector<uint32_t> result;
  for (auto _ : state) {
    DualMegaRouting routing(&graph, 0, 0, nullptr, nullptr, -1);
    if (!routing.run(firstCorner(), lastCorner(rows), result)) state.SkipWithError("no route");
    benchmark::DoNotOptimize(result.size());
  }
}
BENCHMARK(BM_MegaCornerToCorner)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond);

// Type-4 route corner to corner of a rows x rows grid with a transit overlay
// on every 10th line: the local search, the transit search and the splice.
void BM_MegaTransitCornerToCorner(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::string folder = overlayGrid(rows, 10);
  MemPool2 pool(1 << 20, 4);
  MultiGraphData basic(&pool, false);
  MultiGraphData transit(&pool, false);
  basic.setGraphPath(0, platform::utf8ToUtf16(folder + "/m0/graph.bin"));
  transit.setGraphPath(0, platform::utf8ToUtf16(folder + "/m0/transit.bin"));
  BasicToTransitPacked tables(0);
  if (!tables.load(0, platform::utf8ToUtf16(folder + "/m0/bas2tra.bin"))) std::abort();
  std::vector<uint32_t> result;
  for (auto _ : state) {
    DualMegaRouting routing(&basic, 0, 4, &transit, &tables, -1);
    if (!routing.run(firstCorner(), lastCorner(rows), result)) state.SkipWithError("no route");
    benchmark::DoNotOptimize(result.size());
  }
}
BENCHMARK(BM_MegaTransitCornerToCorner)->Arg(700)->Unit(benchmark::kMillisecond);

}  // namespace
