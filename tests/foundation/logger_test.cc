/*
 * Checks the text a logger writes, where it goes, and the question box that an error can raise.
 * The fixture sets a manual clock, so every expected line carries the same time stamp, and gives
 * each test its own directory and logger. Files are read back while the logger still has them
 * open, so a line must have reached the file by the time the log call returns. Two tests leave
 * this process: one runs a separate tool with four threads, the other expects the process to exit.
 */
#include "foundation/logger.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;

const platform::CalendarTime kSeptember14{2007, 9, 14, 8, 5, 3, 0, 5};

class LoggerTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the logger goes before the directory that holds its
  // file.
  testsupport::ScopedManualClock clock_{kSeptember14};
  testsupport::TempDir dir_;
  Logger logger_;

  std::u16string path(const char* name) {
    std::string p = dir_.file(name);
    // Each byte becomes one UTF-16 unit, which is right for ASCII paths only.
    return std::u16string(p.begin(), p.end());
  }
  std::string contents(const char* name) { return readFile(dir_.file(name)); }
};

TEST_F(LoggerTest, WritesTaggedLinesWithLocalTime) {
  ASSERT_TRUE(logger_.openFile(path("log.txt")));
  EXPECT_TRUE(logError(logger_, false, u"%s", u"x"));
  EXPECT_TRUE(logWarning(logger_, true, u"w%d", 1));
  EXPECT_TRUE(logDump(logger_, u"%hs", "d"));
  EXPECT_EQ(contents("log.txt"),
            "ERR 2007/09/14 08:05:03 x\n"
            "WRN 2007/09/14 08:05:03 w1\n"
            "DMP 2007/09/14 08:05:03 d\n");
}

TEST_F(LoggerTest, CutsLongTextsAndEndsEveryLineOnce) {
  const std::string prefix = "ERR 2007/09/14 08:05:03 ";
  // The limit is 1024 units: a text of exactly 1024 already gets the dots, while 1023 units (1022
  // letters and a newline) pass unchanged. A text that ends in a newline gets no second one.
  struct Case {
    std::u16string text;
    std::string expected;
  } cases[] = {
      {std::u16string(1500, u'a'), prefix + std::string(1024, 'a') + "...\n"},
      {std::u16string(1024, u'b'), prefix + std::string(1024, 'b') + "...\n"},
      {std::u16string(1022, u'c') + u"\n", prefix + std::string(1022, 'c') + "\n"},
      {u"", prefix + "\n"},
      {u"\u00e9\u20ac", prefix + "\xc3\xa9\xe2\x82\xac\n"},
  };
  for (const Case& c : cases) {
    // Opening the same name again empties it, so each case sees its own line only.
    ASSERT_TRUE(logger_.openFile(path("cut.txt")));
    logError(logger_, false, u"%s", c.text.c_str());
    EXPECT_EQ(contents("cut.txt"), c.expected) << c.text.size();
  }
}

TEST_F(LoggerTest, StandardErrorUntilOpenedThenTruncatesEachFile) {
  testing::internal::CaptureStderr();
  logError(logger_, false, u"before");
  std::string early = testing::internal::GetCapturedStderr();
  EXPECT_EQ(early, "ERR 2007/09/14 08:05:03 before\n");

  // The old contents show that opening truncates an existing file instead of appending to it.
  testsupport::writeFile(dir_.file("second.txt"), "old contents\n");
  ASSERT_TRUE(logger_.openFile(path("first.txt")));
  logError(logger_, false, u"one");
  ASSERT_TRUE(logger_.openFile(path("second.txt")));
  logError(logger_, false, u"two");
  EXPECT_EQ(contents("first.txt"), "ERR 2007/09/14 08:05:03 one\n");
  EXPECT_EQ(contents("second.txt"), "ERR 2007/09/14 08:05:03 two\n");
}

