/*
 * Builds graph descriptions as JSON text and turns them into opened graphs. Edge objects and the
 * speed table are plain strings that are joined into one description, which the Python writer
 * converts to a binary file for the graph to open. Nothing here parses the text, so malformed
 * members surface only when the writer runs.
 */
#include "routing/graph_fixture.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace graph_fixture {

std::string writeGraph(const testsupport::TempDir& dir, const std::string& name, const std::string& description) {
  std::string json = dir.file(name + ".json");
  std::string bin = dir.file(name + ".bin");
  testsupport::writeFile(json, description);
  testsupport::CommandResult r =
      testsupport::runCommand("/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py") +
                              " " + testsupport::shellQuote(json) + " " + testsupport::shellQuote(bin));
  EXPECT_EQ(r.exitCode, 0) << "mkgraph.py failed on " << description;
  // The path is returned even after a failed run, since EXPECT does not stop the function.
  return bin;
}

bool generate(const std::string& script, const std::string& folder, int count, int seed) {
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(std::string(AMBREL_TEST_DATA_DIR "/") + script) + " " +
      testsupport::shellQuote(folder) + " " + std::to_string(count) + " " + std::to_string(seed));
  return r.exitCode == 0;
}

// Numbers are written in decimal, so 0x20000 appears as 131072. The extra members are appended
// verbatim and must not begin with a comma.
std::string edge(int from, int to, unsigned length, unsigned attributes, const std::string& more) {
  std::string text = "{\"from\": " + std::to_string(from) + ", \"to\": " + std::to_string(to) +
                     ", \"length\": " + std::to_string(length) + ", \"attr\": " + std::to_string(attributes);
  if (!more.empty()) text += ", " + more;
  return text + "}";
}

std::string describe(int version, const std::vector<std::string>& edges, const std::string& more) {
  std::string text = "{\"version\": " + std::to_string(version) + ", \"edges\": [";
  for (size_t i = 0; i < edges.size(); ++i) text += (i ? ", " : "") + edges[i];
  text += "]";
  if (!more.empty()) text += ", " + more;
  return text + "}";
}

std::string speeds(const std::vector<std::pair<int, int>>& entries, int fill) {
  std::vector<int> table(256, fill);
  // A later entry for the same index replaces an earlier one; indexes must stay within 0 to 255.
  for (auto [index, speed] : entries) table[index] = speed;
  std::string text = "\"speeds\": [";
  for (int i = 0; i < 256; ++i) text += (i ? ", " : "") + std::to_string(table[i]);
  return text + "]";
}

OpenGraph::OpenGraph(const std::string& path) { opened = graph.open(platform::utf8ToUtf16(path), pool.get()); }

// The two pointers select vector's range constructor, so the result is a copy that survives reuse
// of the list.
std::vector<uint32_t> listOf(const NodeList& list) { return {list.nodes, list.nodes + list.count}; }

}  // namespace graph_fixture
