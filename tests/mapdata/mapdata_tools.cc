/*
 * Runs `ambrel-dev atlas` for the tests and locates their configuration fixture; a failing command
 * marks the test failed, yet its output is still returned.
 */
#include "mapdata/mapdata_tools.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace atlas_fixture {

std::string atlasTool(const std::string& words) {
  auto r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " atlas " + words);
  EXPECT_EQ(r.exitCode, 0) << words;
  return r.output;
}

}  // namespace atlas_fixture

namespace dbs_fixture {

std::string fixturePath() { return std::string(AMBREL_TEST_DATA_DIR) + "/dbs_config.xml"; }

}  // namespace dbs_fixture
