/*
 * Checks the matching of file names against masks with * and ?, and the conversion of UTF-16 paths
 * with backslashes to UTF-8 paths with slashes.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

namespace {

TEST(FileSystemTest, WildcardMatchesWholeNamesInAnyCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"", "*", true},          {"", "?", false},           {"abc", "a?c", true},
      {"ac", "a?c", false},     {"MAP.TTR", "*.ttr", true},  {"map.ttr.bak", "*.ttr", false},
      {"a.b.ttr", "*.*.ttr", true}, {"abcabd", "*ab?", true}, {"abcabd", "*abc", false},
      {"x[1]", "x[1]", true},   {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", true},  // É and é fold together
      {"\xc3\xa9", "?", true},  // one character, two bytes
      {"readme", "**me", true}, {"readme", "read", false},
  };
  // For "*ab?" the star must give up the first "ab" and stretch to the second, or "abd" would be
  // left over.
  for (const Case& c : cases) EXPECT_EQ(platform::wildcardMatch(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(FileSystemTest, SystemPathsUseSlashes) {
  EXPECT_EQ(platform::toSystemPath(u"maps\\britain/x.ttr"), "maps/britain/x.ttr");
  EXPECT_EQ(platform::toSystemPath(u"\u00e9"), "\xc3\xa9");
}

}  // namespace
