// Files opened for reading only are read through a mapping: the reads must
// answer what positional reads answer, follow a file that grows or shrinks
// under them, and leave to replaced file calls every read. A mapping kept
// after closing must show the file as it is at the next opening, and a
// descriptor kept must serve that opening only while the path names its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "support/counting_reads.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace {

using filedriver::FileRandom;
using filetest::bytesOf;
using filetest::readAt;
using filetest::wide;

class FileMappingTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string path_ = dir_.file("f");
};

TEST_F(FileMappingTest, ReadsFollowTheFileAsWritersChangeIt) {
  const std::string first = bytesOf(10000, 7);
  testsupport::writeFile(path_, first);
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);

  struct Case {
    uint32_t at, count;
    std::string want;
  } reads[] = {
      {0, 16, first.substr(0, 16)},
      {9990, 100, first.substr(9990)},  // cut at the end
      {10000, 4, ""},
      {20000, 4, ""},
  };
  for (const Case& c : reads) EXPECT_EQ(readAt(reader, c.at, c.count), c.want) << c.at;

  // A writer of this process appends: the bytes past the old end appear.
  const std::string more = bytesOf(5000, 9);
  {
    FileRandom writer;
    writer.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
    writer.seek(0, filedriver::kFromEnd);
    ASSERT_EQ(writer.write(more.data(), static_cast<uint32_t>(more.size())), more.size());
  }
  EXPECT_EQ(readAt(reader, 9996, 8), first.substr(9996) + more.substr(0, 4));
  EXPECT_EQ(readAt(reader, 14990, 100), more.substr(4990));

  // Truncated and rewritten shorter: reads past the new end move nothing
  // (and touch no page of the old size), reads before it see the new bytes.
  const std::string shorter = bytesOf(100, 11);
  {
    FileRandom writer;
    writer.open(wide(path_), filedriver::kModeWrite | filedriver::kModeCreate);
    ASSERT_EQ(writer.write(shorter.data(), 100), 100u);
  }
  EXPECT_EQ(readAt(reader, 12000, 16), "");
  EXPECT_EQ(readAt(reader, 90, 20), shorter.substr(90));
  EXPECT_EQ(reader.size(), 100u);

  // Sequential reads go on from where the last one ended.
  reader.seek(0, filedriver::kFromBeginning);
  std::string a(60, '\0'), b(60, '\0');
  EXPECT_EQ(reader.read(a.data(), 60), 60u);
  EXPECT_EQ(reader.read(b.data(), 60), 40u);
  EXPECT_EQ(a + b.substr(0, 40), shorter);
  EXPECT_EQ(reader.tell(), 100u);
}

TEST_F(FileMappingTest, ZerosOfTheFileItselfAreReadWhole) {
  // Zeros up to the end of a page look like a file cut short inside it; the
  // size then shows they are the file's own.
  std::string content = bytesOf(5000, 5);
  std::fill(content.begin() + 3000, content.begin() + 4096, '\0');
  content.replace(4990, 10, 10, '\0');
  testsupport::writeFile(path_, content);
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  struct Case {
    uint32_t at, count;
  } reads[] = {{2990, 20}, {3500, 596}, {4090, 16}, {4980, 20}, {4995, 10}};
  for (const Case& c : reads) {
    EXPECT_EQ(readAt(reader, c.at, c.count), content.substr(c.at, c.count)) << c.at;
  }
  // Cut inside the page of the next read by a path other than this driver.
  std::filesystem::resize_file(path_, 4500);
  EXPECT_EQ(readAt(reader, 4490, 20), content.substr(4490, 10));
  EXPECT_EQ(readAt(reader, 4980, 20), "");
}

