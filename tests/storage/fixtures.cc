/*
 * Runs the Python fixture scripts through the shell, with the input passed in a temporary file
 * that is removed once the output has been collected.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "support/test_support.h"

namespace storagetest {

std::string runFixture(const std::string& script, const std::vector<std::string>& args, const std::string& input) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("input"), input);
  std::string scriptPath = std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/" + script;
  std::string line = "/usr/bin/python3 " + testsupport::shellQuote(scriptPath);
  for (const std::string& arg : args) line += " " + testsupport::shellQuote(arg);
  line += " < " + testsupport::shellQuote(dir.file("input"));
  testsupport::CommandResult result = testsupport::runCommand(line);
  // An EXPECT, as ASSERT cannot be used in a function that returns a value; the output is returned
  // even after a failure.
  EXPECT_EQ(result.exitCode, 0) << line;
  return result.output;
}

void writeCodebook(const std::string& path, const std::string& json) {
  runFixture("mktcb.py", {"explicit", path}, json);
}

}  // namespace storagetest
