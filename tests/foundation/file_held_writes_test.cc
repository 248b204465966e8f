// Held writes: a driver that collects its writes in memory must answer reads,
// seeks and sizes as if every byte were in the file, put the bytes where they
// belong when it writes them out, hand them to any later opener of the file,
// and report a write-out that fails without losing the bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "file_bytes.h"
#include "foundation/filedriver/file_random.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using filedriver::FileRandom;
using filetest::bytesOf;
using filetest::readAt;
using filetest::wide;

uint64_t sizeOnDisk(const std::string& path) { return std::filesystem::file_size(path); }

// Counts the system calls made while it is in force.
class CountingCalls : public platform::FileCalls {
 public:
  CountingCalls() { platform::setFileCalls(this); }
  ~CountingCalls() override { platform::setFileCalls(nullptr); }
  int64_t read(int descriptor, void* buffer, size_t count) override {
    ++calls;
    return FileCalls::read(descriptor, buffer, count);
  }
  int64_t readAt(int descriptor, void* buffer, size_t count, int64_t offset) override {
    ++calls;
    return FileCalls::readAt(descriptor, buffer, count, offset);
  }
  int64_t write(int descriptor, const void* buffer, size_t count) override {
    ++calls;
    if (failWrites) {
      errno = ENOSPC;
      return -1;
    }
    return FileCalls::write(descriptor, buffer, count);
  }
  int64_t seek(int descriptor, int64_t offset, int whence) override {
    ++calls;
    return FileCalls::seek(descriptor, offset, whence);
  }
  int64_t size(int descriptor) override {
    ++calls;
    return FileCalls::size(descriptor);
  }
  int calls = 0;
  bool failWrites = false;
};

class FileHeldWritesTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string path_ = dir_.file("f");
};

// The append-then-read-back pattern of a record writer: no system call until
// the capacity is passed, and the reads, the size and a seek from the end see
// the held bytes.
TEST_F(FileHeldWritesTest, HeldBytesAreReadSizedAndSoughtWithoutSystemCalls) {
  testsupport::writeFile(path_, "head");
  FileRandom driver;
  driver.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
  ASSERT_TRUE(driver.holdWrites(64));
  std::string model = "head";
  {
    CountingCalls counting;
    for (int record = 0; record < 5; ++record) {
      ASSERT_EQ(driver.seek(0, filedriver::kFromEnd), model.size());
      const std::string bytes = bytesOf(10, record);
      ASSERT_EQ(driver.write(bytes.data(), 10), 10u);
      model += bytes;
      EXPECT_EQ(driver.size(), model.size());
      EXPECT_EQ(driver.tell(), model.size());
      // A read past the end stops at the end, as the file's would.
      EXPECT_EQ(readAt(driver, static_cast<uint32_t>(model.size() - 10), 40), bytes);
    }
    EXPECT_EQ(counting.calls, 0);
  }
  EXPECT_EQ(sizeOnDisk(path_), 4u);
  // Bytes in the file before the held ones come from the file.
  EXPECT_EQ(readAt(driver, 0, 4), "head");
  // One past the capacity: the held bytes go out first.
  const std::string big = bytesOf(20, 99);
  driver.seek(0, filedriver::kFromEnd);
  ASSERT_EQ(driver.write(big.data(), 20), 20u);
  model += big;
  EXPECT_EQ(sizeOnDisk(path_), 54u);
  EXPECT_TRUE(driver.close());
  EXPECT_EQ(testsupport::readFile(path_), model);
}