TEST_F(FileMappingTest, AReopenedFileShowsWhatWasWrittenWhileItWasClosed) {
  const std::string before = bytesOf(10000, 3);
  const std::string after = bytesOf(10000, 4);
  const std::string replacement = dir_.file("replacement");
  struct Case {
    const char* change;
    std::string want;
  } cases[] = {
      {"none", before},
      {"rewritten in place", after},
      {"replaced by a rename", after},
      {"grown", before + after},
      {"cut short", before.substr(0, 5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    testsupport::writeFile(path_, before);
    {
      FileRandom reader;
      reader.open(wide(path_), filedriver::kModeRead);
      ASSERT_EQ(readAt(reader, 0, 20000), before);
    }
    const std::string change = c.change;
    if (change == "rewritten in place" || change == "grown" || change == "cut short") {
      FileRandom writer;
      writer.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
      if (change == "rewritten in place") writer.write(after.data(), 10000);
      if (change == "grown") {
        writer.seek(0, filedriver::kFromEnd);
        writer.write(after.data(), 10000);
      }
      if (change == "cut short") std::filesystem::resize_file(path_, 5000);
    } else if (change == "replaced by a rename") {
      testsupport::writeFile(replacement, after);
      std::filesystem::rename(replacement, path_);
    }
    FileRandom reader;
    reader.open(wide(path_), filedriver::kModeRead);
    EXPECT_EQ(readAt(reader, 0, 30000), c.want);
  }
}

TEST_F(FileMappingTest, AReopenedFileIsReadFromItsStartOrIsGone) {
  const std::string content = bytesOf(10000, 5);
  testsupport::writeFile(path_, content);
  {
    FileRandom reader;
    reader.open(wide(path_), filedriver::kModeRead);
    // Moves the descriptor's own position.
    ASSERT_EQ(reader.seek(-10, filedriver::kFromEnd), 9990u);
    std::string tail(10, '\0');
    ASSERT_EQ(reader.read(tail.data(), 10), 10u);
  }
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  std::string head(20, '\0');
  EXPECT_EQ(reader.read(head.data(), 20), 20u);
  EXPECT_EQ(head, content.substr(0, 20));
  EXPECT_EQ(reader.tell(), 20u);
  reader.close();
  std::filesystem::remove(path_);
  testing::internal::CaptureStderr();
  EXPECT_EQ(testsupport::errorOf<nolt::exception>([&] { reader.open(wide(path_), filedriver::kModeRead); }),
            "brastovel exception: can't open file '" + path_ + "'");
  testing::internal::GetCapturedStderr();
}

TEST_F(FileMappingTest, RecordsAreReadInPlaceOnlyWhereACopyWouldBeSure) {
  // A reader of records in place takes a range only where a copy would
  // answer it without asking the file's size; a page cut away from under
  // the mapping ends its guarded run instead of the process.
  std::string content = bytesOf(3 * 4096, 5);
  std::replace(content.begin(), content.end(), '\0', '\1');
  content[100] = '\0';
  std::fill(content.begin() + 5000, content.begin() + 8192, '\0');
  testsupport::writeFile(path_, content);
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  uint64_t size = 0;
  EXPECT_EQ(reader.mappedBytes(size), nullptr);  // mapped by the first read
  EXPECT_EQ(readAt(reader, 0, 4), content.substr(0, 4));
  const unsigned char* bytes = reader.mappedBytes(size);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(size, content.size());

  struct Case {
    size_t at, count;
    bool sure;
  } cases[] = {
      {0, 16, true},
      {90, 11, true},      // a zero byte, not followed by zeros
      {4990, 10, true},    // ends before the zeros
      {4990, 20, false},   // zeros up to the end of the page
      {8100, 92, false},   // a zero ends the page itself
      {8100, 93, true},    // into the next page
      {12278, 10, true},   // the mapping's last bytes
  };
  for (const Case& c : cases) {
    bool sure = !c.sure;
    auto check = [&] { sure = platform::mappedRangeSure(bytes, size, c.at, c.count); };
    EXPECT_TRUE(platform::runGuarded(check));
    EXPECT_EQ(sure, c.sure) << c.at << "+" << c.count;
  }

  // Cut short by another path: the page gone ends the run, the page kept
  // reads as the file holds it.
  std::filesystem::resize_file(path_, 4096);
  unsigned char byte = 0;
  bool reached = false;
  auto gone = [&] {
    byte = bytes[2 * 4096 + 7];
    reached = true;
  };
  EXPECT_FALSE(platform::runGuarded(gone));
  EXPECT_FALSE(reached);
  auto kept = [&] {
    byte = bytes[7];
    reached = true;
  };
  EXPECT_TRUE(platform::runGuarded(kept));
  EXPECT_TRUE(reached);
  EXPECT_EQ(byte, static_cast<unsigned char>(content[7]));
  // A read then follows the file's size as ever.
  EXPECT_EQ(readAt(reader, 4090, 20), content.substr(4090, 6));
}

TEST_F(FileMappingTest, ReplacedCallsSeeEveryRead) {
  const std::string content = bytesOf(4096, 3);
  testsupport::writeFile(path_, content);
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  EXPECT_EQ(readAt(reader, 100, 10), content.substr(100, 10));

  testsupport::CountingReads calls;
  platform::setFileCalls(&calls);
  EXPECT_EQ(readAt(reader, 200, 10), content.substr(200, 10));
  EXPECT_EQ(calls.reads, 1);
  uint64_t size = 0;
  EXPECT_EQ(reader.mappedBytes(size), nullptr);  // no reading in place either
  platform::setFileCalls(nullptr);
  EXPECT_EQ(readAt(reader, 300, 10), content.substr(300, 10));
}

}  // namespace
