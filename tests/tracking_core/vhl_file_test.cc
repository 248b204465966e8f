// Vehicle history files against a struct-based reader and writer of the
// format (vhl_oracle.py).
#include "tracking_core/VhlFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

// A date packs the year from bit 16, the month from bit 8 and the day in the low byte: 10 March
// 2024 is 07E8030A, or 132645642 in the oracle's decimal output. Packed dates therefore compare in
// calendar order.
constexpr uint32_t kDay = (2024u << 16) | (3 << 8) | 10;
// Adding 1 works because the 10th is not the last day of its month; there is no carry into the
// month byte.
constexpr uint32_t kNextDay = kDay + 1;

std::string oracle(const std::string& words) {
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tests/tracking_core/vhl_oracle.py") + " " +
      words);
  EXPECT_EQ(r.exitCode, 0) << words;
  return r.output;
}

// The time is packed like the date, with the hour from bit 16, so second 3 gives 12:00:03, or
// 786435. Starting from a cleared fix gives the fields not set here a known value. A different
// longitude tells apart two points of the same moment.
GpsTrackPoint point(uint32_t date, uint32_t second, int32_t longitude = 1000) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = 2000;
  fix.altitude = 30;
  fix.speed = 40;
  fix.course = 50;
  fix.date = date;
  fix.time = (12u << 16) | second;
  fix.satellites = 7;
  fix.fix = 1;
  return gpsTrackPointMake(fix, 2);
}

class VhlFileTest : public ::testing::Test {
 protected:
  // The slash at the end matters: the file name made from the day is appended to this prefix,
  // which gives tracks/20240310.vhl for kDay.
  std::u16string prefix() const { return platform::utf8ToUtf16(dir_.path() + "/tracks/"); }
  std::string dayFile() const { return dir_.path() + "/tracks/20240310.vhl"; }
  // The oracle's view of the day file.
  std::string records() { return oracle("read " + testsupport::shellQuote(dayFile())); }
  // A file made by the oracle, opened.
  bool openMade(vhl::VhlFile& file, const std::string& kind) {
    // The oracle writes the file itself, so the folder has to exist first. Opening without create
    // makes a file that the oracle failed to write show up as a failure and not as a new empty
    // day.
    std::filesystem::create_directories(dir_.path() + "/tracks");
    oracle("make " + kind + " " + testsupport::shellQuote(dayFile()));
    return file.open(prefix(), kDay, false, false);
  }

  // GoogleTest builds a new fixture object for each test, so no day file passes from one test to
  // the next.
  testsupport::TempDir dir_;
};

