/*
 * Runs the folder, copy, move and listing functions on real files in a temporary folder. The first
 * two tests state the expected results by hand, and what one step leaves behind is what later
 * steps work on, so their order matters. The listing tests build one fixed tree and have a python
 * script list it independently; both sides are turned into text of the same layout and compared
 * whole, so that a difference in order fails as surely as a missing name.
 */
#include "foundation/filedriver/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

using testsupport::wide;

// Ends every item with a newline, as python's print does, so the text can be compared with a
// script's output directly; an empty list gives an empty text.
std::string joined(const std::vector<std::u16string>& items) {
  std::string text;
  for (const std::u16string& item : items) text += platform::utf16ToUtf8(item) + "\n";
  return text;
}

// The test framework builds a new fixture for each test, so no files carry over from one test to
// another. The narrow paths serve the checks made through the standard library, the wide ones the
// functions under test.
class FileOperationsTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string path(const std::string& relative) { return dir_.file(relative); }
  std::u16string wpath(const std::string& relative) { return wide(dir_.file(relative)); }
  bool isDir(const std::string& relative) { return std::filesystem::is_directory(path(relative)); }
};

TEST_F(FileOperationsTest, CreateDeleteAndExists) {
  EXPECT_TRUE(createDirectories(wpath("a/b/c/")));
  EXPECT_TRUE(isDir("a") && isDir("a/b") && isDir("a/b/c"));
  EXPECT_TRUE(createDirectories(wpath("a/b/c")));            // already there
  EXPECT_TRUE(createDirectories(wpath("a\\b\\d\\e")));        // either separator
  EXPECT_TRUE(isDir("a/b/d/e"));
  writeFile(path("plain"), "x");
  EXPECT_FALSE(createDirectories(wpath("plain/sub/")));  // a file stands in the way

  // The trailing separator says which kind is meant: without it a folder is refused, with it a
  // file is. A folder must also be empty: once c is gone, a/b still holds d and stays.
  EXPECT_FALSE(deleteFile(wpath("a/b/c")));   // a folder named like a file
  EXPECT_TRUE(isDir("a/b/c"));
  EXPECT_TRUE(deleteFile(wpath("a/b/c/")));
  EXPECT_FALSE(isDir("a/b/c"));
  EXPECT_FALSE(deleteFile(wpath("a/b/")));    // not empty
  EXPECT_FALSE(deleteFile(wpath("plain/")));  // a file named like a folder
  EXPECT_TRUE(deleteFile(wpath("plain")));
  EXPECT_FALSE(deleteFile(wpath("plain")));

  writeFile(path("file"), "x");
  // The second argument picks the kind looked for, false for a file and true for a folder, so an
  // existing name of the other kind answers false.
  EXPECT_FALSE(fileExists(wpath("a"), false));
  EXPECT_TRUE(fileExists(wpath("a"), true));
  EXPECT_TRUE(fileExists(wpath("a/"), true));
  EXPECT_FALSE(fileExists(wpath("file"), true));
  EXPECT_TRUE(fileExists(wpath("file"), false));
  EXPECT_FALSE(fileExists(wpath("missing"), false));
  EXPECT_FALSE(fileExists(wpath("missing"), true));
}