// A log file that takes nothing more (here a device that is always full)
// does not hide errors: they reach standard error; the other lines do not.
TEST_F(LoggerTest, ErrorsTheFullLogCannotTakeGoToStandardError) {
  // On Linux this device opens normally and fails each write with "no space left", so the failure
  // appears at the log call and not at openFile.
  ASSERT_TRUE(logger_.openFile(u"/dev/full"));
  testing::internal::CaptureStderr();
  logError(logger_, false, u"lost save");
  logWarning(logger_, false, u"warned");
  logInfo(logger_, u"noted");
  logError(logger_, false, u"second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERR 2007/09/14 08:05:03 lost save\nERR 2007/09/14 08:05:03 second\n");
}

TEST_F(LoggerTest, FailedOpenDropsEveryLine) {
  // The parent folders do not exist, so the open fails. From then on the log calls report false.
  EXPECT_FALSE(logger_.openFile(path("missing/folder/log.txt")));
  EXPECT_FALSE(logError(logger_, false, u"lost"));
  EXPECT_FALSE(logWarning(logger_, false, u"lost"));
  EXPECT_FALSE(logDump(logger_, u"lost"));
}

TEST_F(LoggerTest, FourThreadsWriteWholeLines) {
  std::string file = dir_.file("threads.txt");
  // The arguments ask for 4 threads with 10000 lines each, hence the 40000 below. A line torn by
  // another thread would miss the pattern or change the count.
  auto r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " log " +
                                   testsupport::shellQuote(file) + " 4 10000");
  ASSERT_EQ(r.exitCode, 0);
  // The file must end in a newline, so splitting leaves one empty last item, which is checked and
  // removed before counting.
  std::string verdict = testsupport::runPython(
      "import re, sys\n"
      "lines = open(sys.stdin.readline().strip(), encoding='utf-8').read().split('\\n')\n"
      "assert lines[-1] == ''\n"
      "lines = lines[:-1]\n"
      "pat = re.compile(r'^(ERR|WRN|DMP) \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d .*$')\n"
      "bad = [l for l in lines if not pat.match(l)]\n"
      "print(len(lines), len(bad))\n",
      file + "\n");
  EXPECT_EQ(verdict, "40000 0\n");
}

class ErrorBoxTest : public LoggerTest {
 protected:
  // The handler captures this, so it must be removed before the fixture dies or a later box would
  // call into a destroyed object.
  ~ErrorBoxTest() override { platform::setMessageBoxHandler(nullptr); }
  std::u16string caption_, text_;
  unsigned style_ = 0;
  void answerWith(int answer) {
    platform::setMessageBoxHandler(
        [this, answer](std::u16string_view caption, std::u16string_view text, unsigned style) {
          caption_ = caption;
          text_ = text;
          style_ = style;
          return answer;
        });
  }
};

TEST_F(ErrorBoxTest, AnswerNoReturnsAfterLineAndBox) {
  ASSERT_TRUE(logger_.openFile(path("box.txt")));
  answerWith(platform::kIdNo);
  logError(logger_, true, u"Corrupted %ls!", u"Dictionary");
  EXPECT_EQ(contents("box.txt"), "ERR 2007/09/14 08:05:03 Corrupted Dictionary!\n");
  EXPECT_EQ(caption_, u"Error");
  // The box shows the message with its newline but without the tag and time that the file line
  // has.
  EXPECT_EQ(text_, u"Corrupted Dictionary!\n");
  EXPECT_EQ(style_, platform::kMbYesNo);

  logError(logger_, true, u"%s", std::u16string(2000, u'z').c_str());
  EXPECT_EQ(text_, std::u16string(1024, u'z') + u"...\n");
}

TEST_F(ErrorBoxTest, AnswerYesEndsTheProcess) {
  // The statement runs in a child process, so neither the exit nor the handler set there affects
  // this one. The empty pattern accepts any error output.
  EXPECT_EXIT(
      {
        answerWith(platform::kIdYes);
        logError(logger_, true, u"Exit?(recommended)");
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
