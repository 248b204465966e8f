// Road graph files for the tests, written by tools/fixtures/mkgraph.py from
// JSON descriptions.
#ifndef AMBREL_TESTS_ROUTING_GRAPH_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_GRAPH_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "routing/GraphDamage.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "support/test_support.h"

namespace graph_fixture {

// Writes `description` to <name>.json in `dir` and runs mkgraph.py on it;
// answers the graph file's path (<name>.bin). Fails the test when the
// writer fails.
std::string writeGraph(const testsupport::TempDir& dir, const std::string& name, const std::string& description);

// Runs one of the random-graph scripts of this folder (SCRIPT FOLDER COUNT
// SEED); true when it succeeded.
bool generate(const std::string& script, const std::string& folder, int count, int seed);

// A JSON edge object.
std::string edge(int from, int to, unsigned length, unsigned attributes, const std::string& more = "");

// A description of the given version with the given edges (JSON objects)
// and extra top-level members (each "\"key\": value").
std::string describe(int version, const std::vector<std::string>& edges, const std::string& more = "");

// A speed table (256 entries of `fill`) with some entries set.
std::string speeds(const std::vector<std::pair<int, int>>& entries, int fill = 50);

// A pool of the provider's size and a graph opened through it.
struct OpenGraph {
  std::unique_ptr<MemPool2> pool = std::make_unique<MemPool2>(1 << 20, 4);
  GraphData2 graph;
  bool opened = false;
  explicit OpenGraph(const std::string& path);
};

std::vector<uint32_t> listOf(const NodeList& list);

// The read-failure text of the damage a graph call throws, or "no error".
template <typename Action>
std::string plainErrorOf(Action&& action) {
  try {
    action();
  } catch (const GraphDamage& e) {
    return e.failure();
  }
  return "no error";
}

}  // namespace graph_fixture

#endif  // AMBREL_TESTS_ROUTING_GRAPH_FIXTURE_H_
