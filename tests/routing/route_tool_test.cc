// ambrel-dev route search against ref_route.py's answers on a few random
// atlases.
#include <gtest/gtest.h>

#include <sstream>

#include "routing/graph_fixture.h"

namespace {

// Runs the route search command on six generated atlases and compares its output line by line with
// the reference answers. An atlas folder, its ".cases" input and its ".expected" answers share one
// stem, such as r0. Last, a bad case file must give exit code 2.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RouteToolTest, SearchPrintsTheReferencesPaths) {
  testsupport::TempDir dir;
  constexpr int kAtlases = 6;
  ASSERT_TRUE(graph_fixture::generate("random_routes.py", dir.path(), kAtlases, 530));
  int compared = 0;
  for (int i = 0; i < kAtlases; ++i) {
    std::string folder = dir.file("r" + std::to_string(i));
    testsupport::CommandResult r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " route search " +
                                                           testsupport::shellQuote(folder) + " " +
                                                           testsupport::shellQuote(folder + ".cases"));
    ASSERT_EQ(r.exitCode, 0);
    std::vector<std::string> got = linesOf(r.output);
    std::vector<std::string> expected = linesOf(testsupport::readFile(folder + ".expected"));
    // Must stop the test on a mismatch, since the loop indexes both vectors by the size of one.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
      // Several paths may answer such a case, so only the line's presence is checked.
      if (expected[k].find("not unique") != std::string::npos) continue;
      // Without the suffix, rfind gives npos and substr keeps the whole line.
      std::string want = expected[k].substr(0, expected[k].rfind(" | unique"));
      EXPECT_EQ(got[k], want) << folder << " case " << k;
      ++compared;
    }
  }
  // Keeps the test from passing when nearly every case was skipped: at least 11 must be compared.
  EXPECT_GT(compared, 10);
  testsupport::writeFile(dir.file("bad.cases"), "9 0 0 1 1 | 1:1 | 2:2\n");
  EXPECT_EQ(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " route search " + testsupport::shellQuote(dir.file("r0")) +
                                    " " + testsupport::shellQuote(dir.file("bad.cases")))
                .exitCode,
            2);
}

}  // namespace
