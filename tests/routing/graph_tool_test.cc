// ambrel-dev graph over a folder of maps: a grid cut into three maps by the
// grid generator, against adjacency.py on the same description.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/test_support.h"

namespace {

std::string python() { return "/usr/bin/python3 "; }
std::string tool(const char* name) { return testsupport::shellQuote(std::string(AMBREL_SOURCE_DIR "/tools/fixtures/") + name); }

TEST(GraphToolTest, SplitGridJoinsItsMapsAtTheCuts) {
  testsupport::TempDir dir;
  std::string json = dir.file("atlas.json");
  std::string folder = dir.file("atlas");
  testsupport::CommandResult made = testsupport::runCommand(
      python() + tool("gridgen.py") + " --rows 4 --cols 6 --seed 3 --maps 3 --names germany_ta,france_ta,italy_ta > " +
      testsupport::shellQuote(json) + " && " + python() + tool("mkgraph.py") + " --atlas " +
      testsupport::shellQuote(json) + " " + testsupport::shellQuote(folder));
  ASSERT_EQ(made.exitCode, 0);
  testsupport::CommandResult reference = testsupport::runCommand(
      python() + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/adjacency.py") + " " + testsupport::shellQuote(json));
  ASSERT_EQ(reference.exitCode, 0);

  std::map<uint32_t, std::string> expected;  // "forward | backward" of option row 1 0 0 0 0
  std::istringstream lines(reference.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("1 0 0 0 0 ", 0) != 0) continue;
    size_t colon = line.find(':');
    expected[static_cast<uint32_t>(std::stoul(line.substr(10, colon - 10)))] = line.substr(colon + 2);
  }
  ASSERT_FALSE(expected.empty());

  std::string nodes;
  for (const auto& [node, lists] : expected) nodes += " " + std::to_string(node);
  testsupport::CommandResult printed = testsupport::runCommand(
      std::string(AMBREL_DEV_TOOL) + " graph --maps " + testsupport::shellQuote(folder) + " --type 1" + nodes);
  ASSERT_EQ(printed.exitCode, 0);
  std::istringstream out(printed.output);
  size_t crossings = 0;
  uint32_t node = 0;
  std::string forward;
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("node ", 0) == 0) node = static_cast<uint32_t>(std::stoul(line.substr(5)));
    if (line.rfind("  other maps:", 0) == 0) crossings += line.size() > 13;
    if (line.rfind("  forward:", 0) == 0) forward = line.substr(10);
    if (line.rfind("  backward:", 0) == 0) {
      std::string got = (forward.empty() ? "" : forward.substr(1)) + " | " + (line.size() > 11 ? line.substr(12) : "");
      EXPECT_EQ(got, expected[node]) << "node " << node;
    }
  }
  // At each of the two cuts: the four crossing edges going right, and the
  // ten nodes of the right map that arrive at the cut (a horizontal edge
  // per row, a vertical one above and one below each junction inside).
  EXPECT_EQ(crossings, 2u * (4 + 10));
}

}  // namespace
