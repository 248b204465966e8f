/*
 * Tests the file drivers against real files: FileRandom works directly on the file, while
 * FileStreamReader and FileStreamWriter go through a 4096-byte buffer. Expected bytes come from
 * Python or are worked out by hand, and the size on disk tells what a writer still holds in
 * memory. Failures and system call counts come from objects that replace the platform's file calls
 * or clock while they live. Those are created after the driver has opened its file, so the opening
 * itself runs undisturbed. Modes used are 1 to read, 3 to read and write an existing file, 6 to
 * write from empty and 7 for both on a new file.
 */
#include "foundation/filedriver/file_driver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "file_bytes.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/filedriver/file_stream_writer.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "support/counting_reads.h"
#include "support/test_support.h"

namespace {

using filedriver::FileDriver;
using filedriver::FileRandom;
using filedriver::FileStreamReader;
using filedriver::FileStreamWriter;
using filedriver::kFailed;
using filetest::bytesOf;
using filetest::wide;
using testsupport::readFile;
using testsupport::writeFile;

// Sizes on disk, as the shell sees them.
uint64_t diskSize(const std::string& path) {
  // Asking a separate process shows only bytes already handed to the system, so data waiting in a
  // writer's buffer is not counted.
  auto result = testsupport::runCommand("stat -c %s " + testsupport::shellQuote(path));
  return std::stoull(result.output);
}

// Replaces the file calls for the life of the object; subclasses pick the
// call to break.
class InjectedCalls : public platform::FileCalls {
 public:
  // Installation is global to the process. The destructor sets null and not the previous object,
  // so two of these must not be alive at once.
  InjectedCalls() { platform::setFileCalls(this); }
  ~InjectedCalls() override { platform::setFileCalls(nullptr); }
};

// A clock that records each sleep instead of sleeping.
class RecordingClock : public platform::ManualClock {
 public:
  RecordingClock() { platform::setClockSource(this); }
  ~RecordingClock() override { platform::setClockSource(nullptr); }
  // Returns at once, so the retry test needs no real waiting and can check the exact delays.
  void sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
  std::vector<uint32_t> sleeps;
};

// GoogleTest builds a new fixture for each test, so file names can be reused between tests without
// meeting old contents.
class FileDriverTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string file(const char* name) { return dir_.file(name); }
};

// Python packs the records; the reader must give the same values in order.
TEST_F(FileDriverTest, TypedReadsMatchPythonStructPacking) {
  // The script gets the path on standard input and returns the records as text. The '<' in the
  // pack format means little-endian without padding: 1 + 2 + 4 + 2 + 2 = 11 bytes a record, 110000
  // in all.
  std::string path = file("records.bin");
  std::string expected = testsupport::runPython(R"(
import random, struct, sys
random.seed(20261214)
path = sys.stdin.read()
out = []
with open(path, 'wb') as f:
    for _ in range(10000):
        r = (random.randrange(256), random.randrange(65536), random.randrange(2**32),
             random.randrange(-32768, 32768), random.randrange(-32768, 32768))
        f.write(struct.pack('<BHIhh', *r))
        out.append(' '.join(map(str, r)))
print('\n'.join(out))
)",
                                                path);
  // 11-byte records: many values straddle the 4096-byte buffer edge.
  FileStreamReader reader;
  reader.open(wide(path), 1);
  EXPECT_EQ(reader.size(), 110000u);
  std::ostringstream got;
  // The reads must follow the field order of the pack format, since each one moves the position.
  // The newline after the last record matches the one that print adds.
  for (int i = 0; i < 10000; ++i) {
    unsigned a = reader.readU8();
    unsigned b = reader.readU16();
    unsigned long c = reader.readU32();
    const nolt::TmPoint<int>& p = reader.readShortPair();
    got << a << ' ' << b << ' ' << c << ' ' << p.x << ' ' << p.y << '\n';
  }
  EXPECT_EQ(got.str(), expected);
  EXPECT_EQ(reader.tell(), 110000u);
  // Past the end every typed read gives 0.
  EXPECT_EQ(reader.readU32(), 0u);
  EXPECT_EQ(reader.readU8(), 0u);
}

