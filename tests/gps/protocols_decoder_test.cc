/*
 * Tests how receiver bytes become records: the line decoders alone, then ProtocolsDecoder, which
 * runs a set of decoders over one device buffer, then that buffer itself. A decoder gets the
 * buffered bytes and reports the ranges it used, inclusive at both ends, an offset up to which it
 * is done, and a record or null. The set combines these reports and removes the spent bytes from
 * the device, so the tests look at the records and also at what stays buffered. The memory device
 * hands out `incoming` as if it came from a port.
 */
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "gps/GSatDecoder.h"
#include "gps/NmeaDecoder.h"
#include "gps/OpenTmcDecoder.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/TunerRecord.h"
#include "gps/memory_device.h"
#include "support/test_support.h"

namespace {

using protocol::ConsumedRange;
using protocol::RangeList;
using protocol::TunerRecordList;

// OpenTmcDecoder can be passed too, as it derives from GSatDecoder. The records are copied out,
// and a null result becomes an empty list.
std::vector<TunerRecord> lines(protocol::GSatDecoder& decoder, const std::string& bytes) {
  RangeList ranges;
  uint32_t done = 0;
  auto records = static_cast<const TunerRecordList*>(
      decoder.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), ranges, done));
  return records ? *records : std::vector<TunerRecord>{};
}

std::string groupLine(unsigned char status) {
  std::string line = "%BLK";
  line += std::string("\x12\x34\x80\xFF\x01\x02\x03\x04", 8);
  line += static_cast<char>(status);
  line += "#\r\n";
  return line;
}

TEST(ReceiverLineTest, GroupAndFrequencyAndOpenTmcLines) {
  protocol::GSatDecoder gsat;
  std::vector<TunerRecord> group = lines(gsat, groupLine(0x00));
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(group[0].kind, TunerRecord::kGroup);
  // The line carries big-endian words, and the first one sent, 0x1234, ends up last in the group.
  EXPECT_EQ(group[0].group, (RdsGroup{0x80FF, 0x0102, 0x0304, 0x1234}));
  // Each value sets one of the four bit pairs of the status byte, and one such pair is enough to
  // drop the group.
  for (unsigned char status : {0x03, 0x0C, 0x30, 0xC0}) {
    EXPECT_TRUE(lines(gsat, groupLine(status)).empty()) << int(status);
  }
  std::vector<TunerRecord> frequency = lines(gsat, "%PL018B88\r\n");
  ASSERT_EQ(frequency.size(), 1u);
  EXPECT_EQ(frequency[0].kind, TunerRecord::kFrequency);
  // The digits are hexadecimal: 0x018B88 is 101256, and a thousandth of that is 101.256.
  EXPECT_DOUBLE_EQ(frequency[0].frequency, 101.256);
  EXPECT_TRUE(lines(gsat, "%PL01\r\n").empty());

  protocol::OpenTmcDecoder open;
  std::vector<TunerRecord> openGroup = lines(open, "$PLTTM,8,5,12,34,56,78*00\r\n");
  ASSERT_EQ(openGroup.size(), 1u);
  // Here the values are decimal: 12 and 34 are 0x0C and 0x22 and make 0x0C22, and 56 and 78 make
  // 0x384E. The 8 lands in the top four bits of the first word and the 5 in its low bits. Five
  // values, seven or none give no record.
  EXPECT_EQ(openGroup[0].group, (RdsGroup{0x8005, 0x0C22, 0x384E, 0x2000}));
  EXPECT_TRUE(lines(open, "$PLTTM,8,5,12,34,56*00\r\n").empty());
  EXPECT_TRUE(lines(open, "$PLTTM,8,5,12,34,56,78,9*00\r\n").empty());
  EXPECT_TRUE(lines(open, "$PLTTM*\r\n").empty());
}

TEST(ReceiverLineTest, RawBytesAndFramingAcrossLines) {
  protocol::GSatDecoder gsat;
  RangeList ranges;
  uint32_t done = 0;
  std::string bytes = "junk" + groupLine(0) + "%PL018B88\r\n%BLK\x01";
  auto records = static_cast<const TunerRecordList*>(
      gsat.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), ranges, done));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->size(), 2u);
  // Four bytes of junk put the 16-byte group line at 4 to 19 and the 11-byte frequency line at 20
  // to 30. The unfinished line starts at 31, and `done` stops there so that its bytes wait for the
  // rest.
  EXPECT_EQ(ranges, (RangeList{{4, 19}, {20, 30}}));
  EXPECT_EQ(done, 31u);
}

