/*
 * These tests drive the tuners with decoded records at chosen clock ticks and observe three
 * outputs: the command text written to a memory device, the groups posted to a window, and the
 * log. Constructing a tuner may already write commands, so tests that care about later ones first
 * empty the device's text. The last test feeds the detector directly, without a tuner, and checks
 * its answer after each group.
 */
#include "gps/GsatTuner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gps/ProtocolsDecoder.h"
#include "gps/SourceMessages.h"
#include "gps/TmcDetector.h"
#include "gps/memory_device.h"
#include "gps/source_support.h"

namespace {

// The initialisers are in the order b, c, d, a. The top bits of 0x3410 mark a type 3A group,
// 0xCD46 names the TMC application, and 0x0267 holds the location table number in bits 6 to 11:
// 0x0267 >> 6 = 9.
constexpr RdsGroup kSystemGroup{0x3410, 0x0267, 0xCD46, 0x9602};
// Differs from the group above in the table number alone: 0x0027 >> 6 = 0, which the tuner takes
// as no location table.
constexpr RdsGroup kNoTableSystemGroup{0x3410, 0x0027, 0xCD46, 0x9602};
constexpr RdsGroup kGroup1{0x8405, 0x1191, 0x3039, 0x9602};
constexpr RdsGroup kGroup2{0x8405, 0x4242, 0x0101, 0x9602};

TunerRecord groupRecord(const RdsGroup& group) {
  TunerRecord record;
  record.kind = TunerRecord::kGroup;
  record.group = group;
  return record;
}

TunerRecord nothingRecord() { return TunerRecord{}; }

TunerRecord frequencyRecord(double megahertz) {
  TunerRecord record;
  record.kind = TunerRecord::kFrequency;
  record.frequency = megahertz;
  return record;
}

// The order of the members matters: the decoder set is built with the address of the device, so
// the device has to be declared before it and outlives it.
class TunerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registerClass(u"tuner_test_cls", platform::defaultWindowProcedure);
    window_ = platform::createWindow(u"tuner_test_cls", u"", nullptr);
    clock_.clock().setTick(1000);
  }
  void TearDown() override {
    // Empties the queue of group messages while the window still exists, for tests that leave
    // groups unread.
    posted();
    platform::destroyWindow(window_);
  }
  // The groups posted since the last call.
  std::vector<RdsGroup> posted() {
    std::vector<RdsGroup> groups;
    platform::Message m;
    // The filter starts and ends at the same message number, so other messages of the window are
    // left in the queue.
    while (platform::peekMessage(m, window_, gpstmc::kWmRdsGroup, gpstmc::kWmRdsGroup)) {
      groups.push_back(gpstmc::takeRdsGroup(m.lParam));
    }
    return groups;
  }
  // The commands written since the last call.
  std::string written() {
    std::string text = device_.written;
    device_.written.clear();
    return text;
  }
  // The clock is set before the record is passed on, because the tuner measures silence by the
  // tick it finds during the call.
  void feedAt(uint32_t tick, gpstmc::ATuner& tuner, const TunerRecord& record) {
    clock_.clock().setTick(tick);
    tuner.onDecoded(&record);
  }

  testsupport::ScopedManualClock clock_;
  gpstest::LogCapture log_;
  testsupport::TempDir dir_;
  gpstest::MemoryDevice device_;
  protocol::ProtocolsDecoder decoderSet_{&device_};
  platform::WindowHandle window_ = platform::kNoWindow;
};