TEST_F(FileDriverTest, ReaderReadIsBoundedByTheFileSize) {
  writeFile(file("6000"), bytesOf(6000));
  writeFile(file("empty"), "");
  writeFile(file("50"), bytesOf(50));
  FileStreamReader reader;
  // The filler shows whether a read wrote beyond the bytes it reported: buffer[6000] must still be
  // 'z'.
  std::vector<char> buffer(10000, 'z');

  reader.open(wide(file("6000")), 1);
  ASSERT_EQ(reader.read(buffer.data(), 10000), 6000u);
  EXPECT_EQ(std::string(buffer.data(), 6000), bytesOf(6000));
  EXPECT_EQ(buffer[6000], 'z');
  EXPECT_EQ(reader.read(buffer.data(), 1), 0u);

  // The reader is opened again without a close; opening drops the previous file and starts at
  // position 0.
  reader.open(wide(file("empty")), 1);
  EXPECT_EQ(reader.read(buffer.data(), 10), 0u);
  EXPECT_EQ(reader.tell(), 0u);
  EXPECT_EQ(reader.readU32(), 0u);

  reader.open(wide(file("50")), 1);
  // Seeking past the end is allowed and gives the position asked for. Only the reads after it come
  // back empty.
  EXPECT_EQ(reader.seek(100, filedriver::kFromBeginning), 100u);
  EXPECT_EQ(reader.read(buffer.data(), 10), 0u);
  EXPECT_EQ(reader.readU16(), 0u);

  // Reads larger than the buffer, from an odd position.
  reader.open(wide(file("6000")), 1);
  reader.seek(3, filedriver::kFromBeginning);
  // This reader returns the bytes moved, 1000 times 5, whereas FileRandom's readItems further down
  // returns whole items.
  ASSERT_EQ(reader.readItems(buffer.data(), 1000, 5), 5000u);
  EXPECT_EQ(std::string(buffer.data(), 5000), bytesOf(6000).substr(3, 5000));
  EXPECT_EQ(reader.tell(), 5003u);
  // From 5003 only 997 of the 6000 bytes are left.
  EXPECT_EQ(reader.read(buffer.data(), 4096), 997u);
}

// The seek origins on every driver that seeks: 0 current, 1 beginning, 2 end.
TEST_F(FileDriverTest, SeekOriginsAgreeAcrossDrivers) {
  std::string content = bytesOf(10000);
  writeFile(file("f"), content);
  FileRandom random;
  FileStreamReader reader;
  // Calling through the base pointer runs the same steps on the unbuffered and the buffered
  // driver.
  for (FileDriver* driver : std::vector<FileDriver*>{&random, &reader}) {
    driver->open(wide(file("f")), 1);
    EXPECT_EQ(driver->seek(-4, filedriver::kFromEnd), 9996u);
    // Builds the little-endian value by hand. The casts to unsigned char keep bytes of 0x80 and
    // above from being sign-extended and spoiling the upper bits.
    EXPECT_EQ(driver->readU32(), static_cast<uint32_t>(static_cast<unsigned char>(content[9996]) |
                                                       static_cast<unsigned char>(content[9997]) << 8 |
                                                       static_cast<unsigned char>(content[9998]) << 16 |
                                                       static_cast<unsigned char>(content[9999]) << 24));
    EXPECT_EQ(driver->seek(5000, filedriver::kFromBeginning), 5000u);
    EXPECT_EQ(driver->seek(0, filedriver::kFromCurrent), 5000u);
    EXPECT_EQ(driver->seek(-10, filedriver::kFromCurrent), 4990u);
    EXPECT_EQ(driver->tell(), 4990u);
    char byte = 0;
    EXPECT_EQ(driver->read(&byte, 1), 1u);
    EXPECT_EQ(byte, content[4990]);
    EXPECT_EQ(driver->seek(0, filedriver::kFromBeginning), 0u);
    EXPECT_EQ(driver->tell(), 0u);
    EXPECT_EQ(driver->size(), 10000u);
  }
  // An unknown origin and a position before the start are both refused with kFailed.
  EXPECT_EQ(random.seek(0, 3), kFailed);
  EXPECT_EQ(random.seek(-1, filedriver::kFromBeginning), kFailed);
}

