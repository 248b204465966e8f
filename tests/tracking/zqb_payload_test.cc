// Command frames and payload pieces against zqbframe.py, an independent
// writer and reader of the line format.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/version_triple.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tracking/ZqbFrame.h"
#include "tracking/ZqbPayload.h"
#include "tracking/hex_bytes.h"
#include "tracking/memory_device.h"

namespace {

using testsupport::Bytes;
using testsupport::hex;
using testsupport::unhex;

// The words are pasted unquoted into the command line, which is why a caller can add a redirection
// such as `frames < file`. Any path among them needs shellQuote first. A failing exit code is
// reported but doesn't stop the test; the output is returned either way.
std::string zqbframe(const std::string& words) {
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/zqbframe.py") + " " + words);
  EXPECT_EQ(r.exitCode, 0) << words;
  return r.output;
}

// An empty payload gives a frame that carries the command alone.
Bytes frameOf(uint8_t command, const Bytes& payload) {
  return thd_nolt::buildCommandFrame(command, payload.data(), payload.size());
}

// Frames are written to one input file and collected in `ours` in the same order, so a single run
// of the tool covers all 3072 of them (6 sizes, 256 commands, 2 roads).
TEST(ZqbFrameTest, FramesEqualTheIndependentWriter) {
  std::mt19937 random(75);
  testsupport::TempDir dir;
  std::string input = dir.file("frames.txt");
  std::ofstream out(input);
  std::vector<Bytes> ours;
  MemoryDevice tcp(device::ADevice::kTypeTcp);
  nolt::VersionTriple version(1, 2, -1);
  // 250 and 251 lie on both sides of the switch from the one-byte to the two-byte length. Over TCP
  // the version's three bytes come on top, so 250 becomes a payload of 253.
  for (size_t size : {0, 1, 250, 251, 300, 1000}) {
    for (int command = 0; command < 256; ++command) {
      for (bool overTcp : {false, true}) {
        // Three spare bytes make room for the program version. On the serial road they stay
        // unused, and the resize to `position` drops them.
        Bytes payload(size + 3);
        size_t position = 0;
        if (overTcp) thd_nolt::appendProgramVersion(version, tcp, payload.data(), position);
        for (size_t i = 0; i < size; ++i) payload[position++] = static_cast<uint8_t>(random());
        payload.resize(position);
        out << command << ' ' << hex(payload) << '\n';
        ours.push_back(frameOf(static_cast<uint8_t>(command), payload));
      }
    }
  }
  // Closing flushes the stream; without it the tool could read a file that lacks its last lines.
  out.close();
  std::istringstream theirs(zqbframe("frames < " + testsupport::shellQuote(input)));
  std::string line;
  // Output line n belongs to frame n. The asserts stop at the first difference because a missing
  // line would shift every later comparison.
  for (const Bytes& frame : ours) {
    ASSERT_TRUE(std::getline(theirs, line));
    ASSERT_EQ(hex(frame), line);
  }
}

TEST(ZqbFrameTest, KnownFrames) {
  // After 2a 62 come the length, which counts the command byte plus the payload, then the command
  // and the checksum. The checksum brings the sum from the length byte on to zero modulo 256: 01 +
  // 05 + fa = 0x100.
  EXPECT_EQ(hex(frameOf(5, {})), "2a620105fa");
  EXPECT_EQ(hex(frameOf(6, {})), "2a620106f9");
  // Command plus 251 bytes is 252 (00fc), which takes the 2a 64 form with a two-byte length. The
  // size is 2 + 2 + 1 + 251 + 1 = 257. One payload byte less gives 251 (fb) and still fits the
  // short form.
  Bytes longFrame = frameOf(7, Bytes(251, 0));
  EXPECT_EQ(longFrame.size(), 257u);
  EXPECT_EQ(hex(Bytes(longFrame.begin(), longFrame.begin() + 5)), "2a6400fc07");
  Bytes shortest = frameOf(7, Bytes(250, 0));
  EXPECT_EQ(hex(Bytes(shortest.begin(), shortest.begin() + 4)), "2a62fb07");

  MemoryDevice tcp(device::ADevice::kTypeTcp);
  // Eleven of the 16 bytes get used: three of version (01 02 ff) and eight of address. In the
  // address 12 is 0c, 345 (0x159) keeps its low byte 59, 67890 (0x10932) keeps its low two bytes
  // 0932, and AB12 travels as characters.
  Bytes payload(16);
  size_t position = 0;
  thd_nolt::appendProgramVersion(nolt::VersionTriple(1, 2, -1), tcp, payload.data(), position);
  ASSERT_TRUE(thd_nolt::appendUnitAddress(tcp, u"12-345-67890-AB12", payload.data(), position));
  payload.resize(position);
  EXPECT_EQ(hex(frameOf(1, payload)), "2a620c010102ff0c590932414231326b");
}

TEST(ZqbPayloadTest, UnitAddresses) {
  struct Case {
    std::u16string id;
    const char* address;  // nullptr: refused
  };
  // The text after the third number is cut to four characters or filled up with zeros, but must
  // not be missing or empty. A number too large for its bytes is cut, yet 4294967296 (2 to the
  // 32nd) is refused.
  const Case cases[] = {
      {u"-1-2-3-abcdef", "ff02000361626364"},
      {u"1-2-3-x", "0102000378000000"},
      {u"1-2-3", nullptr},
      {u"1-2-3-", nullptr},
      {u"a-b-c-d", nullptr},
      {u"", nullptr},
      {u"1-2-4294967296-x", nullptr},
  };
  MemoryDevice tcp(device::ADevice::kTypeTcp);
  MemoryDevice serial(device::ADevice::kTypeSerial);
  for (const Case& c : cases) {
    // Writing starts at offset 2 of a buffer filled with 0xEE, so a refused id can be shown to
    // leave both the position and every byte as they were.
    Bytes buffer(12, 0xEE);
    size_t position = 2;
    bool ok = thd_nolt::appendUnitAddress(tcp, c.id, buffer.data(), position);
    EXPECT_EQ(ok, c.address != nullptr) << platform::utf16ToUtf8(c.id);
    if (ok) {
      EXPECT_EQ(position, 10u);
      EXPECT_EQ(hex(Bytes(buffer.begin() + 2, buffer.begin() + 10)), c.address);
    } else {
      EXPECT_EQ(position, 2u);
      EXPECT_EQ(buffer, Bytes(12, 0xEE));
    }
    // A serial line carries no unit address: the call succeeds and adds nothing, even for the ids
    // refused over TCP.
    position = 2;
    EXPECT_TRUE(thd_nolt::appendUnitAddress(serial, c.id, buffer.data(), position));
    EXPECT_EQ(position, 2u);
  }
  size_t position = 0;
  Bytes buffer(3);
  thd_nolt::appendProgramVersion(nolt::VersionTriple(9, 4, 0), serial, buffer.data(), position);
  EXPECT_EQ(position, 0u);
}

// A text without the `ver_` prefix, with fewer than three numbers or with a number beyond 32 bits
// gives -1 in all three places, never a partly filled version.
TEST(ZqbPayloadTest, VersionTextsAndBigEndian) {
  struct Case {
    std::string text;
    int32_t major, minor, patch;
  };
  const Case cases[] = {
      {"ver_9.4.0", 9, 4, 0},
      {"ver_10.0.12", 10, 0, 12},
      {"ver_9.4", -1, -1, -1},
      {"9.4.0", -1, -1, -1},
      {"ver_99999999999.1.1", -1, -1, -1},
  };
  for (const Case& c : cases) {
    nolt::VersionTriple v =
        thd_nolt::parseVersionText(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_TRUE(v.equals(nolt::VersionTriple(c.major, c.minor, c.patch))) << c.text << " -> " << v.toText();
  }
  // Read within the payload: the digits after the cut are not taken.
  std::string cut = "ver_9.4.17";
  EXPECT_EQ(thd_nolt::parseVersionText(reinterpret_cast<const uint8_t*>(cut.data()), 9).toText(), "9.4.1");
  // The second read begins with 0xb0, whose top bit is set, and must still come out as a positive
  // number.
  const uint8_t bytes[] = {0x00, 0xb0, 0xf0, 0x12};
  EXPECT_EQ(thd_nolt::readBigEndian(bytes, 3), 45296u);
  EXPECT_EQ(thd_nolt::readBigEndian(bytes + 1, 3), 0xb0f012u);
}

// The point's fields as zqbframe.py prints them.
std::string fields(const GpsTrackPoint& p, int32_t index, bool indexed) {
  std::ostringstream out;
  // A payload too short for its index leaves -1 there, and then no index line is printed.
  if (indexed && index >= 0) out << "index " << index << '\n';
  const GpsFixRecord& f = p.fix;
  out << "date " << f.date << "\ntime " << f.time << "\nlatitude " << f.latitude << "\nlongitude " << f.longitude
      << "\nspeed " << f.speed << "\naltitude " << f.altitude << "\ncourse " << f.course << "\nsatellites "
      << int(f.satellites) << "\nfix " << int(f.fix) << "\nstatus " << int(p.status) << '\n';
  return out.str();
}

// Nineteen bytes, high byte first: year since 2000, month, day (18 05 06), seconds of the day in
// three bytes (00b0f0 = 45296, or 12:34:56), latitude and longitude in four each, speed (2a),
// flags at offset 15, one more byte, and altitude in two (007b = 123).
const char kPayloadRecord[] = "18050600b0f00b0cfac0ffe488c02a3f13007b";

TEST(ZqbPayloadTest, PositionRecordsEqualTheIndependentReader) {
  Bytes record = unhex(kPayloadRecord);
  GpsTrackPoint p = thd_nolt::decodePosition(record.data(), record.size());
  EXPECT_EQ(p.fix.date, 0x07E80506u);
  EXPECT_EQ(p.fix.time, 0x000C2238u);
  EXPECT_EQ(p.fix.latitude, 185400000);
  EXPECT_EQ(p.fix.longitude, -1800000);
  EXPECT_EQ(p.fix.speed, 42);
  EXPECT_EQ(p.fix.altitude, 123);
  EXPECT_EQ(p.fix.course, 0x7FFF);
  EXPECT_EQ(p.fix.satellites, 255);
  EXPECT_EQ(p.fix.fix, 1);
  EXPECT_EQ(p.status, 0x95);

  auto withFlags = [&](uint8_t flags) {
    Bytes r = record;
    r[15] = flags;
    return r;
  };
  struct Case {
    Bytes payload;
    bool indexed;
  };
  // An indexed payload puts a two-byte index, here 2, in front of the record.
  Bytes indexed = unhex("0002");
  indexed.insert(indexed.end(), record.begin(), record.end());
  // The cuts take bytes off the end: 17 loses the altitude, 15 also the flags, 14 also the speed.
  const Case cases[] = {
      {record, false},
      {withFlags(0x1F), false},
      {withFlags(0x3C), false},
      {withFlags(0x0F), false},  // no 0x20: neither position nor speed
      {Bytes(record.begin(), record.begin() + 17), false},
      {Bytes(record.begin(), record.begin() + 16), false},
      {Bytes(record.begin(), record.begin() + 15), false},
      {Bytes(record.begin(), record.begin() + 14), false},
      {indexed, true},
      {unhex("0002"), true},
      {unhex("00"), true},
      {{}, false},
  };
  for (const Case& c : cases) {
    // 99 is a value the decoder has to overwrite; left alone, it would show up as a wrong index
    // line.
    int32_t index = 99;
    GpsTrackPoint point = thd_nolt::decodePosition(c.payload.data(), c.payload.size(), c.indexed ? &index : nullptr);
    // The quoted empty string reaches the tool as an empty argument; without the quotes the
    // argument would vanish.
    std::string words = "position " + (c.payload.empty() ? std::string("''") : hex(c.payload)) +
                        (c.indexed ? " --indexed" : "");
    EXPECT_EQ(fields(point, index, c.indexed), zqbframe(words)) << words;
  }
  // Two bytes are enough for the index even with no record behind it; with one byte the index
  // becomes -1 instead of keeping the earlier 2.
  int32_t index = 99;
  thd_nolt::decodePosition(indexed.data(), 2, &index);
  EXPECT_EQ(index, 2);
  thd_nolt::decodePosition(indexed.data(), 1, &index);
  EXPECT_EQ(index, -1);
}

TEST(ZqbPayloadTest, ATruncatedRecordIsLogged) {
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  // The logger is shared by the whole process, so it is turned back to standard error before the
  // file is read and before the temporary folder goes.
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(logPath)));
  Bytes record = unhex(kPayloadRecord);
  GpsTrackPoint p = thd_nolt::decodePosition(record.data(), 14);
  GpsTrackPoint empty;
  Logger::instance().useStandardError();
  EXPECT_EQ(fields(p, -1, false), fields(empty, -1, false));
  std::string log = testsupport::readFile(logPath);
  // rfind from position 0 matches at the very start alone. Together with the single newline this
  // pins exactly one line, a warning.
  EXPECT_EQ(log.rfind("WRN ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