// A decoder that reports what the test tells it, or throws.
class ScriptedDecoder : public protocol::ADecoder {
 public:
  ScriptedDecoder(std::string name, RangeList ranges, uint32_t done, bool throws = false)
      : name_(std::move(name)), ranges_(std::move(ranges)), done_(done), throws_(throws) {}
  std::string protocolName() const override { return name_; }
  // The call is counted before the throw, so a test can tell a decoder that threw from one that
  // was never reached. Returning `this` as the record lets results be compared with the decoder's
  // address.
  const void* decode(const unsigned char*, uint32_t, RangeList& ranges, uint32_t& done) override {
    ++calls;
    if (throws_) throw std::runtime_error("boom");
    ranges.insert(ranges.end(), ranges_.begin(), ranges_.end());
    done = done_;
    return this;
  }
  int calls = 0;

 private:
  std::string name_;
  RangeList ranges_;
  uint32_t done_;
  bool throws_;
};

std::string digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

TEST(ProtocolsDecoderTest, RemovesUsedRangesAndWhatLiesBeforeTheDoneOffset) {
  struct Case {
    const char* name;
    std::vector<ScriptedDecoder> decoders;
    std::string left;  // of 40 bytes A..Z, a..
  };
  std::string all = digits(40);
  // Reported ranges go, and so does everything before the smallest done offset. In the first case
  // the offsets 30 and 40 give 30, which also covers 10 to 20. In the overlapping case 5 to 12 and
  // 10 to 15 join into 5 to 15, so 0 to 4, 16 to 29 and 32 onwards remain.
  const Case cases[] = {
      {"range and done offset", {{"A", {{10, 20}}, 30}, {"B", {}, 40}}, all.substr(30)},
      {"touching ranges", {{"A", {{0, 9}, {10, 19}}, 0}}, all.substr(20)},
      {"done offset alone", {{"A", {}, 25}, {"B", {}, 40}}, all.substr(25)},
      {"overlapping ranges", {{"A", {{5, 12}}, 0}, {"B", {{10, 15}, {30, 31}}, 0}},
       all.substr(0, 5) + all.substr(16, 14) + all.substr(32)},
      {"a range inside another", {{"A", {{0, 29}}, 0}, {"B", {{5, 6}}, 0}}, all.substr(30)},
  };
  for (const Case& c : cases) {
    gpstest::MemoryDevice device;
    device.incoming = all;
    protocol::ProtocolsDecoder set(&device);
    // The cases are const while the set takes pointers to decoders it can change, hence the copy.
    // The vector must not grow once its addresses are handed out.
    std::vector<ScriptedDecoder> decoders = c.decoders;
    for (ScriptedDecoder& d : decoders) set.addDecoder(&d);
    protocol::DecodeResults results = set.decode();
    EXPECT_EQ(device.buffered(), c.left) << c.name;
    EXPECT_EQ(results.size(), decoders.size()) << c.name;
  }
}

// The 15 sentences of the decoder benchmark ended by CR LF, by LF alone and
// by both in turn give the same records, one sentence a pass, over a device.
TEST(ProtocolsDecoderTest, LineEndsOfEitherKindGiveTheSameRecords) {
  testsupport::TempDir dir;
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                    testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") +
                                    " random " + testsupport::shellQuote(dir.file("15.nmea")) + " 15 1")
                .exitCode,
            0);
  const std::string crlf = testsupport::readFile(dir.file("15.nmea"));
  std::string lf;
  std::string mixed;
  // Each sentence must end in CR LF, since `pos` steps past that pair. In `mixed` the even lines
  // end in LF and the odd ones in CR LF.
  for (size_t pos = 0, line = 0; pos < crlf.size(); ++line) {
    size_t end = crlf.find("\r\n", pos);
    std::string text = crlf.substr(pos, end - pos);
    lf += text + "\n";
    mixed += text + (line % 2 == 0 ? "\n" : "\r\n");
    pos = end + 2;
  }
  auto records = [](const std::string& bytes) {
    gpstest::MemoryDevice device;
    device.incoming = bytes;
    protocol::NmeaDecoder nmea(true);
    nmea.setAllSentences(false);
    protocol::ProtocolsDecoder set(&device);
    set.addDecoder(&nmea);
    std::vector<std::string> out;
    // With all-sentences off a pass gives one sentence at most, so 15 sentences need 15 passes.
    // The other five allow for passes without a record.
    for (int pass = 0; pass < 20; ++pass) {
      auto fix = static_cast<const GpsFixRecord*>(set.decode()["NMEA"]);
      if (fix == nullptr) continue;
      char text[128];
      std::snprintf(text, sizeof text, "%d %d %d %d %d %u %u %u %u", fix->longitude, fix->latitude, fix->altitude,
                    fix->speed, fix->course, fix->date, fix->time, fix->satellites, fix->fix);
      out.push_back(text);
    }
    return out;
  };
  std::vector<std::string> want = records(crlf);
  // Without this check, three empty lists would pass as equal.
  EXPECT_EQ(want.size(), 15u);
  EXPECT_EQ(records(lf), want);
  EXPECT_EQ(records(mixed), want);
}