// A seek to an absolute position is only noted: the read after it is one
// positional system call, and writes and tells still see the noted position.
TEST_F(FileDriverTest, AbsoluteSeekThenReadIsOneSystemCall) {
  // The reads counted, and the seeks, for the object's life.
  class CountingCalls : public testsupport::CountingReads {
   public:
    CountingCalls() { platform::setFileCalls(this); }
    ~CountingCalls() override { platform::setFileCalls(nullptr); }
    int seeks = 0;
    // Counts and then passes the call on, so the driver still works on the real file.
    int64_t seek(int descriptor, int64_t offset, int whence) override {
      ++seeks;
      return FileCalls::seek(descriptor, offset, whence);
    }
  };
  std::string content = bytesOf(1000);
  writeFile(file("f"), content);
  FileRandom driver;
  driver.open(wide(file("f")), 3);
  // Created after the open, so only the loop's calls are counted: three reads and no seek.
  CountingCalls calls;
  for (uint32_t at : {700u, 3u, 998u}) {
    EXPECT_EQ(driver.seek(static_cast<int32_t>(at), filedriver::kFromBeginning), at);
    EXPECT_EQ(driver.readU16(), static_cast<uint16_t>(static_cast<unsigned char>(content[at]) |
                                                      static_cast<unsigned char>(content[at + 1]) << 8));
  }
  EXPECT_EQ(calls.seeks, 0);
  EXPECT_EQ(calls.reads, 3);
  // The last read took two bytes at 998, so the position follows the reads though no system seek
  // was made.
  EXPECT_EQ(driver.tell(), 1000u);

  // Reads go on from the noted position; a write lands where the reads left off.
  driver.seek(10, filedriver::kFromBeginning);
  char two[2];
  EXPECT_EQ(driver.read(two, 2), 2u);
  // The position goes 10, 12 after the read, 15 after this seek, 16 after the write, back to 15,
  // and 16 again after reading the '#'.
  EXPECT_EQ(driver.seek(3, filedriver::kFromCurrent), 15u);
  EXPECT_EQ(driver.writeU8('#'), 1u);
  EXPECT_EQ(driver.tell(), 16u);
  EXPECT_EQ(driver.seek(-1, filedriver::kFromCurrent), 15u);
  EXPECT_EQ(driver.readU8(), '#');
  // Position 16 minus 100 would lie before the start; the refused seek leaves the position as it
  // was.
  EXPECT_EQ(driver.seek(-100, filedriver::kFromCurrent), kFailed);
  EXPECT_EQ(driver.tell(), 16u);
  driver.close();
  content[15] = '#';
  EXPECT_EQ(testsupport::readFile(file("f")), content);
}

