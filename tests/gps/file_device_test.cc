/*
 * Reads files through FileDevice, first one that is missing, then a track that NmeaWriter
 * recorded. The track goes through a ProtocolsDecoder with an NMEA decoder, and each decode() call
 * has to give the record of one sentence until the file is used up.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "gps/NmeaDecoder.h"
#include "gps/NmeaWriter.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/linux_win32/FileDevice.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

TEST(FileDeviceTest, MissingFileIsLoggedAtItsCatchSite) {
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(logPath)));
  testsupport::CapturedDebugOutput debug;
  device::FileDevice file;
  std::string missing = dir.file("missing.nmea");
  EXPECT_FALSE(file.open({platform::utf8ToUtf16(missing)}));
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.fillBuffer(0), 0u);
  // The logger is one shared instance, so it is turned away from the file before the file is read
  // and the temporary directory goes.
  Logger::instance().useStandardError();
  std::string log = testsupport::readFile(logPath);
  // Head and tail are matched apart, which leaves the source line number between them free to
  // change.
  std::string head = "Exception nolt::exception& exception caught: src/gps/linux_win32/FileDevice.cc(";
  std::string tail = ") message:'brastovel exception: can't open file '" + missing + "''\n";
  ASSERT_NE(log.find(head), std::string::npos) << log;
  EXPECT_NE(log.find(tail, log.find(head)), std::string::npos) << log;
}

TEST(FileDeviceTest, RecordingReplaysOneSentenceAPass) {
  testsupport::TempDir dir;
  std::u16string path = platform::utf8ToUtf16(dir.file("track.nmea"));
  const int kFixes = 300;
  {
    NmeaWriter writer(path);
    for (int i = 0; i < kFixes; ++i) {
      // Date and time are packed into bytes below the year or hour: fix 75 has 12 << 16 | 1 << 8 |
      // 15, which is 12:01:15.
      GpsFixRecord fix{41460000 + i, 173222279, 545, 41, 84, 1994 << 16 | 3 << 8 | 23,
                       static_cast<uint32_t>(12 << 16 | (i / 60) << 8 | i % 60), 8, 1};
      EXPECT_TRUE(writer.writeFix(NmeaWriter::buildSentences(fix)));
    }
  }

  protocol::NmeaDecoder nmea(true);
  nmea.setAllSentences(false);
  protocol::ProtocolsDecoder set(nullptr);
  set.addDecoder(&nmea);
  device::FileDevice file;
  ASSERT_TRUE(file.open({path}));
  set.setDevice(&file);

  int records = 0;
  // Two records a fix make 600 passes; the five spare ones let a surplus record show in the count,
  // and still bound the loop.
  for (int pass = 0; pass < 2 * kFixes + 5; ++pass) {
    auto fix = static_cast<const GpsFixRecord*>(set.decode()["NMEA"]);
    if (fix == nullptr) break;
    // Records come in pairs, so record 7 belongs to fix 3. The even one of a pair carries the
    // altitude, the odd one the speed.
    int i = records / 2;
    EXPECT_EQ(fix->time, static_cast<uint32_t>(12 << 16 | (i / 60) << 8 | i % 60)) << records;
    // A minute of arc is 60000 units, so the 6 allowed for rounding in the sentence text is 0.0001
    // minutes.
    EXPECT_NEAR(fix->longitude, 41460000 + i, 6) << records;
    EXPECT_EQ(records % 2 == 0 ? fix->altitude : fix->speed, records % 2 == 0 ? 545 : 41) << records;
    ++records;
  }
  EXPECT_EQ(records, 2 * kFixes);
  EXPECT_EQ(set.decode()["NMEA"], nullptr);
}

}  // namespace
