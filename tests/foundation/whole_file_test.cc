/*
 * Checks that reading a whole file gives either its full contents or a reason for the failure and
 * no bytes. Ordinary cases use real files in a temporary folder, a replaced set of system calls
 * makes reads fail, and a second driver holds back writes that the reader must still see.
 */
#include "foundation/filedriver/whole_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "file_bytes.h"
#include "foundation/filedriver/file_random.h"
#include "platform/file_io.h"
#include "support/test_support.h"

namespace {

using filedriver::readWholeFile;
using filedriver::WholeFile;
using filedriver::WholeFileFailure;
using filetest::bytesOf;
using filetest::wide;

// Files of no bytes, of a few and of many, a backslash for a slash in the
// path, and paths that name no file.
TEST(WholeFileTest, ReadsEveryByteOrSaysWhyNot) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("empty"), "");
  // The length is passed because of the zero byte; from the literal alone the string would stop
  // after "a".
  testsupport::writeFile(dir.file("small"), std::string("a\0b", 3));
  testsupport::writeFile(dir.file("large"), bytesOf(70000));
  struct Case {
    std::string path;
    WholeFileFailure failure;
    std::string bytes;
  };
  const Case cases[] = {
      {dir.file("empty"), WholeFileFailure::kNone, ""},
      {dir.file("small"), WholeFileFailure::kNone, std::string("a\0b", 3)},
      {dir.file("large"), WholeFileFailure::kNone, bytesOf(70000)},
      {dir.path() + "\\small", WholeFileFailure::kNone, std::string("a\0b", 3)},
      {dir.file("missing"), WholeFileFailure::kCannotOpen, ""},
      {dir.path(), WholeFileFailure::kCannotOpen, ""},
  };
  for (const Case& c : cases) {
    const WholeFile file = readWholeFile(wide(c.path));
    EXPECT_EQ(file.failure, c.failure) << c.path;
    // Success is told by the failure code and not by the bytes, so an empty file still converts to
    // true.
    EXPECT_EQ(static_cast<bool>(file), c.failure == WholeFileFailure::kNone) << c.path;
    EXPECT_EQ(file.bytes, c.bytes) << c.path;
  }
}

// The system's reads fail: nothing half read is answered.
TEST(WholeFileTest, AFailedReadAnswersNoBytes) {
  struct FailingReads : platform::FileCalls {
    // Installs itself for the whole process. The destructor takes it out again, or later reads
    // would go through a dead object.
    FailingReads() { platform::setFileCalls(this); }
    ~FailingReads() override { platform::setFileCalls(nullptr); }
    // Opening is left alone, so the failure must come out as kCannotRead.
    int64_t read(int, void*, size_t) override {
      errno = EIO;
      return -1;
    }
  };
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("file"), bytesOf(100));
  // Comes after the file is written, and lives until the read is done.
  FailingReads failing;
  const WholeFile file = readWholeFile(wide(dir.file("file")));
  EXPECT_EQ(file.failure, WholeFileFailure::kCannotRead);
  EXPECT_TRUE(file.bytes.empty());
}

// A database file whose writes a driver still holds reads with them.
TEST(WholeFileTest, SeesTheWritesAnotherDriverHolds) {
  testsupport::TempDir dir;
  filedriver::FileRandom writer;
  writer.open(wide(dir.file("table")), filedriver::kModeRead | filedriver::kModeWrite | filedriver::kModeCreate);
  ASSERT_TRUE(writer.holdWrites(4096));
  const std::string bytes = bytesOf(100);
  // The 100 bytes fit in the 4096 held and nothing flushes them, so they need not be in the file
  // yet.
  ASSERT_EQ(writer.write(bytes.data(), 100), 100u);
  EXPECT_EQ(readWholeFile(wide(dir.file("table"))).bytes, bytes);
}

}  // namespace
