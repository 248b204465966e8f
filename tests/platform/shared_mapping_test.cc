// Shared mappings: one mapping per file as it is, shared by its openings;
// a file cut short under it reads zeros and marks it damaged instead of
// ending the process; replaced file calls get no mapping.
#include "platform/shared_mapping.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "support/test_support.h"

namespace {

constexpr size_t kPage = 4096;

// `pages` pages, each filled with its number plus one (never zero).
std::string numberedPages(size_t pages) {
  std::string bytes;
  for (size_t page = 0; page < pages; ++page) bytes.append(kPage, static_cast<char>(page + 1));
  return bytes;
}

TEST(SharedMappingTest, OpeningsOfOneFileShareItsMappingUntilTheFileChanges) {
  testsupport::TempDir dir;
  const std::string path = dir.file("graph");
  testsupport::writeFile(path, numberedPages(3));
  platform::SharedMapping first, second;
  ASSERT_TRUE(first.open(path));
  ASSERT_TRUE(second.open(path));
  EXPECT_EQ(second.bytes(), first.bytes());
  EXPECT_EQ(second.size(), 3 * kPage);

  // Another file under the path: a new opening maps it, the old holder
  // keeps what it had.
  testsupport::writeFile(path + ".new", numberedPages(2));
  std::filesystem::rename(path + ".new", path);
  platform::SharedMapping third;
  ASSERT_TRUE(third.open(path));
  EXPECT_NE(third.bytes(), first.bytes());
  EXPECT_EQ(third.size(), 2 * kPage);
  EXPECT_EQ(first.bytes()[2 * kPage], 3);

  // The last holder of the old file gone, the new one is still read.
  first.release();
  second.release();
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(third.bytes()[kPage], 2);
}

TEST(SharedMappingTest, AnOpeningAfterTheLastHolderLeftMapsTheFileAgain) {
  // The file is unchanged, but its old mapping is gone: it is not shared.
  testsupport::TempDir dir;
  const std::string path = dir.file("graph");
  testsupport::writeFile(path, numberedPages(2));
  platform::SharedMapping first;
  ASSERT_TRUE(first.open(path));
  EXPECT_EQ(first.bytes()[kPage], 2);
  first.release();
  platform::SharedMapping again;
  ASSERT_TRUE(again.open(path));
  EXPECT_EQ(again.size(), 2 * kPage);
  EXPECT_EQ(again.bytes()[kPage], 2);
  EXPECT_FALSE(again.damaged());
}

TEST(SharedMappingTest, AFileCutShortReadsZerosAndMarksItsMappingDamaged) {
  testsupport::TempDir dir;
  const std::string path = dir.file("graph");
  testsupport::writeFile(path, numberedPages(4));
  platform::SharedMapping mapping, sharer;
  ASSERT_TRUE(mapping.open(path));
  ASSERT_TRUE(sharer.open(path));
  const volatile unsigned char* bytes = mapping.bytes();
  EXPECT_EQ(bytes[3 * kPage], 4);  // faulted in before the cut
  EXPECT_FALSE(mapping.damaged());

  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kPage)), 0);
  EXPECT_EQ(bytes[kPage - 1], 1);  // still in the file
  EXPECT_FALSE(mapping.damaged());
  EXPECT_EQ(bytes[3 * kPage], 0);
  EXPECT_EQ(bytes[2 * kPage + 5], 0);
  EXPECT_TRUE(mapping.damaged());
  EXPECT_TRUE(sharer.damaged());

  // The damaged mapping is not shared: the cut file is mapped as it is.
  platform::SharedMapping later;
  ASSERT_TRUE(later.open(path));
  EXPECT_NE(later.bytes(), mapping.bytes());
  EXPECT_EQ(later.size(), kPage);
  EXPECT_FALSE(later.damaged());
}

TEST(SharedMappingTest, NothingIsMappedForReplacedFileCallsNorForFilesItCannotMap) {
  testsupport::TempDir dir;
  const std::string path = dir.file("graph");
  testsupport::writeFile(path, numberedPages(1));
  testsupport::writeFile(dir.file("empty"), "");
  platform::SharedMapping mapping;
  for (const std::string& refused : {dir.file("missing"), dir.file("empty"), dir.path()}) {
    EXPECT_FALSE(mapping.open(refused)) << refused;
    EXPECT_EQ(mapping.bytes(), nullptr);
  }
  platform::FileCalls replaced;
  platform::setFileCalls(&replaced);
  EXPECT_FALSE(mapping.open(path));
  platform::setFileCalls(nullptr);
  EXPECT_TRUE(mapping.open(path));
}

TEST(SharedMappingDeathTest, ABusErrorOutsideSharedMappingsKeepsItsHandling) {
  testsupport::TempDir dir;
  const std::string path = dir.file("other");
  testsupport::writeFile(path, numberedPages(2));
  platform::SharedMapping installsTheHandler;
  ASSERT_TRUE(installsTheHandler.open(path));
  EXPECT_DEATH(
      {
        const int descriptor = platform::openFile(path, platform::OpenOptions{.read = true});
        const auto* bytes = static_cast<const volatile unsigned char*>(platform::mapFileForReading(descriptor, 2 * kPage));
        if (truncate(path.c_str(), 0) == 0) std::printf("%d", bytes[kPage]);
      },
      "");
}

}  // namespace
