/*
 * Checks how a path text is split into name, extension and folder, and how trailing characters are
 * stripped, with literal cases that touch no file.
 */
#include "foundation/filedriver/file_path.h"

#include <gtest/gtest.h>

namespace {

using filedriver::FilePath;

TEST(FilePathTest, PartsOfPaths) {
  struct Case {
    std::u16string path;
    std::u16string name, bareName, extension, directory, withSeparator;
  } cases[] = {
      {u"a.b.c", u"a.b.c", u"a.b", u"c", u"./", u"a.b.c/"},
      {u"dir/", u"", u"", u"", u"dir/", u"dir/"},
      {u"name", u"name", u"name", u"", u"./", u"name/"},
      {u"maps.v2/readme", u"readme", u"readme", u"v2/readme", u"maps.v2/", u"maps.v2/readme/"},
      {u"x.ttr", u"x.ttr", u"x", u"ttr", u"./", u"x.ttr/"},
      {u"C:/maps/x.ttr", u"x.ttr", u"x", u"ttr", u"C:/maps/", u"C:/maps/x.ttr/"},
      {u"a\\b\\c.ttr", u"c.ttr", u"c", u"ttr", u"a\\b\\", u"a\\b\\c.ttr/"},
      {u"mixed\\dir/f", u"f", u"f", u"", u"mixed\\dir/", u"mixed\\dir/f/"},
      {u"maps  ", u"maps  ", u"maps  ", u"", u"./", u"maps/"},
      {u"maps\\ ", u" ", u" ", u"", u"maps\\", u"maps\\"},
      {u"", u"", u"", u"", u"./", u"/"},
      {u"   ", u"   ", u"   ", u"", u"./", u"/"},
  };
  for (const Case& c : cases) {
    FilePath path(c.path);
    std::string label(c.path.begin(), c.path.end());
    EXPECT_EQ(path.fileName(false), c.name) << label;
    EXPECT_EQ(path.fileName(true), c.bareName) << label;
    EXPECT_EQ(path.extension(), c.extension) << label;
    EXPECT_EQ(path.directory(), c.directory) << label;
    EXPECT_EQ(path.withSeparator(), c.withSeparator) << label;
  }
}

TEST(FilePathTest, SeparatorsAndStripping) {
  EXPECT_TRUE(FilePath(u"a\\b").hasSeparator());
  EXPECT_TRUE(FilePath(u"a/b").hasSeparator());
  EXPECT_FALSE(FilePath(u"ab").hasSeparator());
  // A null pointer must be accepted and act as a path without separators.
  EXPECT_FALSE(FilePath(static_cast<const char16_t*>(nullptr)).hasSeparator());
  // The argument is a set of characters, not a suffix: stripping spaces stops at the tab, while
  // ".;" removes the whole mixed tail.
  EXPECT_EQ(FilePath(u"name  \t ").stripTrailing(u" "), u"name  \t");
  EXPECT_EQ(FilePath(u"name.;;.").stripTrailing(u".;"), u"name");
  EXPECT_EQ(FilePath(u"   ").stripTrailing(u" "), u"");
  EXPECT_EQ(FilePath(u"keep").stripTrailing(u""), u"keep");
}

}  // namespace