TEST(ProtocolsDecoderTest, NameOrderThrowingDecoderAndDuplicates) {
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(std::u16string(logPath.begin(), logPath.end())));
  gpstest::MemoryDevice device;
  device.incoming = digits(30);
  protocol::ProtocolsDecoder set(&device);
  ScriptedDecoder gsat("GSAT", {{0, 9}}, 30);
  ScriptedDecoder nmea("NMEA", {}, 30, true);
  ScriptedDecoder secondNmea("NMEA", {{0, 29}}, 30);
  ScriptedDecoder open("OPENTMC", {}, 30);
  set.addDecoder(&open);
  set.addDecoder(&nmea);
  set.addDecoder(&secondNmea);
  set.addDecoder(&gsat);
  protocol::DecodeResults results = set.decode();
  // The logger is shared by the whole process, so it must let go of the file before the temporary
  // directory goes.
  Logger::instance().useStandardError();

  // Decoders run in name order, not in the order added: GSAT runs, NMEA throws, and the pass ends
  // before OPENTMC, though each name still gets an entry. The second NMEA is ignored because its
  // name is taken. The throw also keeps GSAT's report from being applied, so all 30 bytes stay
  // buffered.
  EXPECT_EQ(results, (protocol::DecodeResults{{"GSAT", &gsat}, {"NMEA", nullptr}, {"OPENTMC", nullptr}}));
  EXPECT_EQ(gsat.calls, 1);
  EXPECT_EQ(secondNmea.calls, 0);
  EXPECT_EQ(open.calls, 0);
  EXPECT_EQ(device.bufferedBytes(), 30u);
  std::string log = testsupport::readFile(logPath);
  EXPECT_NE(log.find("Exception  caught: src/gps/ProtocolsDecoder.cc("), std::string::npos) << log;
  EXPECT_NE(log.find(") message:'boom'"), std::string::npos) << log;
}

TEST(ProtocolsDecoderTest, BytesNoDecoderTakesAreDrained) {
  protocol::NmeaDecoder nmea(true);
  protocol::GSatDecoder gsat;
  struct Case {
    std::string bytes;
    std::string left;
  };
  std::string unfinished = "$GPGGA,1235";
  // 1024 bytes fill the device buffer, and a full buffer reads nothing more, so junk left there
  // would block all later input. A $ may start a sentence, yet a buffer full of them is dropped
  // too. Only the unfinished sentence, which later bytes can complete, is kept.
  const Case cases[] = {
      {std::string(1024, '\x55'), ""},
      {std::string(1024, '$'), ""},
      {std::string(1024 - unfinished.size(), '\x55') + unfinished, unfinished},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n" + unfinished, unfinished},
  };
  for (const Case& c : cases) {
    gpstest::MemoryDevice device;
    device.incoming = c.bytes;
    protocol::ProtocolsDecoder set(&device);
    set.addDecoder(&nmea);
    set.addDecoder(&gsat);
    set.decode();
    EXPECT_EQ(device.buffered(), c.left) << c.bytes.substr(0, 8);
  }
}

TEST(ProtocolsDecoderTest, WriteGoesToTheDeviceWhenThereIsOne) {
  protocol::ProtocolsDecoder set(nullptr);
  EXPECT_TRUE(set.decode().empty());
  EXPECT_FALSE(set.write("rds0\r\n", 6, 0xFFFFFFFF));
  gpstest::MemoryDevice device;
  set.setDevice(&device);
  EXPECT_TRUE(set.write("rds0\r\n", 6, 0xFFFFFFFF));
  EXPECT_EQ(device.written, "rds0\r\n");
  // The device takes three more bytes and then stops: the write reports failure, but what went out
  // stays out.
  device.writeQuota = 3;
  EXPECT_FALSE(set.write("rds2\r\n", 6, 0xFFFFFFFF));
  EXPECT_EQ(device.written, "rds0\r\nrds");
}

TEST(DeviceBufferTest, FillAndConsume) {
  gpstest::MemoryDevice device;
  device.incoming = "0123456789AB";
  EXPECT_EQ(device.fillBuffer(0), 12u);
  // The count comes first, then the offset. Only two bytes lie from offset 10 on, so the count of
  // 5 is cut to 2.
  device.consume(5, 10);
  EXPECT_EQ(device.buffered(), "0123456789");

  gpstest::MemoryDevice moved;
  moved.incoming = "0123456789AB";
  moved.fillBuffer(0);
  moved.consume(2, 3);
  EXPECT_EQ(moved.buffered(), "01256789AB");

  gpstest::MemoryDevice full;
  full.incoming = std::string(1030, 'x');
  EXPECT_EQ(full.fillBuffer(0), 1024u);
  // A full buffer gives 0 without asking the device, which is why `reads` stays at 1.
  EXPECT_EQ(full.fillBuffer(0), 0u);
  EXPECT_EQ(full.reads, 1);
  gpstest::MemoryDevice closed;
  closed.incoming = "abc";
  closed.open_ = false;
  EXPECT_EQ(closed.fillBuffer(0), 0u);
  EXPECT_EQ(closed.reads, 0);
}

}  // namespace
