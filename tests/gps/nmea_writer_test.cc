/*
 * Checks the NMEA writer against sentence bodies spelled out here, the project's own decoder and a
 * Python oracle. Fixes are built by hand, drawn at random or decoded from received sentences, then
 * go through NmeaWriter::buildSentences, and the text is compared or decoded again. The fixed
 * cases pin the layout, the random ones cover the value ranges, and the received ones must come
 * back unchanged. Coordinates are whole milliarcseconds, 3,600,000 to a degree, and a date or a
 * time is packed into one integer.
 */
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "gps/NmeaDecoder.h"
#include "gps/NmeaWriter.h"
#include "gps_core/GpsFixRecord.h"
#include "support/test_support.h"

namespace {

// The sentences of `bodies` with the checksums python computes.
std::string withChecksums(const std::string& bodies) {
  // `bodies` reaches the shell unquoted, so the space between two bodies makes them two arguments.
  // A body must therefore hold no character that is special to the shell.
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") +
      " sentence " + bodies);
  EXPECT_EQ(r.exitCode, 0);
  return r.output;
}

// The longitude 01131.000 is 11 + 31/60 degrees, which times 3,600,000 gives 41460000. The
// latitude 4807.038 comes to 173222280 the same way, and the record holds one less. 22.4 knots
// times 1.852 is 41.48 km/h, kept as 41. Year and hour start at bit 16, month and minute at bit 8,
// day and second at bit 0.
GpsFixRecord publishedFix() {
  return GpsFixRecord{41460000, 173222279, 545, 41, 84, 1994 << 16 | 3 << 8 | 23, 12 << 16 | 35 << 8 | 19, 8, 1};
}

TEST(NmeaWriterTest, SentencesForEachMixOfFields) {
  GpsFixRecord timeSpeedCourse = clearedGpsFix();
  timeSpeedCourse.time = publishedFix().time;
  timeSpeedCourse.speed = 41;
  timeSpeedCourse.course = 84;
  GpsFixRecord speedCourse = clearedGpsFix();
  speedCourse.speed = 10;
  speedCourse.course = 54;
  GpsFixRecord southWest = publishedFix();
  southWest.latitude = -southWest.latitude;
  southWest.longitude = -southWest.longitude;
  // One coordinate alone is written alone.
  GpsFixRecord longitudeOnly = publishedFix();
  longitudeOnly.latitude = GpsFixRecord::kNoCoordinate;
  GpsFixRecord latitudeOnly = clearedGpsFix();
  latitudeOnly.time = publishedFix().time;
  latitudeOnly.latitude = publishedFix().latitude;
  GpsFixRecord timeOnly = clearedGpsFix();
  timeOnly.time = publishedFix().time;
  // A position without a time is recorded with an empty time field.
  GpsFixRecord noTime = publishedFix();
  noTime.time = GpsFixRecord::kNoTime;

  struct Case {
    const char* name;
    GpsFixRecord fix;
    std::string bodies;
  };
  // A position gives GGA and RMC, time with speed and course gives RMC alone, and speed and course
  // without a time give VTG. Knots are written so that they do not fall below the whole km/h: 41 /
  // 1.852 is 22.138, written as 22.14, while 22.13 would be only 40.98 km/h.
  const Case cases[] = {
      {"full", publishedFix(),
       "GPGGA,123519.0,4807.0380,N,01131.0000,E,1,08,,545.000000,M,,,,, "
       "GPRMC,123519.0,A,4807.0380,N,01131.0000,E,22.14,84.00,230394,,"},
      {"time speed course", timeSpeedCourse, "GPRMC,123519.0,,,,,,22.14,84.00,,,"},
      {"speed course", speedCourse, "GPVTG,54.00,T,,M,5.40,N,,K,"},
      {"longitude only", longitudeOnly,
       "GPGGA,123519.0,,,01131.0000,E,1,08,,545.000000,M,,,,, "
       "GPRMC,123519.0,A,,,01131.0000,E,22.14,84.00,230394,,"},
      {"latitude only", latitudeOnly, "GPGGA,123519.0,4807.0380,N,,,,,,,M,,,,, GPRMC,123519.0,,4807.0380,N,,,,,,,"},
      {"no time", noTime,
       "GPGGA,,4807.0380,N,01131.0000,E,1,08,,545.000000,M,,,,, "
       "GPRMC,,A,4807.0380,N,01131.0000,E,22.14,84.00,230394,,"},
      {"south west", southWest,
       "GPGGA,123519.0,4807.0380,S,01131.0000,W,1,08,,545.000000,M,,,,, "
       "GPRMC,123519.0,A,4807.0380,S,01131.0000,W,22.14,84.00,230394,,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NmeaWriter::buildSentences(c.fix), withChecksums(c.bodies)) << c.name;
  }
  // Whole sentences as literals, so that the checksums are also tested without the script.
  EXPECT_EQ(NmeaWriter::buildSentences(publishedFix()),
            "$GPGGA,123519.0,4807.0380,N,01131.0000,E,1,08,,545.000000,M,,,,,*3E\r\n"
            "$GPRMC,123519.0,A,4807.0380,N,01131.0000,E,22.14,84.00,230394,,*0A\r\n");
  EXPECT_EQ(NmeaWriter::buildSentences(southWest).substr(0, 52),
            "$GPGGA,123519.0,4807.0380,S,01131.0000,W,1,08,,545.0");
  // Turning N into S and E into W changes the checksum by 4E ^ 53 ^ 45 ^ 57 = 0F in hex, so 3E
  // becomes 31.
  EXPECT_NE(NmeaWriter::buildSentences(southWest).find("*31\r\n"), std::string::npos);
  EXPECT_EQ(NmeaWriter::buildSentences(timeOnly), "");
  EXPECT_EQ(NmeaWriter::buildSentences(clearedGpsFix()), "");
}

// 324000000 is 90 degrees and 648000000 is 180. The years span less than a century, so two digits
// tell them apart, and the days stop at 28, which every month has.
GpsFixRecord randomFix(std::mt19937& random) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  GpsFixRecord fix;
  fix.latitude = pick(-324000000, 324000000);
  fix.longitude = pick(-648000000, 648000000);
  fix.altitude = static_cast<int16_t>(pick(-100, 5000));
  fix.speed = static_cast<int16_t>(pick(0, 300));
  fix.course = static_cast<int16_t>(pick(0, 359));
  fix.date = static_cast<uint32_t>(pick(1969, 2049)) << 16 | pick(1, 12) << 8 | pick(1, 28);
  fix.time = static_cast<uint32_t>(pick(0, 23)) << 16 | pick(0, 59) << 8 | pick(0, 59);
  fix.satellites = static_cast<uint8_t>(pick(0, 20));
  fix.fix = static_cast<uint8_t>(pick(0, 1));
  return fix;
}

