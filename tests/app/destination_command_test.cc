/*
 * Checks how a command text becomes a kind and a point, how refused and ignored texts are logged,
 * and whether the results match a Python script's answers to the same texts. The first two tests
 * call the parser directly, the third runs it through the developer tool. The logger is one shared
 * instance, so the log test points it at a temporary file and then back at standard error.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/DestinationCommand.h"
#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using korvane::DestinationCommand;
using korvane::parseDestinationCommand;

TEST(DestinationCommandTest, DestinationsAndTheirPoints) {
  struct Case {
    const char* text;
    int x;
    int y;
  };
  // The text gives y before x, in degrees, and the point has 3,600,000 units to the degree: 51.5
  // becomes y 185400000 and -0.5 becomes x -1800000. For 33.3 the double product falls just short
  // of 119880000 and is truncated, not rounded.
  const Case cases[] = {
      {"destination=51.5;-0.5", -1800000, 185400000},
      {"destination=48.2;16.37 ", 58932000, 173520000},
      {"destination=33.3;0", 0, 119879999},
      {"destination= +90 ;-180", -648000000, 324000000},
      {"destination=5.;.5", 1800000, 18000000},
  };
  for (const Case& c : cases) {
    DestinationCommand command = parseDestinationCommand(c.text);
    EXPECT_EQ(command.kind, DestinationCommand::kDestination) << c.text;
    EXPECT_EQ(command.point.x, c.x) << c.text;
    EXPECT_EQ(command.point.y, c.y) << c.text;
  }
}

TEST(DestinationCommandTest, RefusedAndIgnoredCommandsAreLogged) {
  testsupport::TempDir dir;
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(dir.file("log.txt"))));
  const char* refused[] = {"51.5", "abc;def", "90.5;0", "0;-180.01", "1e1;2", "0x1;2",
                           "nan;0", "inf;0", "48,2;16,37", "1;2;3", ";"};
  // The prefix must match exactly, case included; without it a text is ignored, not refused.
  const char* ignored[] = {"dest=1;2", "Destination=1;2", "nothing", ""};
  std::string want;
  for (const char* value : refused) {
    std::string text = std::string("destination=") + value;
    EXPECT_EQ(parseDestinationCommand(text).kind, DestinationCommand::kRefused) << text;
    want += "applyCommand - destination refused: '" + text + "'\n";
  }
  for (const char* text : ignored) {
    EXPECT_EQ(parseDestinationCommand(text).kind, DestinationCommand::kIgnored) << text;
    want += std::string("applyCommand - command ignored: '") + text + "'\n";
  }
  // The log shows the control character as '?' and keeps 64 characters of the text: 'dest=?[31m'
  // is 10, so 54 of the 100 z's remain.
  parseDestinationCommand("dest=\x1b[31m" + std::string(100, 'z'));
  want += "applyCommand - command ignored: 'dest=?[31m" + std::string(54, 'z') + "'\n";
  Logger::instance().useStandardError();

  std::string log = testsupport::readFile(dir.file("log.txt"));
  std::string texts;
  for (size_t pos = 0; pos < log.size();) {
    size_t end = log.find('\n', pos);
    EXPECT_EQ(log.substr(pos, 4), "WRN ");
    // The message starts at offset 24 of a log line; of the prefix just the level is checked.
    texts += log.substr(pos + 24, end + 1 - pos - 24);
    pos = end + 1;
  }
  EXPECT_EQ(texts, want);
}

TEST(DestinationCommandTest, AgreesWithTheRulesAsPythonReadsThem) {
  testsupport::TempDir dir;
  std::string texts = dir.file("texts.txt");
  std::string expected = dir.file("expected.txt");
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                    testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/destination_oracle.py") + " " +
                                    testsupport::shellQuote(texts) + " " + testsupport::shellQuote(expected) +
                                    " 70 2000")
                .exitCode,
            0);
  testsupport::CommandResult ours = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " command < " +
                                                            testsupport::shellQuote(texts) + " 2>/dev/null");
  ASSERT_EQ(ours.exitCode, 0);
  std::string want = testsupport::readFile(expected);
  std::string given = testsupport::readFile(texts);
  size_t a = 0, b = 0, t = 0;
  int line = 0, differences = 0;
  while (a < want.size() && differences < 10) {
    size_t ea = want.find('\n', a), eb = ours.output.find('\n', b), et = given.find('\n', t);
    ++line;
    if (want.substr(a, ea - a) != ours.output.substr(b, eb == std::string::npos ? std::string::npos : eb - b)) {
      ADD_FAILURE() << "line " << line << " '" << given.substr(t, et - t) << "': python "
                    << want.substr(a, ea - a) << ", ours " << ours.output.substr(b, eb - b);
      ++differences;
    }
    a = ea + 1;
    b = eb == std::string::npos ? ours.output.size() : eb + 1;
    t = et + 1;
  }
  // The loop ends with the expected lines, so surplus lines in our output show up only in this
  // size check.
  EXPECT_EQ(ours.output.size(), want.size());
}

}  // namespace