TEST_F(VhlFileTest, NewDayFilesAndAppendedPointsInDateAndTimeOrder) {
  vhl::VhlFile file;
  ASSERT_TRUE(file.open(prefix(), kDay, true, true));
  // A new file is a 79-byte header without records. Each record adds 25 bytes, so the three points
  // below bring it to 154.
  EXPECT_EQ(std::filesystem::file_size(dayFile()), 79u);
  EXPECT_EQ(records(), "version 2.0 pairs 14 written True first 79 size 79\n");
  EXPECT_EQ(file.fileDay(), kDay);
  EXPECT_EQ(file.prefix(), prefix());

  // Handed over out of order; the records must come back sorted by second, which is why index 2
  // holds second 3.
  std::vector<GpsTrackPoint> points = {point(kDay, 3), point(kDay, 1), point(kDay, 2)};
  ASSERT_TRUE(file.appendRecords(points.data(), 3));
  EXPECT_EQ(records(),
            "version 2.0 pairs 14 written True first 79 size 154\n"
            "1000 2000 30 40 50 132645642 786433 7 1 170\n"
            "1000 2000 30 40 50 132645642 786434 7 1 170\n"
            "1000 2000 30 40 50 132645642 786435 7 1 170\n");
  EXPECT_EQ(file.recordCount(), 3u);
  GpsTrackPoint read;
  ASSERT_TRUE(file.recordAt(2, read));
  EXPECT_EQ(read.fix.time, (12u << 16) | 3);
  EXPECT_EQ(read.status, 0xAA);
  EXPECT_FALSE(file.recordAt(3, read));

  // Points without a date, a time or a position change no record; equal
  // date and time keep one; equal time on the next day keeps both.
  GpsTrackPoint noDate = point(kDay, 9), noTime = point(kDay, 9), nowhere = point(kDay, 9);
  noDate.fix.date = GpsFixRecord::kNoDate;
  noTime.fix.time = GpsFixRecord::kNoTime;
  nowhere.fix.longitude = nowhere.fix.latitude = GpsFixRecord::kNoCoordinate;
  points = {noDate, noTime, nowhere, point(kDay, 2, 555), point(kNextDay, 1)};
  ASSERT_TRUE(file.appendRecords(points.data(), 5));
  std::string after = records();
  // Of the five points just the next day's adds a record: 154 + 25 = 179. It is kept in this day's
  // file, although the file is named after kDay.
  EXPECT_NE(after.find("size 179\n"), std::string::npos) << after;
  EXPECT_NE(after.find("132645643 786433"), std::string::npos) << "the next day's point is last";

  // A second file object reads the same records from the disk.
  vhl::VhlFile other;
  ASSERT_TRUE(other.open(prefix(), kDay, false, false));
  EXPECT_EQ(other.recordCount(), 4u);
  ASSERT_TRUE(other.findLast(read, false));
  EXPECT_EQ(read.fix.date, kNextDay);
  // With true the search wants a point whose own GPS state is 1. The points here were made with 2,
  // so it finds none, although the search with false has just returned the last record.
  EXPECT_FALSE(other.findLast(read, true)) << "state 1 of the own GPS is 2";
  EXPECT_TRUE(file.isCached());
  ASSERT_TRUE(other.loadAll(false));
  EXPECT_TRUE(other.isCached());
  EXPECT_FALSE(file.isCached() && other.path() != file.path());
}

TEST_F(VhlFileTest, CountsWholeRecordsAndRefusesWhatItCannotRead) {
  vhl::VhlFile file;
  EXPECT_FALSE(file.open(prefix(), kDay, false, false)) << "missing without create";
  ASSERT_TRUE(file.open(prefix(), kDay, false, true));
  std::vector<GpsTrackPoint> points = {point(kDay, 1), point(kDay, 2)};
  ASSERT_TRUE(file.appendRecords(points.data(), 2));
  file.close();
  EXPECT_EQ(file.fileDay(), 0xFFFFFFFFu);
  // One whole record and 24 bytes of a second one, a byte short of complete. The remainder is not
  // counted, and the file still opens.
  std::filesystem::resize_file(dayFile(), 79 + 25 + 24);
  ASSERT_TRUE(file.open(prefix(), kDay, false, false));
  EXPECT_EQ(file.recordCount(), 1u);
  file.close();

  std::filesystem::resize_file(dayFile(), 0);
  // Create applies to a missing file. One that exists with no bytes is refused and not given a new
  // header.
  EXPECT_FALSE(file.open(prefix(), kDay, false, true)) << "an empty file";
  // The oracle writes each of these kinds over the one before. It is open that refuses them,
  // before any record is asked for.
  for (const char* kind : {"size0", "date8", "bits40", "pastgroup", "nbeyond"}) {
    EXPECT_FALSE(openMade(file, kind)) << kind;
  }
}