std::string fields(const GpsFixRecord& f) {
  char text[160];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %u %u %u %u", f.longitude, f.latitude, f.altitude, f.speed,
                f.course, f.date, f.time, f.satellites, f.fix);
  return text;
}

// The fix that every sentence of `text` makes together; nothing when none
// is read.
std::optional<GpsFixRecord> decodeAll(const std::string& text) {
  protocol::NmeaDecoder decoder(true);
  decoder.setAllSentences(true);
  protocol::RangeList ranges;
  uint32_t done = 0;
  auto fix = static_cast<const GpsFixRecord*>(decoder.decode(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(text.size()), ranges, done));
  if (fix == nullptr) return std::nullopt;
  // Copied while the local decoder still lives, as the record is reached only through the pointer
  // it gave.
  return *fix;
}

TEST(NmeaWriterTest, RandomFixesReadBackByOurDecoderAndPynmea2) {
  std::mt19937 random(61);
  protocol::NmeaDecoder decoder(true);
  std::string oracleInput;
  for (int i = 0; i < 1000; ++i) {
    GpsFixRecord fix = randomFix(random);
    std::string text = NmeaWriter::buildSentences(fix);
    // Each fix goes to the oracle as an F line with its nine fields, followed by its sentences, so
    // one Python run checks all 1000.
    oracleInput += "F " + fields(fix) + "\n" + text;
    protocol::RangeList ranges;
    uint32_t done = 0;
    auto back = static_cast<const GpsFixRecord*>(decoder.decode(
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(text.size()), ranges, done));
    ASSERT_NE(back, nullptr) << text;
    SCOPED_TRACE(text);
    EXPECT_EQ(back->time, fix.time);
    EXPECT_EQ(back->date, fix.date);
    EXPECT_EQ(back->fix, fix.fix);
    EXPECT_EQ(back->satellites, fix.satellites);
    EXPECT_EQ(back->altitude, fix.altitude);
    EXPECT_EQ(back->course, fix.course);
    // Minutes are written with four decimals, and 0.0001 minute is 6 milliarcseconds, so a
    // coordinate may come back that far off. The other fields must match exactly.
    EXPECT_NEAR(back->latitude, fix.latitude, 6);
    EXPECT_NEAR(back->longitude, fix.longitude, 6);
    EXPECT_EQ(back->speed, fix.speed);
  }
  std::string oracle = testsupport::readFile(AMBREL_TEST_DATA_DIR "/writer_oracle.py");
  EXPECT_EQ(testsupport::runPython(oracle, oracleInput), "checked 1000\n");
}

// Fixes a receiver can give that the writer once got wrong: a longitude
// without latitude, a time rounded up to midnight, a speed whose knots with
// two decimals round down, and a position without a time. Each reads back
// as the same fix.
TEST(NmeaWriterTest, ReceivedFixesReadBackTheSame) {
  // None of these carries a checksum, and the decoder must still read them. 63.18 knots is 117.009
  // km/h, kept as 117. Going back, 117 / 1.852 is 63.175, and cut to 63.17 it would be only 116.99
  // km/h.
  const char* const received[] = {
      "$GPRMC,123519,A,,,01131.000,E,022.4,084.4,230394,003.1,W\r\n",
      "$GPGGA,123519,,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
      "$GPRMC,235959.7,A,4807.038,N,01131.000,E,022.4,084.4,311299,003.1,W\r\n",
      "$GPGGA,235959.7,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
      "$GPRMC,123519,A,4807.038,N,01131.000,E,63.18,084.4,230394,003.1,W\r\n",
      "$GPGGA,,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
      "$GPRMC,,A,4807.038,N,,,022.4,084.4,,003.1,W\r\n",
      "$GPRMC,,31,,,10,,2,04,,\r\n",
  };
  for (const char* sentence : received) {
    SCOPED_TRACE(sentence);
    const std::optional<GpsFixRecord> fix = decodeAll(sentence);
    ASSERT_TRUE(fix.has_value());
    const std::optional<GpsFixRecord> back = decodeAll(NmeaWriter::buildSentences(*fix));
    ASSERT_TRUE(back.has_value()) << NmeaWriter::buildSentences(*fix);
    // Compares all nine fields at once, here with no tolerance for the coordinates.
    EXPECT_EQ(fields(*back), fields(*fix));
  }
}

}  // namespace
