/*
 * Drives the GNS source through its window messages against a fake tuner library and checks what
 * it asks of the library and what it passes on. The fixture installs the fake before a source is
 * made and sets a manual clock, on which the pacing of the fixes depends. A test then posts a
 * message number and pumps the queue; the source's handler calls the fake, and results come out at
 * the sinks, the listeners, the captured log or the group log file.
 */
#include "gps/GnsComSource.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gps/source_support.h"
#include "platform/gps_tmc_library.h"

namespace {

using Calls = std::vector<std::pair<int, int>>;

// Records the calls; queries answer what the test sets.
class FakeLibrary : public platform::GpsTmcLibrary {
 public:
  int GpsTmc_InitV4(platform::WindowHandle window, int port, int baudRate, uint32_t flags) override {
    initWindow = window;
    initPort = port;
    initRate = baudRate;
    initFlags = flags;
    return initAnswer;
  }
  void GpsTmc_Uninit() override { ++uninits; }
  void GpsTmc_DefineValidLtns(const uint16_t* tables, int count) override {
    ltns.assign(tables, tables + count);
  }
  void GpsTmc_SetStationFilter(int first, int second) override { filters.push_back({first, second}); }
  void GpsTmc_ControlTuner(int command, int argument) override { tuner.push_back({command, argument}); }
  int GpsTmc_GetTunerFrequency(int* value) override {
    *value = frequency;
    return frequencyAnswer;
  }
  int GpsTmc_GetRdsStation(int* value, char16_t* name) override {
    *value = 1;
    // Copies the full fixed length and adds no terminating zero, so the source has to bound the
    // name itself.
    for (int i = 0; i < kStationNameLength; ++i) name[i] = station[i];
    return stationAnswer;
  }
  int GpsTmc_ReadRawNMEA(unsigned char* buffer, int length) override {
    // Each call hands out one piece, and the answer 0 on an empty queue tells the source to stop
    // reading.
    if (pieces.empty()) return 0;
    std::string piece = pieces.front();
    pieces.pop_front();
    EXPECT_EQ(length, 128);
    // The copy below writes no terminating zero, so the end of a short piece is known just from
    // the zeros already in the buffer. A buffer reused without zeroing would show the tail of the
    // piece before.
    for (int i = 0; i < length; ++i) EXPECT_EQ(buffer[i], 0) << "the buffer comes zeroed";
    piece.copy(reinterpret_cast<char*>(buffer), 128);
    return 1;
  }

  // Zero means success here; the start test sets 5 to make the initialization fail.
  int initAnswer = 0;
  platform::WindowHandle initWindow = platform::kNoWindow;
  int initPort = -1, initRate = -1;
  uint32_t initFlags = 0;
  int uninits = 0;
  std::vector<uint16_t> ltns;
  Calls filters, tuner;
  int frequency = 0, frequencyAnswer = 1;
  char16_t station[kStationNameLength] = {};
  int stationAnswer = 1;
  std::deque<std::string> pieces;
};

class FrequencyListener : public gpstmc::ComSource::AFrqChangedEvent {
 public:
  void onFrequencyChanged(int frequency) override { heard.push_back(frequency); }
  std::vector<int> heard;
};

class GnsComSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setGpsTmcLibrary(&library_);
    clock_.clock().setTick(1000);
  }
  // The fake is a member of the fixture, so the global pointer must be cleared before the fixture
  // goes.
  void TearDown() override { platform::setGpsTmcLibrary(nullptr); }

  static SourceSettings settings(int mode, int frequency = 0, int speed = 4800) {
    SourceSettings s;
    s.port = 4;
    s.speed = speed;
    s.tmcMode = mode;
    s.frequency = frequency;
    s.gps = 1;
    return s;
  }
  // Goes through the queue and pumps it, so the message has been handled when this returns and the
  // caller can check results at once.
  void post(gpstmc::GnsComSource& source, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    platform::postMessage(source.window(), message, wParam, lParam);
    gpstest::pump();
  }

  testsupport::ScopedManualClock clock_;
  gpstest::LogCapture log_;
  FakeLibrary library_;
};