TEST_F(VhlFileTest, OlderVersionsAndBitGroups) {
  vhl::VhlFile file;
  GpsTrackPoint read;
  ASSERT_TRUE(openMade(file, "v10"));
  EXPECT_EQ(file.layout().major, 1);
  EXPECT_EQ(file.layout().recordSize, 26u);
  ASSERT_TRUE(file.recordAt(0, read));
  // A stored record without a position is still handed out, with both coordinates marked as
  // absent, whereas appendRecords drops such a point.
  EXPECT_EQ(read.fix.longitude, GpsFixRecord::kNoCoordinate);
  EXPECT_EQ(read.fix.latitude, GpsFixRecord::kNoCoordinate);
  EXPECT_EQ(read.fix.altitude, 0x2345);
  EXPECT_EQ(read.fix.speed, 12);
  EXPECT_EQ(read.fix.course, 90);
  EXPECT_EQ(read.fix.time, (8u << 16) | (1 << 8) | 2);
  EXPECT_EQ(read.fix.satellites, 5);
  EXPECT_EQ(read.fix.fix, 1);

  // The object still has the previous file open; opening again must replace both the layout and
  // the records it read from there.
  ASSERT_TRUE(openMade(file, "group9c"));
  ASSERT_TRUE(file.recordAt(0, read));
  EXPECT_EQ(read.status, 0x36);
  EXPECT_EQ(read.fix.longitude, 1000);
  EXPECT_EQ(read.fix.date, kDay);
}

TEST_F(VhlFileTest, AFailedRewriteLeavesTheDayFileAsItWas) {
  vhl::VhlFile file;
  ASSERT_TRUE(file.open(prefix(), kDay, true, true));
  std::vector<GpsTrackPoint> points = {point(kDay, 1)};
  ASSERT_TRUE(file.appendRecords(points.data(), 1));
  std::string before = testsupport::readFile(dayFile());
  points = {point(kDay, 2)};
  {
    testsupport::FailingWrites full;
    EXPECT_FALSE(file.appendRecords(points.data(), 1));
  }
  EXPECT_EQ(testsupport::readFile(dayFile()), before);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "/tracks")) {
    (void)entry;
    ++entries;
  }
  // A single entry means that the failed attempt left no temporary file beside the day file.
  EXPECT_EQ(entries, 1);
  // The cache does not keep the point that was not written.
  vhl::VhlFile again;
  ASSERT_TRUE(again.open(prefix(), kDay, true, false));
  EXPECT_EQ(again.recordCount(), 1u);
  // The same point goes in again on purpose. Had the failed append left it behind, the equal date
  // and time would merge with it and the count would stay at 1.
  ASSERT_TRUE(again.appendRecords(points.data(), 1));
  EXPECT_EQ(again.recordCount(), 2u);
}

TEST_F(VhlFileTest, TheToolPrintsVersionLayoutAndRecords) {
  vhl::VhlFile file;
  ASSERT_TRUE(openMade(file, "group9c"));
  testsupport::CommandResult printed =
      testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " vhl " + testsupport::shellQuote(dayFile()));
  ASSERT_EQ(printed.exitCode, 0);
  // The tool prints date, time and status in hexadecimal, unlike the oracle: 000C0000 is 12:00:00.
  // The sizes of items 1 to 9 add up to 25; items 101 to 104 add nothing to that sum.
  EXPECT_EQ(printed.output,
            "version 2.0\nlayout 1:8 2:2 3:2 4:2 5:4 6:4 7:1 8:1 9:1 101:2 102:2 103:2 104:2 10:0\nrecords 1\n"
            "1000 2000 30 40 50 07E8030A 000C0000 7 1 36\n");
  EXPECT_NE(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " vhl " + testsupport::shellQuote(dir_.file("x.vhl")))
                .exitCode,
            0);
}

TEST(GpsTrackPointTest, StatusOfMadePoints) {
  EXPECT_EQ(GpsTrackPoint().status, 0xAA);
  EXPECT_EQ(GpsTrackPoint().fix.date, GpsFixRecord::kNoDate);
  EXPECT_EQ(gpsTrackPointMake(clearedGpsFix(), 2).status, 0xAA);
  // The second argument lands in the lowest two bits of the status, and the three pairs above stay
  // at binary 10. So 2 gives 10101010, or AA, while 5 is binary 101, of which 01 remains:
  // 10101001, or A9.
  EXPECT_EQ(gpsTrackPointMake(clearedGpsFix(), 5).status, 0xA9);
}

}  // namespace
