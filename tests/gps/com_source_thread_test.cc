#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gps/ComSourceThread.h"
#include "gps/GSatDecoder.h"
#include "gps/GenericComSource.h"
#include "gps/GpsPoster.h"
#include "gps/NmeaDecoder.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/SourceMessages.h"
#include "gps/Tuner.h"
#include "gps/memory_device.h"
#include "gps/nmea_sentences.h"
#include "gps/scoped_registry.h"
#include "gps/source_support.h"

namespace {

using Clock = std::chrono::steady_clock;

using gpstest::kGga;
using gpstest::kRmc;
using gpstest::kVtg;

// A "%BLK" line: blocks A, B, C, D as raw big-endian bytes, status 0.
std::string blkLine(const RdsGroup& g) {
  std::string line = "%BLK";
  for (uint16_t word : {g.a, g.b, g.c, g.d}) {
    line += static_cast<char>(word >> 8);
    line += static_cast<char>(word & 0xFF);
  }
  return line + std::string(1, '\0') + "#\r\n";
}

// A pseudo-terminal whose slave is COM7 in a registry file of the test's own
// (COM8 is not mapped); the test's queue is pumped in real time.
class ComSourceThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    testsupport::writeFile(dir_.file("registry.ini"),
                           "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM7=" + std::string(name) + "\n");
    registry_.use(dir_.file("registry.ini"));
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Pumps the queue until `done` or patience ran out; answers `done`.
  static bool pumpUntil(const std::function<bool()>& done) {
    Clock::time_point start = Clock::now();
    while (!done() && Clock::now() - start < std::chrono::milliseconds(testsupport::kPatienceMilliseconds)) {
      gpstest::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Reads from the far end until `count` bytes came or patience ran out.
  std::string farEndRead(size_t count) {
    std::string got;
    Clock::time_point start = Clock::now();
    while (got.size() < count && Clock::now() - start < std::chrono::milliseconds(testsupport::kPatienceMilliseconds)) {
      pollfd entry{master_, POLLIN, 0};
      if (poll(&entry, 1, 50) <= 0) continue;
      char chunk[256];
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n > 0) got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }
  void farEndWrite(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  SourceSettings settings(int port) const {
    SourceSettings s;
    s.port = port;
    s.speed = 4800;
    s.tmcMode = SourceSettings::kTmcGsat;
    s.frequency = 101700;
    s.path = platform::utf8ToUtf16(dir_.file("groups.tmc"));
    s.gps = 1;
    return s;
  }

  int master_ = -1;
  int slave_ = -1;
  testsupport::TempDir dir_;
  gpstest::ScopedRegistry registry_;
};

TEST_F(ComSourceThreadTest, ReadsGroupsAndFixesFromTheReceiver) {
  const std::string start = "frq 101700\r\nrds0\r\nrds2\r\n";
  const RdsGroup system{0x3410, 0x0267, 0xCD46, 0x9602};
  const RdsGroup g1{0x8405, 0x1191, 0x3039, 0x9602};
  const RdsGroup g2{0x8405, 0x4242, 0x5151, 0x9602};
  gpstmc::GenericComSource source(settings(7));
  gpstest::RecordingSink sink;
  gpstest::RecordingListener listener;
  source.setGpsEventSink(&sink);
  source.setTmcListener(&listener);
  source.start();
  source.start();  // one thread: the commands come once
  EXPECT_EQ(farEndRead(start.size()), start);

  farEndWrite(blkLine(system) + blkLine(g1) + blkLine(g2) + kGga + kRmc + kVtg);
  ASSERT_TRUE(pumpUntil([&] { return listener.groups.size() >= 2 && !sink.fixes.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  farEndWrite(kGga + kRmc + kVtg);
  ASSERT_TRUE(pumpUntil([&] { return sink.fixes.size() >= 2; }));
  EXPECT_EQ(listener.groups, (std::vector<RdsGroup>{g1, g2}));

  GpsFixRecord all = clearedGpsFix();
  for (const GpsFixRecord& fix : sink.fixes) gpsFixMerge(all, fix);
  EXPECT_EQ(all.time, 0x0C2313u);
  EXPECT_EQ(all.latitude, 173222279);
  EXPECT_EQ(all.longitude, 41460000);
  EXPECT_EQ(all.fix, 1);
  EXPECT_EQ(all.satellites, 8);
  EXPECT_EQ(all.altitude, 545);
  EXPECT_EQ(all.date, 0x07CA0317u);
  EXPECT_TRUE(all.speed == 41 || all.speed == 10) << all.speed;
  EXPECT_TRUE(all.course == 84 || all.course == 54) << all.course;
  EXPECT_EQ(sink.cantConnect, 0);

  source.stop();
  EXPECT_EQ(farEndRead(6), "rds0\r\n");  // the tuner's last command, and nothing before it
  std::string log = testsupport::readFile(dir_.file("groups.tmc"));
  ASSERT_EQ(log.size(), 20u);
  EXPECT_EQ(log.substr(0, 10), std::string("\x05\x84\x91\x11\x39\x30\x02\x96\r\n", 10));

  source.start();  // a new device opens the port
  EXPECT_EQ(farEndRead(start.size()), start);
  source.stop();
}

// The receiver goes (its line fails) and comes back on another terminal
// that the port's name now maps to: the source opens it by itself.
TEST_F(ComSourceThreadTest, AReceiverThatComesBackIsOpenedAgain) {
  gpstest::LogCapture log;
  SourceSettings plain = settings(7);
  plain.tmcMode = SourceSettings::kTmcNone;
  gpstmc::GenericComSource source(plain);
  gpstest::RecordingSink sink;
  source.setGpsEventSink(&sink);
  source.start();
  farEndWrite(kGga + kRmc);
  ASSERT_TRUE(pumpUntil([&] { return !sink.fixes.empty(); }));

  close(master_);
  close(slave_);
  char name[256];
  ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
  testsupport::writeFile(dir_.file("registry.ini"),
                         "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM7=" + std::string(name) + "\n");
  const size_t before = sink.fixes.size();
  // Fixes from the new line once the port is open again (3 s after it
  // failed); what is written before that is lost, so write until then.
  const Clock::time_point start = Clock::now();
  while (sink.fixes.size() == before && Clock::now() - start < std::chrono::seconds(10)) {
    farEndWrite(kGga + kRmc);
    pumpUntil([&] { return sink.fixes.size() > before; });
  }
  EXPECT_GT(sink.fixes.size(), before);
  EXPECT_EQ(sink.cantConnect, 0);
  source.stop();
  EXPECT_EQ(log.count("WRN ComSourceThread - the port COM7 failed; opening it again every 3000 ms"), 1);
  EXPECT_EQ(log.count("WRN ComSourceThread - the port COM7 is open again"), 1);
}

TEST_F(ComSourceThreadTest, APortThatCannotBeOpenedReportsOnceUntilStop) {
  gpstest::LogCapture log;
  gpstmc::GenericComSource source(settings(8));
  gpstest::RecordingSink sink;
  source.setGpsEventSink(&sink);
  source.start();
  ASSERT_TRUE(pumpUntil([&] { return sink.cantConnect == 1; }));
  EXPECT_TRUE(log.has("WRN Cant connect to the Com port!"));
  source.start();  // the ended thread is kept: nothing happens
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  gpstest::pump();
  EXPECT_EQ(sink.cantConnect, 1);
  source.stop();
  // Opened again (as while navigating without the receiver): reported
  // again, but logged once.
  source.start();
  ASSERT_TRUE(pumpUntil([&] { return sink.cantConnect == 2; }));
  EXPECT_EQ(log.count("WRN Cant connect to the Com port!"), 1);
}

// Notes the kind of every record.
class KindsTuner : public gpstmc::ATuner {
 public:
  KindsTuner() : ATuner(platform::kNoWindow, u"") {}
  void onDecoded(const TunerRecord* record) override { kinds.push_back(record->kind); }
  std::vector<uint32_t> kinds;
};

// One pass over 9 KB that a fast receiver left ready: epochs of GGA and
// RMC ended by LF alone, the latitude rising 0.001 minutes an epoch, a
// group every tenth epoch.
TEST(ReaderPassTest, APassDrainsWhatIsReadyAndMergesItsFixes) {
  std::string bytes;
  std::string lastGga;
  int groups = 0;
  for (int epoch = 0; bytes.size() < 9 * 1024; ++epoch) {
    char gga[128];
    std::snprintf(gga, sizeof gga, "$GPGGA,123519,48%07.4f,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\n",
                  7 + 0.001 * epoch);
    lastGga = gga;
    bytes += lastGga + "$GPRMC,123519,A,,,,,022.4,084.4,230394,003.1,W\n";
    if (epoch % 10 == 0) {
      bytes += blkLine(RdsGroup{0x8405, static_cast<uint16_t>(0x1100 + groups), 0x3039, 0x9602});
      ++groups;
    }
  }
  gpstest::MemoryDevice device;
  device.incoming = bytes;
  protocol::NmeaDecoder nmea(true);
  protocol::GSatDecoder gsat;
  protocol::ProtocolsDecoder decoders(&device);
  decoders.addDecoder(&nmea);
  decoders.addDecoder(&gsat);
  platform::registerClass(u"reader_pass_cls", platform::defaultWindowProcedure);
  platform::WindowHandle window = platform::createWindow(u"reader_pass_cls", u"", nullptr);
  GpsPoster poster(window);
  KindsTuner tuner;

  gpstmc::readerPass(decoders, &poster, &gsat, &tuner);
  EXPECT_TRUE(device.incoming.empty());
  EXPECT_EQ(device.bufferedBytes(), 0u);
  EXPECT_EQ(tuner.kinds, std::vector<uint32_t>(static_cast<size_t>(groups), TunerRecord::kGroup));
  platform::Message message;
  ASSERT_TRUE(platform::peekMessage(message, window, gpstmc::kWmGpsFix, gpstmc::kWmGpsFix));
  GpsFixRecord posted = gpstmc::takeGpsFix(message.lParam);
  protocol::NmeaDecoder alone(true);
  protocol::RangeList ranges;
  uint32_t done = 0;
  auto last = static_cast<const GpsFixRecord*>(
      alone.decode(reinterpret_cast<const unsigned char*>(lastGga.data()), static_cast<uint32_t>(lastGga.size()),
                   ranges, done));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(posted.latitude, last->latitude) << "the pass's fixes merged: the last position";
  EXPECT_EQ(posted.speed, 41);

  // A pass that brings nothing gives the tuner one record saying so.
  tuner.kinds.clear();
  gpstmc::readerPass(decoders, &poster, &gsat, &tuner);
  EXPECT_EQ(tuner.kinds, std::vector<uint32_t>{TunerRecord::kNothing});
  platform::destroyWindow(window);
}

}  // namespace