TEST_F(GnsComSourceTest, StartPassesTheWindowPortAndAListedRate) {
  struct Case {
    int speed;
    int passed;
  } cases[] = {{110, 110},       {300, 300},       {600, 600},     {1200, 1200},    {2400, 2400},
               {4800, 4800},     {9600, 9600},     {14400, 14400}, {19200, 19200},  {38400, 38400},
               {56000, 56000},   {57600, 57600},   {115200, 115200}, {128000, 128000},
               {256000, 256000}, {4000, 38400},    {0, 38400},     {57601, 38400}};
  // Listed rates pass unchanged and others fall back to 38400: 57600 stays, while 57601, one off a
  // listed rate, becomes 38400, as do 4000 and 0.
  for (const Case& c : cases) {
    gpstmc::GnsComSource source(settings(SourceSettings::kTmcLibrary, 0, c.speed));
    source.start();
    EXPECT_EQ(library_.initRate, c.passed) << c.speed;
    EXPECT_EQ(library_.initWindow, source.window());
    EXPECT_EQ(library_.initPort, 4);
    EXPECT_EQ(library_.initFlags, 0x131000u);
  }
  EXPECT_TRUE(log_.has("WRN TMC(gns): Gns GpsTmc API initialized. Waiting for a HW..."));
  // Has to be checked before the failing source below starts, since that one logs this very line.
  EXPECT_FALSE(log_.has("WRN TMC(gns): Can't init Gns GpsTmc API."));
  library_.initAnswer = 5;
  gpstmc::GnsComSource failing(settings(SourceSettings::kTmcLibrary));
  failing.start();
  EXPECT_TRUE(log_.has("WRN TMC(gns): Can't init Gns GpsTmc API."));
}

TEST_F(GnsComSourceTest, WithoutALibraryStartFails) {
  platform::setGpsTmcLibrary(nullptr);
  gpstmc::GnsComSource source(settings(SourceSettings::kTmcNavilock));
  source.start();
  EXPECT_TRUE(log_.has("WRN TMC(gns): Can't init Gns GpsTmc API."));
  // Starts as true so that the check below proves the call clears it even when there is no library
  // to ask.
  bool flag = true;
  EXPECT_EQ(source.tunerFrequency(), 0);
  EXPECT_EQ(source.rdsStation(flag), u"");
  EXPECT_FALSE(flag);
}

// The sources here are never started: their window exists from construction and handles messages
// without start().
TEST_F(GnsComSourceTest, HardwareMessagesConfigureReportAndStop) {
  gpstmc::GnsComSource tuned(settings(SourceSettings::kTmcLibrary, 101700));
  post(tuned, 0x9009);
  std::vector<uint16_t> tables;
  // The fifteen tables run from 0x01FF to 0x0FFF: the number is in the high byte and the low byte
  // is 0xFF throughout.
  for (int n = 1; n <= 15; ++n) tables.push_back(static_cast<uint16_t>(n * 0x100 + 0xFF));
  EXPECT_EQ(library_.ltns, tables);
  EXPECT_EQ(library_.filters, (Calls{{0, 0}}));
  // The setting counts in units a hundred times finer than the library's: 101700 is passed as
  // 1017.
  EXPECT_EQ(library_.tuner, (Calls{{1, 1017}}));

  library_.tuner.clear();
  gpstmc::GnsComSource searching(settings(SourceSettings::kTmcLibrary, 0));
  post(searching, 0x9009);
  // With a frequency of 0 there is nothing to tune to, so the same message starts the search, the
  // command that autoTune(true) sends.
  EXPECT_EQ(library_.tuner, (Calls{{79, 0}}));

  gpstest::RecordingSink sink;
  searching.setGpsEventSink(&sink);
  post(searching, 0x9002);
  EXPECT_TRUE(log_.has("WRN TMC(gns): Can't find any GNS hardware."));
  EXPECT_EQ(sink.cantConnect, 1);
  // The message both reports the failed connection to the sink and releases the library, once
  // each.
  EXPECT_EQ(library_.uninits, 1);

  FrequencyListener listener;
  post(searching, 0x9001, 0, 1017);  // nobody listens yet
  searching.setFrequencyListener(&listener);
  post(searching, 0x9001, 0, 1017);
  EXPECT_EQ(listener.heard, std::vector<int>{1017});

  library_.tuner.clear();
  // These numbers are answered with 0 and must touch neither the tuner, the library nor the sink.
  // They are sent rather than posted because the answer itself is checked.
  for (uint32_t message : {0x9010u, 0x9011u, 0x9012u}) {
    EXPECT_EQ(platform::sendMessage(searching.window(), message, 1, 2), 0) << message;
  }
  EXPECT_TRUE(library_.tuner.empty());
  EXPECT_EQ(library_.uninits, 1);
  EXPECT_TRUE(sink.fixes.empty());
}