// After a token, each different delimiter is skipped at most once and in either order, so "\r\n"
// and "\n\r" are one line end. A second "\n" is a repeat and stays, which makes the next token
// empty. A zero byte ends a token whatever the delimiters are, and with an empty or null set it is
// the only end.
TEST_F(FileDriverTest, TokensConsumeEachDelimiterOnce) {
  struct Case {
    std::string content;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a\r\nb\n\nc", "\r\n", {"a", "b", "", "c"}},
      {"x\n\ry\rz", "\r\n", {"x", "y", "z"}},
      {std::string("one\0two\0", 8), "", {"one", "two"}},
      {std::string("one\0two\0", 8), nullptr, {"one", "two"}},
      {std::string("ab\0cd\n", 6), "\n", {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    writeFile(file("t"), c.content);
    FileStreamReader reader;
    reader.open(wide(file("t")), 1);
    for (const std::string& token : c.tokens) EXPECT_EQ(reader.readNarrowToken(c.delimiters), token) << c.content;
    // The position must reach the end of the content, so the last delimiter has been consumed too.
    EXPECT_EQ(reader.tell(), c.content.size()) << c.content;
  }
  // The same over UTF-16LE.
  std::u16string text = u"a\r\nb\n\n\u00e9\u20ac";
  // The zero unit ends the token of two non-ASCII characters although only "\r\n" is asked for.
  // The text after it is then read with an empty delimiter set.
  text.push_back(0);
  text += u"zero";
  text.push_back(0);
  std::string bytes;
  // Writes each unit low byte first, the order the reader expects whatever machine the test runs
  // on.
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  writeFile(file("w"), bytes);
  FileStreamReader reader;
  reader.open(wide(file("w")), 1);
  EXPECT_EQ(reader.readWideToken(u"\r\n"), u"a");
  EXPECT_EQ(reader.readWideToken(u"\r\n"), u"b");
  EXPECT_EQ(reader.readWideToken(u"\r\n"), u"");
  EXPECT_EQ(reader.readWideToken(u"\r\n"), u"\u00e9\u20ac");
  EXPECT_EQ(reader.readWideToken(u""), u"zero");
}

TEST_F(FileDriverTest, TokensAcrossTheBufferEdge) {
  // The "\r" lands at offset 4094 and the "\n" at 4095, the last byte of the first buffer. The
  // next token therefore begins with a refill.
  std::string content(4094, 'q');
  content += "\r\nnext line\n";
  writeFile(file("edge"), content);
  FileStreamReader reader;
  reader.open(wide(file("edge")), 1);
  EXPECT_EQ(reader.readNarrowToken("\r\n"), std::string(4094, 'q'));
  EXPECT_EQ(reader.readNarrowToken("\r\n"), "next line");
  // At the end of the file a token is simply empty.
  EXPECT_EQ(reader.readNarrowToken("\r\n"), "");
}

// Python builds the bytes of the same script of writes.
TEST_F(FileDriverTest, WriterOutputMatchesPythonBytes) {
  std::string path = file("written.bin");
  std::string payload = bytesOf(5000, 3);
  writeFile(file("payload"), payload);
  {
    FileStreamWriter writer;
    writer.open(wide(path), 6);
    // The fields before the payload take 4 + 2 + 1 + 4 = 11 bytes, hence the size of 5011 further
    // down.
    writer.writeU32(0x11223344);
    writer.writeU16(0xBEEF);
    writer.writeU8(0x7A);
    writer.writeShortPair(nolt::TmPoint<int>{-2, 300});
    EXPECT_EQ(writer.write(payload.data(), 5000), 5000u);
    // Offset 9 is the low byte of the second short, 300. Going back to overwrite it must not
    // shorten the file, so the size stays 5011.
    EXPECT_EQ(writer.seek(9, filedriver::kFromBeginning), 9u);
    writer.writeU8(0xFF);
    EXPECT_EQ(writer.size(), 5011u);
    // Closing writes out the rest of the buffer, so it has to happen before the files are
    // compared.
    EXPECT_TRUE(writer.close());
  }
  testsupport::runPython(R"(
import struct, sys
folder = sys.stdin.read()
payload = open(folder + '/payload', 'rb').read()
b = bytearray(struct.pack('<IHBhh', 0x11223344, 0xBEEF, 0x7A, -2, 300) + payload)
b[9] = 0xFF
open(folder + '/expected.bin', 'wb').write(b)
)",
                         dir_.path());
  // cmp exits with 0 only if the two files are identical in length and content.
  auto cmp = testsupport::runCommand("cmp " + testsupport::shellQuote(path) + " " +
                                     testsupport::shellQuote(file("expected.bin")));
  EXPECT_EQ(cmp.exitCode, 0) << cmp.output;
}

TEST_F(FileDriverTest, WriterWritesOutOnlyWhenTheBufferWouldFill) {
  std::string path = file("w");
  std::string block = bytesOf(4096);
  FileStreamWriter writer;

  writer.open(wide(path), 6);
  // A full buffer's worth of bytes into an empty buffer stays in memory; the one byte after it
  // pushes all 4096 out.
  EXPECT_EQ(writer.write(block.data(), 4096), 4096u);
  EXPECT_EQ(diskSize(path), 0u);
  EXPECT_EQ(writer.write("x", 1), 1u);
  EXPECT_EQ(diskSize(path), 4096u);

  // Mode 6 empties the file, so each part starts again from a size of 0 on disk.
  writer.open(wide(path), 6);
  writer.write(block.data(), 4095);
  EXPECT_EQ(diskSize(path), 0u);
  // write sends out what is waiting before it adds bytes that would bring the buffer to 4096. With
  // 4095 waiting and 1 to come, 4095 reach the disk and the "y" stays behind.
  writer.write("y", 1);
  EXPECT_EQ(diskSize(path), 4095u);

  writer.open(wide(path), 6);
  writer.write(block.data(), 4092);
  // The typed writes may fill the buffer exactly: 4092 + 4 = 4096 and nothing goes out. Only the
  // next byte, which no longer fits, forces it.
  EXPECT_EQ(writer.writeU32(1), 4u);
  EXPECT_EQ(diskSize(path), 0u);
  EXPECT_EQ(writer.writeU8(2), 1u);
  EXPECT_EQ(diskSize(path), 4096u);

  // A seek to where the writer stands writes nothing out; size is the
  // high-water mark.
  writer.open(wide(path), 6);
  writer.write(block.data(), 10);
  EXPECT_EQ(writer.seek(10, filedriver::kFromBeginning), 10u);
  EXPECT_EQ(writer.seek(0, filedriver::kFromCurrent), 10u);
  EXPECT_EQ(diskSize(path), 0u);
  // Moving away from the current position sends the ten waiting bytes out first, because the
  // buffer covers only one continuous run of the file.
  EXPECT_EQ(writer.seek(0, filedriver::kFromBeginning), 0u);
  EXPECT_EQ(diskSize(path), 10u);
  EXPECT_EQ(writer.size(), 10u);
  EXPECT_EQ(writer.tell(), 0u);
  // The end is the high-water mark of 10 and not the current position 0, so this lands at 7 and
  // the three letters replace the last three bytes.
  EXPECT_EQ(writer.seek(-3, filedriver::kFromEnd), 7u);
  writer.write("end", 3);
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(readFile(path), block.substr(0, 7) + "end");
  // A closed writer reports size 0.
  EXPECT_EQ(writer.size(), 0u);
}

TEST_F(FileDriverTest, CopyFromAppendsTheWholeSource) {
  std::string source = bytesOf(10000, 11);
  writeFile(file("source"), source);
  writeFile(file("target"), "head");
  FileStreamReader reader;
  reader.open(wide(file("source")), 1);
  // The reader is moved on purpose: copyFrom still takes all 10000 bytes, so it starts from the
  // beginning of the source.
  reader.seek(500, filedriver::kFromBeginning);
  FileRandom target;
  target.open(wide(file("target")), 3);
  // The target was just opened and nobody moved to its end, yet "head" survives, so copyFrom goes
  // to the end itself.
  EXPECT_EQ(target.copyFrom(reader), 10000u);
  target.close();
  EXPECT_EQ(readFile(file("target")), "head" + source);

  // Into a buffered writer, from an unbuffered source.
  FileRandom plain;
  plain.open(wide(file("source")), 1);
  FileStreamWriter writer;
  writer.open(wide(file("copy")), 6);
  EXPECT_EQ(writer.copyFrom(plain), 10000u);
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(readFile(file("copy")), source);
}

TEST_F(FileDriverTest, FailedFinalWriteOutIsReported) {
  // Imitates a full disk: -1 with errno set, as the system call does it.
  class FailingWrites : public InjectedCalls {
   public:
    int64_t write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  };
  FileStreamWriter writer;
  writer.open(wide(file("full")), 6);
  // Three bytes only go into the buffer, so this write succeeds and the failure can't show before
  // the close.
  EXPECT_EQ(writer.write("abc", 3), 3u);
  testing::internal::CaptureStderr();
  bool closed;
  {
    FailingWrites failing;
    closed = writer.close();
  }
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(closed);
  // The writer is closed even though the last bytes were lost, so callers must look at the result
  // of close.
  EXPECT_FALSE(writer.isOpen());
  EXPECT_NE(log.find("ERR "), std::string::npos);
  EXPECT_NE(log.find("FileStreamWriter::close"), std::string::npos);
  // A write-out that failed at a seek is reported by close too.
  writer.open(wide(file("full")), 6);
  writer.write("abc", 3);
  {
    FailingWrites failing;
    // The seek leaves the current position and so forces a write-out, which fails while the
    // injected calls are in place.
    writer.seek(100, filedriver::kFromBeginning);
  }
  writer.write("d", 1);
  testing::internal::CaptureStderr();
  // Writing works again by now, but the failure at the seek is remembered until the close.
  // Otherwise the lost bytes would go unnoticed.
  EXPECT_FALSE(writer.close());
  testing::internal::GetCapturedStderr();
}

TEST_F(FileDriverTest, OpeningModesAndErrors) {
  FileRandom driver;
  // Any other combination than those opened in this file's tests is refused by throwing. Standard
  // error is captured so that the expected error lines don't clutter the test output.
  for (uint32_t mode : {0u, 2u, 4u, 5u, 8u}) {
    testing::internal::CaptureStderr();
    try {
      driver.open(wide(file("any")), mode);
      ADD_FAILURE() << "mode " << mode << " opened";
    } catch (const nolt::exception& e) {
      EXPECT_STREQ(e.what(), "brastovel exception: unknown file opening mode");
    }
    testing::internal::GetCapturedStderr();
  }
  std::string missing = file("missing.ttr");
  testing::internal::CaptureStderr();
  try {
    driver.open(wide(missing), 1);
    ADD_FAILURE() << "missing file opened";
  } catch (const nolt::exception& e) {
    // The message carries the path as narrow text again, although it was given to open as UTF-16.
    EXPECT_EQ(std::string(e.what()), "brastovel exception: can't open file '" + missing + "'");
  }
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(driver.isOpen());

  writeFile(file("old"), "old contents");
  driver.open(wide(file("old")), 6);
  EXPECT_EQ(driver.mode(), 6u);
  // Checked before any write, so it is the opening that empties the file.
  EXPECT_EQ(diskSize(file("old")), 0u);
  EXPECT_EQ(driver.read(nullptr, 0), 0u);
  char byte;
  EXPECT_EQ(driver.read(&byte, 1), 0u);  // write-only
  EXPECT_EQ(driver.writeU32(0x04030201), 4u);
  driver.close();
  EXPECT_EQ(driver.mode(), 0u);
  // The value 0x04030201 is stored low byte first.
  EXPECT_EQ(readFile(file("old")), "\x01\x02\x03\x04");

  driver.open(wide(file("old")), 3);
  EXPECT_EQ(driver.readU16(), 0x0201u);
  // Goes to offset 2, right after the two bytes read, so it replaces a byte and the size stays 4.
  EXPECT_EQ(driver.writeU8(9), 1u);
  EXPECT_EQ(driver.size(), 4u);
  driver.open(wide(file("new")), 7);
  // FileRandom counts whole items here: three items of two bytes.
  EXPECT_EQ(driver.writeItems("abcdef", 2, 3), 3u);
  driver.seek(0, filedriver::kFromBeginning);
  char items[6];
  EXPECT_EQ(driver.readItems(items, 4, 2), 1u);  // six bytes: one whole item
  EXPECT_EQ(driver.readU8(), 0u);                // nothing left
}

TEST_F(FileDriverTest, TemporaryFileLeavesNoName) {
  const char* saved = std::getenv("TMPDIR");
  // Copied at once, because setenv may make the pointer from getenv invalid.
  std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", dir_.path().c_str(), 1);
  {
    FileRandom temporary;
    temporary.openTemporary();
    EXPECT_EQ(temporary.mode(), 7u);
    // The directory is empty while the file is still open: its name is already gone, and the data
    // lasts only as long as the descriptor.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
    EXPECT_EQ(temporary.write("data", 4), 4u);
    temporary.seek(0, filedriver::kFromBeginning);
    // The letters "data" read as a little-endian number: 0x64, 0x61, 0x74, 0x61 from the low byte
    // up.
    EXPECT_EQ(temporary.readU32(), 0x61746164u);
    temporary.close();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  // A directory that doesn't exist makes creating the file fail, which has to end in an exception.
  setenv("TMPDIR", (dir_.path() + "/missing").c_str(), 1);
  FileDriver failing;
  testing::internal::CaptureStderr();
  EXPECT_THROW(failing.openTemporary(), nolt::exception);
  testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so later tests need the old value back, or no
  // value if there was none.
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST_F(FileDriverTest, SizeAndTellRetryThroughTheClock) {
  class FailingSize : public InjectedCalls {
   public:
    // Counted down by size and seek together; once it reaches 0 the calls go through to the real
    // file.
    int failuresLeft = 0;
    int error = EIO;
    int64_t size(int descriptor) override {
      if (failuresLeft-- > 0) {
        errno = error;
        // With errno 0 the value 0xFFFFFFFF is a real size. It looks the same as kFailed, so only
        // errno tells the two apart.
        return error == 0 ? int64_t{0xFFFFFFFF} : int64_t{-1};
      }
      return FileCalls::size(descriptor);
    }
    int64_t seek(int descriptor, int64_t offset, int whence) override {
      if (failuresLeft-- > 0) {
        errno = EIO;
        return -1;
      }
      return FileCalls::seek(descriptor, offset, whence);
    }
  };
  writeFile(file("f"), "12345");
  FileRandom driver;
  driver.open(wide(file("f")), 1);
  RecordingClock clock;
  FailingSize calls;

  calls.failuresLeft = 1000;
  EXPECT_EQ(driver.size(), kFailed);
  // The driver gives up after ten waits of 1000 milliseconds each, however many failures are still
  // to come.
  EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(10, 1000));

  clock.sleeps.clear();
  calls.failuresLeft = 3;
  EXPECT_EQ(driver.size(), 5u);
  // Three failures cost three waits, and the fourth attempt delivers the size.
  EXPECT_EQ(clock.sleeps.size(), 3u);

  clock.sleeps.clear();
  calls.failuresLeft = 1;
  calls.error = 0;  // a valid size of 0xFFFFFFFF
  EXPECT_EQ(driver.size(), kFailed);
  // No wait, because a size with errno 0 is not taken for a failure.
  EXPECT_TRUE(clock.sleeps.empty());

  calls.failuresLeft = 2;
  // tell gets its answer through the seek call and retries in the same way: two failures, two
  // waits, then position 0.
  EXPECT_EQ(driver.tell(), 0u);
  EXPECT_EQ(clock.sleeps.size(), 2u);
}

}  // namespace
