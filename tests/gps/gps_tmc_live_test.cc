// The GPS/TMC hub over the real sources: the GPS on a pseudo-terminal that
// is COM7 in a registry file of the test's own; the queue is pumped in real
// time and nothing is timed.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "foundation/settings/doc.h"
#include "gps/GpsTmc.h"
#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "gps/scoped_registry.h"
#include "gps/source_support.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFix =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

class Identity : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

class Counting : public gpstmc::AGpsTmc::AGpsDataEvent {
 public:
  void onGpsData(const GpsFixRecord*) override { ++fixes; }
  void onStateChanged(const int*) override {}
  int fixes = 0;
};

// Pumps the queue until `done` or `limit` passed; answers `done`.
bool pumpUntil(const std::function<bool()>& done, Clock::duration limit) {
  Clock::time_point start = Clock::now();
  while (!done() && Clock::now() - start < limit) {
    gpstest::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(GpsTmcLiveTest, SwitchingOffEndsTheReaderAndNothingArrivesAfterwards) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  testsupport::TempDir dir;
  gpstest::ScopedRegistry registry;
  testsupport::writeFile(dir.file("registry.ini"), "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM7=" + std::string(name) + "\n");
  registry.use(dir.file("registry.ini"));
  testsupport::writeFile(dir.file("settings.xml"),
                         "<?xml version=\"1.0\"?><settings><GPS><serial><port>7</port></serial></GPS></settings>");
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  ASSERT_TRUE(doc->open(platform::utf8ToUtf16(dir.file("settings.xml"))));
  Identity identity;
  auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
      std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(dir.path() + "/")), nullptr, nullptr, identity));
  {
    gpstmc::GpsTmc hub(*doc, std::make_unique<gpstmc::RealSourceFactory>(), std::move(board));
    Counting listener;
    hub.addGpsListener(&listener);
    hub.setMode(1, u"");
    // The reader may open the port after a first write (which the port's
    // set-up then drops): the far end repeats until a fix arrives.
    const auto attemptWait = std::chrono::milliseconds(testsupport::kPatienceMilliseconds / 10);
    for (int attempt = 0; attempt < 10 && listener.fixes == 0; ++attempt) {
      ASSERT_EQ(write(master, kFix.data(), kFix.size()), static_cast<ssize_t>(kFix.size()));
      pumpUntil([&] { return listener.fixes >= 1; }, attemptWait);
    }
    ASSERT_GE(listener.fixes, 1);
    ASSERT_EQ(write(master, kFix.data(), kFix.size()), static_cast<ssize_t>(kFix.size()));
    hub.setMode(0, u"");
    int before = listener.fixes;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gpstest::pump();
    EXPECT_EQ(listener.fixes, before) << "no listener call after switching off";
    hub.setMode(1, u"");
  }
  close(master);
  close(slave);
}

}  // namespace