TEST_F(GnsComSourceTest, GroupMessagesAreSplitIntoBlocksAndLogged) {
  testsupport::TempDir dir;
  struct Case {
    int mode;
    bool path;
    bool logged;
  } cases[] = {{SourceSettings::kTmcLibrary, true, true},   {SourceSettings::kTmcNavilock, true, true},
               {SourceSettings::kTmcLibrary, false, false}, {SourceSettings::kTmcGsat, true, false},
               {SourceSettings::kTmcNone, true, false}};
  int n = 0;
  // A log is written only if a path is set and the mode is one of the two library modes; the
  // listener gets the group in all five cases.
  for (const Case& c : cases) {
    std::string path = dir.file("log" + std::to_string(n++) + ".tmc");
    SourceSettings s = settings(c.mode);
    if (c.path) s.path = platform::utf8ToUtf16(path);
    gpstmc::GnsComSource source(s);
    gpstest::RecordingListener listener;
    source.setTmcListener(&listener);
    // Only the low 32 bits of each parameter carry words.
    post(source, 0x9018, static_cast<uintptr_t>(0xABCD000080052000ULL),
         static_cast<intptr_t>(0x12340000384E0C22LL));
    // Each parameter holds two blocks, but in opposite order: 0x80052000 gives the first block
    // 0x8005 from its high half and the last, 0x2000, from its low half, while 0x384E0C22 gives
    // the second, 0x0C22, from its low half and the third, 0x384E, from its high half.
    EXPECT_EQ(listener.groups, (std::vector<RdsGroup>{{0x8005, 0x0C22, 0x384E, 0x2000}})) << c.mode;
    // A logged group is ten bytes: four words, low byte first (0x8005 becomes 05 80), then CR LF.
    // The explicit length is needed because the bytes contain a zero, which would end a plain
    // literal early.
    std::string expected = c.logged ? std::string("\x05\x80\x22\x0C\x4E\x38\x00\x20\x0D\x0A", 10) : "";
    EXPECT_EQ(testsupport::readFile(path), expected) << c.mode << c.path;
  }
}

TEST_F(GnsComSourceTest, NmeaIsDeliveredAtOnceThenAtMostOnceASecond) {
  const std::string gga = "$GPGGA,120000.00,5000.0000,N,01400.0000,E,1,08,1.0,250.0,M,0.0,M,,*51\r\n";
  const std::string vtg = "$GPVTG,90.0,T,,M,10.0,N,18.5,K*54\r\n";
  const std::string rmc = "$GPRMC,120001.00,A,5000.0000,N,01400.0000,E,10.0,90.0,010524,,*3B\r\n";
  gpstmc::GnsComSource source(settings(SourceSettings::kTmcLibrary));
  gpstest::RecordingSink sink;
  source.setGpsEventSink(&sink);

  library_.pieces = {gga, vtg};
  post(source, 0x9034);
  ASSERT_EQ(sink.fixes.size(), 1u);  // at once, both pieces merged
  EXPECT_EQ(sink.fixes[0].altitude, 250);
  // The speed comes from the second sentence, its 18.5 km/h cut down to 18, while altitude and
  // satellites come from the first.
  EXPECT_EQ(sink.fixes[0].speed, 18);
  EXPECT_EQ(sink.fixes[0].satellites, 8);

  // Only 300 ms after the delivery at 1000, so the sentence is read and kept but nothing is sent.
  clock_.clock().setTick(1300);
  library_.pieces = {rmc};
  post(source, 0x9034);
  EXPECT_EQ(sink.fixes.size(), 1u);  // merged only

  clock_.clock().setTick(2000);
  post(source, 0x9034);  // brings no sentence, yet the second has passed
  ASSERT_EQ(sink.fixes.size(), 2u);
  EXPECT_EQ(sink.fixes[1].date, 2024u << 16 | 5 << 8 | 1);
  EXPECT_EQ(sink.fixes[1].time, 0x0C0001u);
  // The altitude of 250 went out with the first fix. The pending record is cleared on delivery, so
  // old values are not repeated as if they were new.
  EXPECT_EQ(sink.fixes[1].altitude, GpsFixRecord::kNoAltitude);

  // A sentence cut between two pieces is lost.
  clock_.clock().setTick(3000);
  // The pieces are parsed one by one and not joined. The second is due at 3000 all the same, so a
  // fix is delivered, with its fields absent.
  library_.pieces = {rmc.substr(0, 30), rmc.substr(30)};
  post(source, 0x9034);
  ASSERT_EQ(sink.fixes.size(), 3u);
  EXPECT_EQ(sink.fixes[2].time, GpsFixRecord::kNoTime);
  EXPECT_EQ(sink.fixes[2].longitude, GpsFixRecord::kNoCoordinate);
}