// The upper bound is exclusive: 108000 falls back to 87500 just as the too low 87499 does, while
// 105000 is kept. Frequency 0 sends no frq command but still restarts RDS.
TEST_F(TunerTest, StartCommandsClampTheFrequencyAndTheEndSwitchesRdsOff) {
  struct Case {
    int frequency;
    std::string commands;
  } cases[] = {
      {101700, "frq 101700\r\nrds0\r\nrds2\r\n"}, {108000, "frq 87500\r\nrds0\r\nrds2\r\n"},
      {87499, "frq 87500\r\nrds0\r\nrds2\r\n"},   {105000, "frq 105000\r\nrds0\r\nrds2\r\n"},
      {87500, "frq 87500\r\nrds0\r\nrds2\r\n"},   {0, "rds0\r\nrds2\r\n"},
  };
  for (const Case& c : cases) {
    auto tuner = std::make_unique<gpstmc::GsatTuner>(&decoderSet_, window_, c.frequency, u"");
    EXPECT_EQ(written(), c.commands) << c.frequency;
    // Destroying the tuner is what writes the closing command, so it must happen before the text
    // is read.
    tuner.reset();
    EXPECT_EQ(written(), "rds0\r\n") << c.frequency;
  }
}

// The commands of the constructor and destructor go out bare; the one sent in answer to a record
// carries the $PSRF153 prefix.
TEST_F(TunerTest, BttWrapsOnlyTheLaterCommands) {
  auto tuner = std::make_unique<gpstmc::BttGsatTuner>(&decoderSet_, window_, 101700, u"");
  EXPECT_EQ(written(), "frq 101700\r\nrds0\r\nrds2\r\n");
  // A frequency record makes the tuner switch RDS on again, and the log rounds 101.256 to two
  // decimals.
  feedAt(1000, *tuner, frequencyRecord(101.256));
  EXPECT_EQ(written(), "$PSRF153,rds2\r\n");
  EXPECT_TRUE(log_.has("DMP TMC: New Frequency: 101.26 MHz"));
  tuner.reset();
  EXPECT_EQ(written(), "rds0\r\n");
}

TEST_F(TunerTest, SilenceOfMoreThanTenSecondsStepsUp) {
  struct Case {
    bool btt;
    std::string stepUp;
  } cases[] = {{false, "rds0\r\n>|\r\n"}, {true, "$PSRF153,rds0\r\n$PSRF153,>|\r\n"}};
  // Counts over both cases, because the log capture belongs to the fixture and keeps the lines of
  // the first tuner.
  int timeouts = 0;
  for (const Case& c : cases) {
    std::unique_ptr<gpstmc::GsatTuner> tuner =
        c.btt ? std::make_unique<gpstmc::BttGsatTuner>(&decoderSet_, window_, 0, u"")
              : std::make_unique<gpstmc::GsatTuner>(&decoderSet_, window_, 0, u"");
    written();
    feedAt(1000, *tuner, nothingRecord());
    // The pass at 1000 starts the count, so this one is exactly 10000 ms later and still within
    // the limit; the pass at 11001 exceeds it by one.
    feedAt(11000, *tuner, nothingRecord());
    EXPECT_EQ(written(), "") << c.btt;
    EXPECT_EQ(log_.count("DMP TMC: Data timeout"), timeouts);
    feedAt(11001, *tuner, nothingRecord());
    EXPECT_EQ(written(), c.stepUp) << c.btt;
    ++timeouts;
    EXPECT_EQ(log_.count("DMP TMC: Data timeout"), timeouts);
    EXPECT_EQ(log_.count("DMP TMC: Tuning: Step up"), timeouts);
    // The count starts again with the next pass.
    feedAt(11002, *tuner, nothingRecord());
    // The count now runs from 11002, so 21002 is again exactly at the limit and 21003 is past it.
    feedAt(21002, *tuner, nothingRecord());
    EXPECT_EQ(written(), "") << c.btt;
    feedAt(21003, *tuner, nothingRecord());
    EXPECT_EQ(written(), c.stepUp) << c.btt;
    // The second timeout of this case is counted here so that the first log check of the next case
    // starts from the right number.
    ++timeouts;
    tuner.reset();
    written();
  }
}

