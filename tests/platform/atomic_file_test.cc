/*
 * Replaces files through a temporary file beside the target and checks that the target holds
 * either its old content or the complete new one. The one-call form is replaceFileAtomically;
 * AtomicReplacement splits it into steps: check isReady(), write to the descriptor, then commit().
 * Without a successful commit the temporary file has to disappear, so the tests also list the
 * folder afterwards.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Sorted because a directory iterator promises no order. A leftover temporary file would show up
// as an extra name.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using testsupport::FailingWrites;

TEST(AtomicFileTest, ReplacesContentAndKeepsPermissions) {
  testsupport::TempDir dir;
  std::string target = dir.file("settings.xml");
  ASSERT_TRUE(platform::replaceFileAtomically(target, "first"));
  EXPECT_EQ(readFile(target), "first");
  // The replacement is a new file renamed over the old one, so the old permissions survive only if
  // they are carried over.
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(platform::replaceFileAtomically(target, "second, longer"));
  EXPECT_EQ(readFile(target), "second, longer");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"settings.xml"});
}

TEST(AtomicFileTest, AGivenModeReplacesTheTargetsOwn) {
  testsupport::TempDir dir;
  const std::string target = dir.file("settings.xml");
  // First without a target, then over one that anybody may read.
  for (bool exists : {false, true}) {
    if (exists) {
      writeFile(target, "wide open");
      chmod(target.c_str(), 0644);
    }
    platform::AtomicReplacement out(target, 0600);
    ASSERT_TRUE(out.isReady());
    struct stat st;
    // The mode has to be in place on the still empty temporary file, or the content could be read
    // by others before the commit.
    ASSERT_EQ(fstat(out.descriptor(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "before anything is written";
    ASSERT_TRUE(out.commit());
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << exists;
  }
}

TEST(AtomicFileTest, FailedWriteLeavesTargetAndNoTemporary) {
  testsupport::TempDir dir;
  std::string target = dir.file("doc.xml");
  writeFile(target, "old");
  {
    // Writes fail while this object lives, so the old content is written before it and the checks
    // come after its block.
    FailingWrites failing;
    EXPECT_FALSE(platform::replaceFileAtomically(target, "new"));
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doc.xml"});
}

TEST(AtomicFileTest, DiscardedOrUncommittedReplacementLeavesTarget) {
  testsupport::TempDir dir;
  std::string target = dir.file("doc.xml");
  writeFile(target, "old");
  {
    platform::AtomicReplacement out(target);
    ASSERT_TRUE(out.isReady());
    // rfind from position 0 tests for a prefix. The shared prefix also puts the temporary file in
    // the target's folder, so the rename stays within one file system.
    EXPECT_EQ(out.temporaryPath().rfind(target + ".tmp", 0), 0u);
    // Leaves content in the temporary file; the end of the block then destroys `out` without a
    // commit, which must remove it.
    testsupport::writeFile(out.temporaryPath(), "half");
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doc.xml"});
}

TEST(AtomicFileTest, FailedRenameLeavesTargetAndRemovesTemporary) {
  testsupport::TempDir dir;
  // The target is a non-empty folder: the rename over it fails.
  std::string target = dir.file("busy");
  std::filesystem::create_directories(target + "/inside");
  // A target that cannot be replaced goes unnoticed here; it is the rename in commit() that fails.
  platform::AtomicReplacement out(target);
  ASSERT_TRUE(out.isReady());
  ASSERT_EQ(platform::fileWrite(out.descriptor(), "x", 1), 1);
  EXPECT_FALSE(out.commit());
  EXPECT_NE(out.error(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"busy"});
}

TEST(AtomicFileTest, MissingFolderIsReportedNotCreated) {
  testsupport::TempDir dir;
  platform::AtomicReplacement out(dir.file("no/such/doc.xml"));
  EXPECT_FALSE(out.isReady());
  EXPECT_EQ(out.error(), ENOENT);
  // Committing a replacement that never became ready fails too.
  EXPECT_FALSE(out.commit());
  EXPECT_FALSE(platform::replaceFileAtomically(dir.file("no/such/doc.xml"), "x"));
}

}  // namespace
