/*
 * Feeds `NmeaDecoder` single sentences, buffers of several and a random log that is also checked
 * against pynmea2. `decode` hands bytes over and copies the result into a `Decoded`; the caller
 * then drops the first `done` bytes and passes the rest again, as a reader of a stream would.
 * Expected records start from a cleared one, so a field the sentence should not set counts as an
 * error too. Records are compared as the text that `describe` makes of them.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gps/NmeaDecoder.h"
#include "gps/nmea_sentences.h"
#include "gps_core/GpsFixRecord.h"
#include "support/test_support.h"

namespace {

using protocol::NmeaDecoder;
using protocol::RangeList;

using gpstest::kGga;
using gpstest::kRmc;
using gpstest::kVtg;

// `fix` is empty when the decoder returned null. `ranges` gives the first and last byte of each
// sentence used, both included, while `done` is a count: the offset at which the next pass starts.
struct Decoded {
  std::optional<GpsFixRecord> fix;
  RangeList ranges;
  uint32_t done = 0;
};

Decoded decode(NmeaDecoder& decoder, const std::string& bytes) {
  Decoded out;
  auto fix = static_cast<const GpsFixRecord*>(decoder.decode(
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), out.ranges, out.done));
  // Copied at once, as the pointer is the decoder's; in `decodeOne` the decoder is gone by the
  // time the caller looks at the result.
  if (fix != nullptr) out.fix = *fix;
  return out;
}

// Takes a new decoder each time, so no field can carry over from an earlier sentence.
std::optional<GpsFixRecord> decodeOne(const std::string& bytes) {
  NmeaDecoder decoder(true);
  return decode(decoder, bytes).fix;
}

// The time is packed in bytes: 0C, 23, 13 are 12, 35, 19. Positions count thousandths of an arc
// second: 11 degrees 31 minutes are 691 minutes, times 60000 is 41460000. For the latitude
// 2887.038 minutes give 173222280, and the decoder's result is one below that.
GpsFixRecord ggaFix() {
  GpsFixRecord fix = clearedGpsFix();
  fix.time = 0x0C2313;
  fix.latitude = 173222279;
  fix.longitude = 41460000;
  fix.fix = 1;
  fix.satellites = 8;
  fix.altitude = 545;
  return fix;
}

// The speed is converted from knots to km/h: 22.4 * 1.852 = 41.48, kept as 41. Satellites and
// altitude stay unset, as RMC has neither.
GpsFixRecord rmcFix(uint32_t date) {
  GpsFixRecord fix = clearedGpsFix();
  fix.time = 0x0C2313;
  fix.latitude = 173222279;
  fix.longitude = 41460000;
  fix.fix = 1;
  fix.speed = 41;
  fix.course = 84;
  fix.date = date;
  return fix;
}

// Fractions are cut off and not rounded: a course of 54.7 becomes 54.
GpsFixRecord vtgFix() {
  GpsFixRecord fix = clearedGpsFix();
  fix.course = 54;
  fix.speed = 10;
  return fix;
}

// Gives "nothing" for an absent fix, so a refused sentence compares like any other result and a
// failure prints readable fields.
std::string describe(const std::optional<GpsFixRecord>& fix) {
  if (!fix) return "nothing";
  char text[160];
  std::snprintf(text, sizeof text, "lon %d lat %d alt %d speed %d course %d date %X time %X sats %u fix %u",
                fix->longitude, fix->latitude, fix->altitude, fix->speed, fix->course, fix->date, fix->time,
                fix->satellites, fix->fix);
  return text;
}

std::string lower(std::string text) {
  // `tolower` is undefined for negative values, which a plain `char` above 0x7F may be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(NmeaDecoderTest, PublishedSentencesAndTheirVariants) {
  // A receiver without a position, status V, still yields a record: one that says fix 0 and
  // nothing else. That differs from a refused sentence, which yields none.
  GpsFixRecord onlyNoFix = clearedGpsFix();
  onlyNoFix.fix = 0;
  GpsFixRecord midnight = ggaFix();
  midnight.time = 0;
  // A time that rounds up to midnight belongs to the next day.
  auto rmcAtMidnight = [](uint32_t date) {
    GpsFixRecord fix = rmcFix(date);
    fix.time = 0;
    return fix;
  };
  // Cuts the five characters of "*hh" and the line end, then puts the line end back: a sentence
  // without a checksum is accepted.
  std::string ggaNoSum = kGga.substr(0, kGga.size() - 5) + "\r\n";
  // True marks the field as absent in the expected record; the rest of the sentence must survive.
  auto rmcWithout = [](bool speed, bool course) {
    GpsFixRecord fix = rmcFix(0x07CA0317);
    if (speed) fix.speed = GpsFixRecord::kNoSpeed;
    if (course) fix.course = GpsFixRecord::kNoCourse;
    return fix;
  };
  GpsFixRecord altitudeAbsent = ggaFix();
  altitudeAbsent.altitude = GpsFixRecord::kNoAltitude;
  std::string badAltitude = kGga;
  badAltitude.replace(badAltitude.find("0.9"), 3, "\xE9");
  // The checksum is made to match the changed bytes: 47 ^ 27 (the three characters of "0.9") ^ E9
  // = 89 in hex. The sentence is thus refused for the byte itself and not for its sum.
  badAltitude.replace(badAltitude.size() - 4, 2, "89");

  struct Case {
    std::string sentence;
    std::optional<GpsFixRecord> want;
  };
  // Two-digit years split at 50: 50 gives 1950 (0x079E) and 49 gives 2049 (0x0801). Rounding
  // 23:59:59.5 up carries into day, month and year: 28 February becomes the 29th in 2024 but 1
  // March in 2023, and 31 December 1999 becomes 1 January 2000. The GX sentence has a correct sum,
  // so its talker is what gets it refused.
  const Case cases[] = {
      {kGga, ggaFix()},
      {kRmc, rmcFix(0x07CA0317)},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230350,003.1,W*62\r\n", rmcFix(0x079E0317)},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230349,003.1,W*6A\r\n", rmcFix(0x08010317)},
      {kVtg, vtgFix()},
      // Other talkers of multi-constellation receivers.
      {"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n", ggaFix()},
      {"$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74\r\n", rmcFix(0x07CA0317)},
      {"$GLVTG,054.7,T,034.4,M,005.5,N,010.2,K*54\r\n", vtgFix()},
      {"$GXGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4F\r\n", std::nullopt},
      {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n", std::nullopt},
      // Checksums and framing.
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n", std::nullopt},
      {ggaNoSum, ggaFix()},
      {lower(kGga), ggaFix()},
      {"$GPG" + kGga, ggaFix()},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*\r\n", std::nullopt},
      {badAltitude, std::nullopt},
      // Fields.
      {"$GPGGA,235959.6,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*53\r\n", midnight},
      {"$GPRMC,235959.7,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n", rmcAtMidnight(0x07CA0318)},
      {"$GPRMC,235959.7,A,4807.038,N,01131.000,E,022.4,084.4,311299,003.1,W\r\n", rmcAtMidnight(0x07D00101)},
      {"$GPRMC,235959.5,A,4807.038,N,01131.000,E,022.4,084.4,280224,003.1,W\r\n", rmcAtMidnight(0x07E8021D)},
      {"$GPRMC,235959.5,A,4807.038,N,01131.000,E,022.4,084.4,280223,003.1,W\r\n", rmcAtMidnight(0x07E70301)},
      {"$GPRMC,235959.5,A,4807.038,N,01131.000,E,022.4,084.4,300400,003.1,W\r\n", rmcAtMidnight(0x07D00501)},
      {"$GPRMC,,V,,,,,,,,,*31\r\n", onlyNoFix},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,*1E\r\n", std::nullopt},
      {"$GPGGA,123519,99999999.9,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4E\r\n", std::nullopt},
      {"$GPGGA,123519,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPGGA,123519,4807.038,N,18100.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPGGA,12351e99,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPVTG,054.7,T,034.4,M,NAN,N,010.2,K\r\n", std::nullopt},
      {"$GPVTG,054.7,T,034.4,M,1e300,N,010.2,K\r\n", std::nullopt},
      // Values beyond their 16-bit fields, or a negative speed, are absent.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,20000,99999,230394,003.1,W\r\n", rmcWithout(true, true)},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,-10,084.4,230394,003.1,W\r\n", rmcWithout(true, false)},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,99999999999,M,46.9,M,,\r\n", altitudeAbsent},
      // Times and dates no clock shows refuse the sentence.
      {"$GPGGA,999999,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPGGA,236000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPGGA,235961,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", std::nullopt},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,ab0394,003.1,W\r\n", std::nullopt},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,000394,003.1,W\r\n", std::nullopt},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,231394,003.1,W\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(decodeOne(c.sentence)), describe(c.want)) << c.sentence;
  }
}

TEST(NmeaDecoderTest, OneBufferMergesAllSentencesOrOneAtATime) {
  std::string all = kGga + kRmc + kVtg;
  NmeaDecoder decoder(true);
  Decoded merged = decode(decoder, all);
  // Where sentences overlap, the later one wins: VTG replaces the RMC speed 41 by 10 and the
  // course 84 by 54. Satellites and altitude remain from GGA.
  GpsFixRecord want = rmcFix(0x07CA0317);
  want.satellites = 8;
  want.altitude = 545;
  want.speed = 10;
  want.course = 54;
  EXPECT_EQ(describe(merged.fix), describe(want));
  EXPECT_EQ(merged.done, all.size());
  uint32_t rmcEnd = static_cast<uint32_t>(kGga.size() + kRmc.size());
  EXPECT_EQ(merged.ranges, (RangeList{{0, static_cast<uint32_t>(kGga.size() - 1)},
                                      {static_cast<uint32_t>(kGga.size()), rmcEnd - 1},
                                      {rmcEnd, static_cast<uint32_t>(all.size() - 1)}}));

  decoder.setAllSentences(false);
  std::string rest = all;
  const GpsFixRecord each[] = {ggaFix(), rmcFix(0x07CA0317), vtgFix()};
  for (const GpsFixRecord& fix : each) {
    Decoded one = decode(decoder, rest);
    EXPECT_EQ(describe(one.fix), describe(fix));
    ASSERT_EQ(one.ranges.size(), 1u);
    // `done` ends right behind the line feed of the sentence used, so erasing that many bytes
    // leaves the next "$" in front.
    EXPECT_EQ(rest[one.done - 1], '\n');
    rest.erase(0, one.done);
  }
  EXPECT_FALSE(decode(decoder, rest).fix);
}

// Receivers end lines with CR LF or LF alone; a lone CR ends nothing, so
// the sentence before it is read past.
TEST(NmeaDecoderTest, LfEndsASentenceWithOrWithoutCr) {
  std::string crlf = kGga + kRmc + kVtg;
  std::string lf = crlf;
  std::erase(lf, '\r');
  // The first and last sentence end in LF and the middle one in CR LF, so the decoder cannot
  // settle on one style per buffer.
  std::string mixed = kGga.substr(0, kGga.size() - 2) + "\n" + kRmc + kVtg.substr(0, kVtg.size() - 2) + "\n";
  for (const std::string& bytes : {crlf, lf, mixed}) {
    NmeaDecoder decoder(true);
    decoder.setAllSentences(false);
    std::string rest = bytes;
    for (const GpsFixRecord& fix : {ggaFix(), rmcFix(0x07CA0317), vtgFix()}) {
      Decoded one = decode(decoder, rest);
      EXPECT_EQ(describe(one.fix), describe(fix)) << bytes;
      rest.erase(0, one.done);
    }
    EXPECT_TRUE(rest.empty());
  }
  std::string loneCr = kGga.substr(0, kGga.size() - 1) + kRmc.substr(0, kRmc.size() - 2) + "\n";
  NmeaDecoder decoder(true);
  // The GGA sentence is lost: its satellites and altitude are missing from the result.
  EXPECT_EQ(describe(decode(decoder, loneCr).fix), describe(rmcFix(0x07CA0317)));
}

TEST(NmeaDecoderTest, UnfinishedSentenceStaysForTheNextPass) {
  NmeaDecoder decoder(true);
  Decoded out = decode(decoder, kGga + "$GPGGA,1235");
  // The cut-off sentence is not counted as done, so a caller that keeps those bytes can complete
  // it with the next ones.
  EXPECT_EQ(out.done, kGga.size());
  std::string noise = "xx\r\n$GPGSA,1*00\r\nyy";
  Decoded garbage = decode(decoder, noise);
  EXPECT_FALSE(garbage.fix);
  EXPECT_TRUE(garbage.ranges.empty());
  // The trailing "yy" is consumed though no line end follows, as nothing without a "$" can grow
  // into a sentence.
  EXPECT_EQ(garbage.done, noise.size());
}

// Generates a log, decodes it with the development tool and has a script compare both files. The
// exact count in the last check also catches a run that compared fewer sentences.
TEST(NmeaDecoderTest, AgreesWithPynmea2) {
  testsupport::TempDir dir;
  std::string log = dir.file("random.nmea");
  std::string decoded = dir.file("decoded.txt");
  testsupport::CommandResult made = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") +
      " random " + testsupport::shellQuote(log) +
      " 2000 61 --talkers GP,GN,GL,GA,GB,GQ --wrong-every 10 --lower-every 7 --bare-every 13");
  ASSERT_EQ(made.exitCode, 0);
  ASSERT_EQ(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " nmea decode " + testsupport::shellQuote(log) +
                                    " > " + testsupport::shellQuote(decoded))
                .exitCode,
            0);
  testsupport::CommandResult compared = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/nmea_oracle.py") + " " +
      testsupport::shellQuote(log) + " " + testsupport::shellQuote(decoded));
  EXPECT_EQ(compared.output, "checked 2000\n");
}

}  // namespace
