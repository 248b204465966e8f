/*
 * Runs make_mef.py on the first request and returns the same folder ever after, so a failed run is
 * reported only in the test that asked first.
 */
#include "mapdata/mef_fixtures.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace mef_fixtures {

const std::string& folder() {
  static testsupport::TempDir dir;
  static bool written = [] {
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py") + " " +
        testsupport::shellQuote(dir.path()));
    EXPECT_EQ(r.exitCode, 0) << "make_mef.py failed";
    return r.exitCode == 0;
  }();
  (void)written;
  return dir.path();
}

}  // namespace mef_fixtures