TEST_F(FileOperationsTest, CopyAndMove) {
  writeFile(path("src.txt"), "source bytes");
  // 0640 differs from the 0644 a new file gets under the common umask 022, so the mode check below
  // shows that the copy took over its source's permissions.
  chmod(path("src.txt").c_str(), 0640);
  // Equal texts: true without touching anything, even for a missing file.
  EXPECT_TRUE(copyFile(wpath("nothing"), wpath("nothing"), true));
  EXPECT_FALSE(std::filesystem::exists(path("nothing")));

  // The target comes first and the source second. Neither new nor new/folder exists yet, so the
  // copy has to create both.
  EXPECT_TRUE(copyFile(wpath("new/folder/copy.txt"), wpath("src.txt"), true));
  EXPECT_EQ(readFile(path("new/folder/copy.txt")), "source bytes");
  struct stat st;
  ASSERT_EQ(stat(path("new/folder/copy.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  writeFile(path("existing.txt"), "old");
  // With true as the last argument an existing target makes the copy fail and keeps its old bytes;
  // with false it is overwritten.
  EXPECT_FALSE(copyFile(wpath("existing.txt"), wpath("src.txt"), true));
  EXPECT_EQ(readFile(path("existing.txt")), "old");
  EXPECT_TRUE(copyFile(wpath("existing.txt"), wpath("src.txt"), false));
  EXPECT_EQ(readFile(path("existing.txt")), "source bytes");
  // A missing source must fail without leaving an empty target behind.
  EXPECT_FALSE(copyFile(wpath("other.txt"), wpath("missing.txt"), false));
  EXPECT_FALSE(std::filesystem::exists(path("other.txt")));
  EXPECT_FALSE(copyFile(wpath("other.txt"), wpath("new/"), false));  // a folder is no file

  writeFile(path("target.txt"), "kept");
  // Here the source comes first, the reverse of copyFile. An existing target is refused, and both
  // files must keep their contents.
  EXPECT_FALSE(moveFile(wpath("src.txt"), wpath("target.txt")));
  EXPECT_EQ(readFile(path("target.txt")), "kept");
  EXPECT_EQ(readFile(path("src.txt")), "source bytes");
  EXPECT_TRUE(moveFile(wpath("src.txt"), wpath("moved.txt")));
  EXPECT_EQ(readFile(path("moved.txt")), "source bytes");
  EXPECT_FALSE(std::filesystem::exists(path("src.txt")));
  EXPECT_TRUE(moveFile(wpath("new"), wpath("renamed")));
  EXPECT_TRUE(isDir("renamed/folder"));
}

// A tree for the listing oracles: names in mixed case, a folder named
// "Windows" beside one named "windows", files at three depths, symbolic links
// to a folder (an ancestor) and to a file.
class ListingTest : public FileOperationsTest {
 protected:
  // Needs a file system that tells upper from lower case: otherwise Windows and windows, or
  // Map.TTR and map.ttr, would fall together and the tree would lose the pairs that test order and
  // skipping.
  void SetUp() override {
    for (const char* folder : {"d/Windows/deep", "d/windows/deep", "d/Sub/inner", "d/abc.dir", "d/b"}) {
      std::filesystem::create_directories(path(folder));
    }
    for (const char* file : {"d/readme", "d/Map.TTR", "d/map.ttr", "d/aBc", "d/abcd.ttr", "d/ac", "d/a.c",
                             "d/Zeta.ttr", "d/_under", "d/\xc3\x89t\xc3\xa9.ttr", "d/Windows/hidden.ttr",
                             "d/Windows/deep/hidden2.ttr", "d/windows/shown.ttr", "d/windows/deep/deep.TTR",
                             "d/Sub/one.ttr", "d/Sub/inner/two.ttr", "d/Sub/inner/Two.txt", "d/b/x"}) {
      writeFile(path(file), "x");
    }
    // The target is resolved from the link's own folder, so up leads back to d. A search that
    // followed it would go round through d/Sub/up/Sub/up.
    std::filesystem::create_directory_symlink("..", path("d/Sub/up"));
    std::filesystem::create_symlink("readme", path("d/link.ttr"));
  }

  // The script gets the root on its standard input. The closing slash lets os.path.join add names
  // without putting in a second one.
  std::string python(const std::string& script) { return testsupport::runPython(script, path("d/")); }
};

TEST_F(ListingTest, RecursiveFindMatchesPythonWalk) {
  // The script assigns to dirs[:] because os.walk descends by that same list; a new list would
  // neither skip Windows nor set the order. Names sort by case-folded text, then by exact text,
  // which puts Map.TTR before map.ttr. A folder's files come before those of its subfolders.
  std::string expected = python(R"(
import fnmatch, os, sys
root = sys.stdin.read()
key = lambda s: (s.casefold(), s)
for mask in ['*', '*.ttr']:
    print('mask', mask)
    for folder, dirs, files in os.walk(root, followlinks=False):
        dirs[:] = sorted((d for d in dirs if d != 'Windows'), key=key)
        for f in sorted(files, key=key):
            if fnmatch.fnmatchcase(f.lower(), mask.lower()):
                print(os.path.join(folder, f))
)");
  std::string got;
  for (const char16_t* mask : {u"*", u"*.ttr"}) {
    got += "mask " + platform::utf16ToUtf8(mask) + "\n";
    std::vector<std::u16string> found;
    findFilesRecursive(wpath("d/"), mask, found);
    got += joined(found);
  }
  EXPECT_EQ(got, expected);
  // These two checks hold without the script: the lower-case windows folder is searched to its
  // depth, and nothing below Windows shows up, even if both sides went wrong alike.
  EXPECT_NE(got.find("/d/windows/deep/deep.TTR"), std::string::npos);
  EXPECT_EQ(got.find("hidden"), std::string::npos);
}

TEST_F(ListingTest, ListingsMatchPythonOrderAndMasks) {
  // The mask a?c* takes aBc, a.c and abcd.ttr but not ac, since the question mark needs one
  // character. Unlike the recursive search, this listing does show Windows.
  std::string expected = python(R"(
import fnmatch, os, sys
root = sys.stdin.read()
key = lambda s: (s.casefold(), s)
names = sorted(os.listdir(root), key=key)
for mask in ['*', '*.ttr', 'a?c*']:
    print('mask', mask)
    for n in names:
        if fnmatch.fnmatchcase(n.lower(), mask.lower()):
            print(n, 'dir' if os.path.isdir(os.path.join(root, n)) else 'file')
)");
  std::string got;
  for (const char16_t* mask : {u"*", u"*.ttr", u"a?c*"}) {
    got += "mask " + platform::utf16ToUtf8(mask) + "\n";
    std::vector<std::u16string> all, files;
    listDirectory(all, wpath("d"), mask, true);
    listDirectory(files, wpath("d/"), mask, false);
    // Walks both lists together: a name equal to the next unused file counts as a file, any other
    // as a folder. Files in a different order would leave f stuck short of the end, which the
    // check after the loop reports.
    size_t f = 0;
    for (const std::u16string& name : all) {
      bool isFile = f < files.size() && files[f] == name;
      if (isFile) ++f;
      got += platform::utf16ToUtf8(name) + (isFile ? " file\n" : " dir\n");
    }
    EXPECT_EQ(f, files.size()) << "files not in the full listing's order";
  }
  EXPECT_EQ(got, expected);
}

TEST_F(ListingTest, FilesAndSubfolders) {
  std::vector<std::u16string> subfolders;
  findSubdirectories(wpath("d/Sub/"), u"*", subfolders);
  EXPECT_EQ(joined(subfolders), ".\n..\ninner\nup\n");  // the link to a folder counts as one

  // The search adds to what the vector already holds and gives full paths, without going down into
  // inner.
  std::vector<std::u16string> files{u"kept"};
  findFilesInDirectory(wpath("d/Sub/"), u"*", files);
  EXPECT_EQ(joined(files), "kept\n" + path("d/Sub/one.ttr") + "\n");

  // listDirectory replaces the contents instead: even a missing folder clears the vector.
  std::vector<std::u16string> listed{u"dropped"};
  listDirectory(listed, wpath("missing"), u"*", true);
  EXPECT_TRUE(listed.empty());
  listDirectory(listed, wpath("d"), u"*.none", true);
  EXPECT_TRUE(listed.empty());
}

}  // namespace
