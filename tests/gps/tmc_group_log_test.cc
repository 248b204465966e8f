/*
 * Writes received groups to a log file, checks the raw bytes and reads them back, then sends a
 * group through a tuner whose log cannot be opened. A record is ten bytes: four words, low byte
 * first, and a CR LF pair.
 */
#include "gps/TmcGroupLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/filedriver/file_driver.h"
#include "gps/SourceMessages.h"
#include "gps/Tuner.h"
#include "gps/source_support.h"

namespace {

// od pads its output and starts a new line after 16 bytes; folding all blanks into single spaces
// lets longer files be compared as one string.
std::string odBytes(const std::string& path) {
  testsupport::CommandResult od = testsupport::runCommand("od -An -tx1 " + testsupport::shellQuote(path));
  EXPECT_EQ(od.exitCode, 0);
  std::string words;
  for (char c : od.output) {
    if (c == '\n') c = ' ';
    if (c == ' ' && (words.empty() || words.back() == ' ')) continue;
    words += c;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

TEST(TmcGroupLogTest, RecordsAreBlocksBCDAThenCrLf) {
  testsupport::TempDir dir;
  std::string path = dir.file("groups.tmc");
  {
    auto writer = gpstmc::TmcGroupLogWriter::create(platform::utf8ToUtf16(path));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->write(RdsGroup{0x8005, 0x0C22, 0x384E, 0x2000}));
    // Flushed per record: the bytes are in the file while it is open.
    EXPECT_EQ(odBytes(path), "05 80 22 0c 4e 38 00 20 0d 0a");
    // The last word is stored as 0a 0d right before the record's own 0d 0a, so a reader that split
    // records at line ends instead of by length would go wrong.
    EXPECT_TRUE(writer->write(RdsGroup{0, 0xFFFF, 1, 0x0D0A}));
  }
  EXPECT_EQ(odBytes(path),
            "05 80 22 0c 4e 38 00 20 0d 0a 00 00 ff ff 01 00 0a 0d 0d 0a");

  filedriver::FileDriver file;
  file.open(platform::utf8ToUtf16(path), filedriver::kModeRead);
  gpstmc::TmcGroupLogReader reader(file);
  RdsGroup group;
  ASSERT_TRUE(reader.next(group));
  EXPECT_EQ(group, (RdsGroup{0x8005, 0x0C22, 0x384E, 0x2000}));
  ASSERT_TRUE(reader.next(group));
  EXPECT_EQ(group, (RdsGroup{0, 0xFFFF, 1, 0x0D0A}));
  // The end of the file gives false rather than another record.
  EXPECT_FALSE(reader.next(group));
}

TEST(TmcGroupLogTest, ALogThatCannotBeCreatedIsAWarningAndGroupsStillGo) {
  gpstest::LogCapture log;
  testsupport::TempDir dir;
  platform::registerClass(u"group_log_test_cls", platform::defaultWindowProcedure);
  platform::WindowHandle window = platform::createWindow(u"group_log_test_cls", u"", nullptr);
  {
    // The log path is the folder itself, which cannot be opened as a file for writing.
    gpstmc::OpenTmcTuner tuner(nullptr, window, 0, platform::utf8ToUtf16(dir.path()));
    TunerRecord record;
    record.kind = TunerRecord::kGroup;
    record.group = RdsGroup{1, 2, 3, 4};
    tuner.onDecoded(&record);
  }
  EXPECT_TRUE(log.has("WRN Cannot open the TMC log file (" + dir.path() + ")."));
  platform::Message m;
  // The filter admits just the group message, so other messages in the window's queue cannot be
  // picked up instead.
  ASSERT_TRUE(platform::peekMessage(m, window, gpstmc::kWmRdsGroup, gpstmc::kWmRdsGroup));
  EXPECT_EQ(gpstmc::takeRdsGroup(m.lParam), (RdsGroup{1, 2, 3, 4}));
  platform::destroyWindow(window);
}

}  // namespace