TEST_F(GnsComSourceTest, TunerOperations) {
  auto owned = std::make_unique<gpstmc::GnsComSource>(settings(SourceSettings::kTmcLibrary));
  gpstmc::GnsComSource& source = *owned;
  // Tuning and stepping first send {0, 0}, the command that autoTune(false) sends alone, to end a
  // running search. The stop goes out even for 870 and 1081, which are then refused, whereas the
  // limits 875 and 1080 are accepted.
  struct Case {
    void (*operation)(gpstmc::GnsComSource&);
    Calls calls;
  } cases[] = {
      {[](gpstmc::GnsComSource& s) { s.setTunerFrequency(1017); }, {{0, 0}, {1, 1017}}},
      {[](gpstmc::GnsComSource& s) { s.setTunerFrequency(875); }, {{0, 0}, {1, 875}}},
      {[](gpstmc::GnsComSource& s) { s.setTunerFrequency(1080); }, {{0, 0}, {1, 1080}}},
      {[](gpstmc::GnsComSource& s) { s.setTunerFrequency(870); }, {{0, 0}}},
      {[](gpstmc::GnsComSource& s) { s.setTunerFrequency(1081); }, {{0, 0}}},
      {[](gpstmc::GnsComSource& s) { s.tuneUp(); }, {{0, 0}, {64, 0}}},
      {[](gpstmc::GnsComSource& s) { s.tuneDown(); }, {{0, 0}, {65, 0}}},
      {[](gpstmc::GnsComSource& s) { s.autoTune(true); }, {{79, 0}}},
      {[](gpstmc::GnsComSource& s) { s.autoTune(false); }, {{0, 0}}},
  };
  for (const Case& c : cases) {
    library_.tuner.clear();
    c.operation(source);
    EXPECT_EQ(library_.tuner, c.calls);
  }

  library_.frequency = 1017;
  EXPECT_EQ(source.tunerFrequency(), 1017);
  // The fake still holds 1017, so the 0 below shows that the library's answer decides and not the
  // value it left.
  library_.frequencyAnswer = 0;
  EXPECT_EQ(source.tunerFrequency(), 0);

  bool flag = true;
  std::u16string full = u"RADIO 123";  // all nine characters, no zero
  std::copy(full.begin(), full.end(), library_.station);
  EXPECT_EQ(source.rdsStation(flag), u"RADIO 123");
  EXPECT_FALSE(flag);
  // The explicit length keeps the zero and the letters behind it; the name must end at that zero
  // and drop XYZAB.
  std::u16string shortName(u"FM4\0XYZAB", 9);
  std::copy(shortName.begin(), shortName.end(), library_.station);
  EXPECT_EQ(source.rdsStation(flag), u"FM4");
  library_.stationAnswer = 0;
  EXPECT_EQ(source.rdsStation(flag), u"");
  library_.tuner.clear();
  owned.reset();
  EXPECT_EQ(library_.uninits, 0);  // destruction leaves the library alone
  EXPECT_TRUE(library_.tuner.empty());
}

}  // namespace
