/*
 * Checks how the command line is cut into words at its dashes, and how the reset flag and the log
 * path are read from those words.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/EntryPoint.h"

namespace {

TEST(EntryWordsTest, ResetAndLogPathFollowTheWords) {
  struct Case {
    const char* line;
    bool reset;
    std::optional<std::u16string> log;
  };
  // A word needs only to begin with "default", and the last log path wins. An empty path differs
  // from none at all. A single dash also ends a word, so "/x/y-z.log" is cut to "/x/y".
  const Case cases[] = {
      {"--default --log=/x/t.log", true, u"/x/t.log"},
      {"--defaultXYZ", true, std::nullopt},
      {"--log=", false, u""},
      {"--log=/x/a.log --default", true, u"/x/a.log"},
      {"--noshortcut --window_border=yes", false, std::nullopt},
      {"--log=/x/y-z.log", false, u"/x/y"},
      {"--log=/x/a.log --log=/x/b.log", false, u"/x/b.log"},
      {"default", true, std::nullopt},
      {"", false, std::nullopt},
      {"--log=/x/\xC3\xA9t\xC3\xA9.log", false, u"/x/\u00E9t\u00E9.log"},
      {"-- Default --LOG=/x", false, std::nullopt},
  };
  for (const Case& c : cases) {
    korvane::CommandWords words = korvane::readCommandWords(c.line);
    EXPECT_EQ(words.reset, c.reset) << c.line;
    EXPECT_EQ(words.logPath, c.log) << c.line;
  }
}

TEST(EntryWordsTest, WordsKeepTheirBlanksForTheApplication) {
  // Three dashes in a row still make one cut, with no empty word between.
  EXPECT_EQ(korvane::readCommandWords("start --default --window_position=1,2,3,4 ---tcpserver=5").words,
            (std::vector<std::string>{"start ", "default ", "window_position=1,2,3,4 ", "tcpserver=5"}));
}

}  // namespace