TEST_F(TunerTest, GroupsPassOnlyOnceTheStationCarriesTmc) {
  std::string logPath = dir_.file("groups.tmc");
  gpstmc::GsatTuner tuner(&decoderSet_, window_, 0, platform::utf8ToUtf16(logPath));
  written();
  // Arrives before any system group has confirmed the station, so it is neither posted nor logged.
  // The system group after it opens the way but is not passed on itself.
  feedAt(1000, tuner, groupRecord(kGroup1));
  feedAt(1100, tuner, groupRecord(kSystemGroup));
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(testsupport::readFile(logPath), "");
  feedAt(1200, tuner, groupRecord(kGroup1));
  feedAt(1300, tuner, groupRecord(kGroup2));
  EXPECT_EQ(posted(), (std::vector<RdsGroup>{kGroup1, kGroup2}));
  // Two groups make 20 bytes: each is logged as 10 bytes.
  EXPECT_EQ(testsupport::readFile(logPath).size(), 20u);
  EXPECT_EQ(written(), "");
  // A group resets the data timeout.
  feedAt(11200, tuner, nothingRecord());
  EXPECT_EQ(written(), "");
}

// The system group alone triggers the step up, without the ten seconds of silence, and later
// groups are held back until a station is confirmed.
TEST_F(TunerTest, AStationWithoutALocationTableIsLeftAtOnce) {
  gpstmc::GsatTuner tuner(&decoderSet_, window_, 0, u"");
  written();
  feedAt(1000, tuner, groupRecord(kNoTableSystemGroup));
  EXPECT_EQ(written(), "rds0\r\n>|\r\n");
  EXPECT_TRUE(log_.has("DMP TMC: Tuning: Step up"));
  feedAt(1100, tuner, groupRecord(kGroup1));
  EXPECT_TRUE(posted().empty());
}

// This tuner passes groups without waiting for a system group. It writes no commands either, not
// even at construction: the device's text is not emptied first, yet is empty at the end.
TEST_F(TunerTest, OpenTmcPassesAndLogsEveryGroup) {
  std::string logPath = dir_.file("open.tmc");
  gpstmc::OpenTmcTuner tuner(&decoderSet_, window_, 101700, platform::utf8ToUtf16(logPath));
  for (const RdsGroup& group : {kGroup1, kGroup2, kGroup1}) feedAt(1000, tuner, groupRecord(group));
  feedAt(1000, tuner, frequencyRecord(101.7));
  feedAt(1000, tuner, nothingRecord());
  EXPECT_EQ(posted(), (std::vector<RdsGroup>{kGroup1, kGroup2, kGroup1}));
  EXPECT_EQ(testsupport::readFile(logPath).size(), 30u);
  EXPECT_EQ(written(), "");
}

TEST(TmcDetectorTest, SystemGroupsDecideAndOtherGroupsTimeOut) {
  testsupport::ScopedManualClock clock;
  struct Step {
    uint32_t tick;
    RdsGroup group;
    int answer;
  } steps[] = {
      {1000, {0x3410, 0x0267, 0xCD46, 0}, 1},
      {1000, {0x3410, 0x0267, 0x0D45, 0}, 1},
      {1000, {0x3410, 0x0027, 0xCD46, 0}, 2},   // table 0
      {1000, {0x3410, 0x4267, 0xCD46, 0}, 0},   // variant 1
      {1000, {0x3410, 0x0267, 0x1234, 0}, 0},   // another application: starts the count
      {10999, {0x8405, 1, 2, 0}, 0},
      {11000, {0x8405, 1, 2, 0}, 2},
      {11100, {0x8405, 1, 2, 0}, 0},            // a fresh count
      {21099, {0x8405, 1, 2, 0}, 0},
      {21101, {0x3410, 0x4267, 0xCD46, 0}, 0},  // a variant-1 system group restarts it
      {21200, {0x8405, 1, 2, 0}, 0},
      {31100, {0x8405, 1, 2, 0}, 0},
      {31200, {0x8405, 1, 2, 0}, 2},
  };
  rdstmc::TmcDetector detector;
  for (const Step& s : steps) {
    clock.clock().setTick(s.tick);
    EXPECT_EQ(detector.check(s.group), s.answer) << s.tick << " " << std::hex << s.group.c;
  }
}

}  // namespace