// Random writes, seeks and reads against a model of the file, with a small
// capacity so that every way of meeting the held bytes comes up: writes into
// their middle, before them, after a gap past the file's end, larger than the
// capacity; reads across their edges, reads of a gap.
TEST_F(FileHeldWritesTest, RandomOperationsMatchAModelOfTheFile) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    std::string model = bytesOf(100, seed);
    testsupport::writeFile(path_, model);
    FileRandom driver;
    driver.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
    ASSERT_TRUE(driver.holdWrites(48));
    uint32_t at = 0;
    for (int step = 0; step < 300; ++step) {
      const uint32_t count = random() % 60;
      switch (random() % 4) {
        case 0:
          at = static_cast<uint32_t>(random() % (model.size() + 20));
          ASSERT_EQ(driver.seek(static_cast<int32_t>(at), filedriver::kFromBeginning), at);
          break;
        case 1: {
          const std::string bytes = bytesOf(count, step);
          ASSERT_EQ(driver.write(bytes.data(), count), count);
          if (model.size() < at + count) model.resize(at + count, '\0');
          model.replace(at, count, bytes);
          at += count;
          break;
        }
        case 2: {
          std::string got(count, '\0');
          got.resize(driver.read(got.data(), count));
          const std::string want = at >= model.size() ? "" : model.substr(at, count);
          ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " at " << at;
          at += static_cast<uint32_t>(want.size());
          break;
        }
        default:
          ASSERT_EQ(driver.size(), model.size());
          at = static_cast<uint32_t>(model.size()) - std::min<uint32_t>(count, static_cast<uint32_t>(model.size()));
          ASSERT_EQ(driver.seek(static_cast<int32_t>(at) - static_cast<int32_t>(model.size()), filedriver::kFromEnd),
                    at);
      }
      ASSERT_EQ(driver.tell(), at);
    }
    ASSERT_TRUE(driver.close());
    EXPECT_EQ(testsupport::readFile(path_), model) << "seed " << seed;
  }
}

// Held bytes reach the file before another driver opens it, by any path;
// a driver already open sees them once flushed.
TEST_F(FileHeldWritesTest, AnotherOpenerSeesTheHeldBytes) {
  testsupport::writeFile(path_, "0123456789");
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  FileRandom writer;
  writer.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
  ASSERT_TRUE(writer.holdWrites(1024));
  writer.seek(0, filedriver::kFromEnd);
  writer.write("abc", 3);
  writer.seek(2, filedriver::kFromBeginning);
  writer.write("#", 1);

  // "abc" went out when the write before it came; "#" is still held.
  EXPECT_EQ(readAt(reader, 0, 20), "0123456789abc");
  FileRandom second;
  second.open(wide(dir_.path() + "/./f"), filedriver::kModeRead);
  EXPECT_EQ(readAt(second, 0, 20), "01#3456789abc");

  writer.write("$", 1);
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(readAt(reader, 0, 20), "01#$456789abc");
  // Closing the opener leaves the writer holding on.
  second.close();
  writer.seek(0, filedriver::kFromEnd);
  writer.write("d", 1);
  EXPECT_EQ(sizeOnDisk(path_), 13u);
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(testsupport::readFile(path_), "01#$456789abcd");
}

// A write-out that fails is reported where it is needed and keeps the bytes,
// which a later write-out delivers; at closing it is reported and logged.
TEST_F(FileHeldWritesTest, AFailedWriteOutIsReportedAndLosesNothing) {
  testsupport::writeFile(path_, "");
  FileRandom driver;
  driver.open(wide(path_), filedriver::kModeRead | filedriver::kModeWrite);
  ASSERT_TRUE(driver.holdWrites(8));
  const std::string first = "abcdefgh";
  {
    CountingCalls failing;
    failing.failWrites = true;
    ASSERT_EQ(driver.write(first.data(), 8), 8u);
    EXPECT_EQ(driver.write("i", 1), 0u);  // needs the eight written out
    EXPECT_FALSE(driver.flush());
    EXPECT_EQ(driver.size(), 8u);
    EXPECT_EQ(readAt(driver, 0, 8), first);
    EXPECT_FALSE(driver.holdWrites(16));
  }
  EXPECT_EQ(driver.seek(0, filedriver::kFromEnd), 8u);
  EXPECT_EQ(driver.write("i", 1), 1u);
  ASSERT_TRUE(driver.flush());
  EXPECT_EQ(testsupport::readFile(path_), "abcdefghi");

  driver.write("j", 1);
  testing::internal::CaptureStderr();
  bool closed;
  {
    CountingCalls failing;
    failing.failWrites = true;
    closed = driver.close();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(closed);
  EXPECT_FALSE(driver.isOpen());
  EXPECT_NE(log.find("1 held bytes lost"), std::string::npos) << log;

  // A file opened for reading only does not hold.
  FileRandom reader;
  reader.open(wide(path_), filedriver::kModeRead);
  EXPECT_FALSE(reader.holdWrites(8));
}

}  // namespace
