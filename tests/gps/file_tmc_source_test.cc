/*
 * Replays files of RDS groups through FileTmcSource under a manual clock, so each group's arrival
 * can be checked to the millisecond. A started source delivers one record every 100 ms to its
 * listener, the first one 100 ms after start(). The files come from the fixture tool or, in the
 * last test, from the log of an OpenTmcTuner. Time moves only when a test calls runFor(), which
 * also lets the timers fire.
 */
#include "gps/FileTmcSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gps/Tuner.h"
#include "gps/source_support.h"
#include "platform/text_codec.h"

namespace {

// A group file from "B C D A" lines, written by the fixture tool.
std::string makeGroupFile(const testsupport::TempDir& dir, const std::string& name,
                          const std::string& lines, const std::string& tail = "") {
  // The lines stand unescaped inside a quoted shell printf: a "\\n" in a test reaches printf as \n
  // and becomes a line end there, while a single quote or a percent sign would spoil the command.
  std::string path = dir.file(name);
  std::string command = "printf '" + lines + "' | /usr/bin/python3 " AMBREL_SOURCE_DIR
                        "/tools/fixtures/mktmc.py " +
                        testsupport::shellQuote(path);
  if (!tail.empty()) command += " --tail " + tail;
  EXPECT_EQ(testsupport::runCommand(command).exitCode, 0) << command;
  return path;
}

// Records each group with the tick it came at.
class TimedListener : public rdstmc::ARdsTmcSource::ATmcEvent {
 public:
  // The group is copied, so the list does not depend on how long the source keeps its own.
  void onGroup(const RdsGroup* group) override {
    groups.push_back(*group);
    ticks.push_back(platform::tickCount() - kStart);
  }
  // Ticks are noted relative to this start, which SetUp puts on the clock: a group at tick 5100 is
  // stored as 100.
  static constexpr uint32_t kStart = 5000;
  std::vector<RdsGroup> groups;
  std::vector<uint32_t> ticks;
};

// The catch site's line, with any line number.
bool isCatchLine(const std::string& text) {
  const std::string head = "Exception nolt::exception caught: src/gps/FileTmcSource.cc(";
  const std::string tail = ") message:'Can't find file to replay tmc data from'\n";
  // The extra 1 asks for at least one character between head and tail. The size test must come
  // first, as it keeps the subtractions here and below from wrapping on a short text.
  if (text.size() < head.size() + tail.size() + 1 || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  std::string line = text.substr(head.size(), text.size() - head.size() - tail.size());
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class FileTmcSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.clock().setTick(TimedListener::kStart); }
  void runFor(uint32_t milliseconds) { testsupport::runFor(clock_.clock(), milliseconds); }

  testsupport::ScopedManualClock clock_;
  testsupport::TempDir dir_;
  TimedListener listener_;
};

TEST_F(FileTmcSourceTest, OneRecordPerTickAndAShortTailIsNotAGroup) {
  // The tail of the first case is shorter than a record, so no group and no tick is expected for
  // it. The last case is an empty file, which must play nothing.
  struct Case {
    std::string lines;
    std::string tail;
    std::vector<RdsGroup> groups;
    std::vector<uint32_t> ticks;
  } cases[] = {
      {"8005 0C22 384E 2000\\n0 0 0 0\\n", "0102030405",
       {{0x8005, 0x0C22, 0x384E, 0x2000}, {0, 0, 0, 0}}, {100, 200}},
      {"1 2 3 4\\n5 6 7 8\\n9 A B C\\n", "", {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 0xA, 0xB, 0xC}},
       {100, 200, 300}},
      {"", "", {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = makeGroupFile(dir_, "case" + std::to_string(n++) + ".tmc", c.lines, c.tail);
    // Clock and listener start afresh for each case, so the expected ticks begin at 100 again.
    clock_.clock().setTick(TimedListener::kStart);
    listener_ = TimedListener();
    rdstmc::FileTmcSource source(platform::utf8ToUtf16(path));
    source.setTmcListener(&listener_);
    source.start();
    // Far longer than the three ticks needed at most, so a group delivered after the end of the
    // file would show.
    runFor(2000);
    EXPECT_EQ(listener_.groups, c.groups) << c.lines;
    EXPECT_EQ(listener_.ticks, c.ticks) << c.lines;
  }
}

TEST_F(FileTmcSourceTest, AMissingFileIsLoggedAndStartsNothing) {
  gpstest::LogCapture log;
  testsupport::CapturedDebugOutput debug;
  rdstmc::FileTmcSource source(platform::utf8ToUtf16(dir_.file("missing.tmc")));
  source.setTmcListener(&listener_);
  source.start();
  // An endless wait means that no timer is pending: the failed start left none behind.
  EXPECT_EQ(platform::millisecondsToNextTimer(), platform::MessageBackend::kWaitForever);
  runFor(500);
  EXPECT_TRUE(listener_.groups.empty());

  std::string debugText = platform::utf16ToUtf8(debug.text());
  // The file driver's throw site comes first.
  size_t lastLine = debugText.rfind('\n', debugText.size() - 2);
  // The search began before the closing newline, so it found the one that ends the line before.
  // With a single line it finds nothing, and npos + 1 wraps to 0, which takes the whole text.
  EXPECT_TRUE(isCatchLine(debugText.substr(lastLine + 1))) << debugText;
  bool logged = false;
  // Log lines carry a four-character level and no line end, so the level is cut off and a newline
  // added to suit isCatchLine.
  for (const std::string& l : log.lines()) logged = logged || (l.rfind("ERR ", 0) == 0 && isCatchLine(l.substr(4) + "\n"));
  EXPECT_TRUE(logged);
}

TEST_F(FileTmcSourceTest, StopEndsTheReplayAndStartPlaysFromTheBeginning) {
  std::string path = makeGroupFile(dir_, "three.tmc", "1 2 3 4\\n5 6 7 8\\n9 A B C\\n");
  rdstmc::FileTmcSource source(platform::utf8ToUtf16(path));
  source.setTmcListener(&listener_);
  source.start();
  runFor(150);
  source.stop();
  runFor(500);
  EXPECT_EQ(listener_.groups, (std::vector<RdsGroup>{{1, 2, 3, 4}}));

  // The clock stands at 650 here, so the first group comes at 750. The start at 800 begins the
  // file again and gives 900, 1000 and 1100; a surviving first timer would add a group at 850.
  source.start();  // after stop
  runFor(150);
  source.start();  // again without stop
  runFor(1000);
  EXPECT_EQ(listener_.groups, (std::vector<RdsGroup>{{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4},
                                                     {5, 6, 7, 8}, {9, 0xA, 0xB, 0xC}}));
  // One group per tick: the second start left no first timer behind.
  EXPECT_EQ(listener_.ticks, (std::vector<uint32_t>{100, 750, 900, 1000, 1100}));
}

TEST_F(FileTmcSourceTest, ALogWrittenByATunerReplaysInOrder) {
  std::string path = dir_.file("tuner.tmc");
  // The second group holds the bytes of CR and LF, which also end each record in the log. The
  // replay must go by record length and not search for a line end.
  std::vector<RdsGroup> groups = {{0x8405, 0x1191, 0x3039, 0x9602}, {0, 0x0D0A, 0x0A0D, 0}, {1, 1, 1, 1}};
  {
    // The inner scope destroys the tuner before the source opens the file, so the log is finished
    // by then.
    gpstmc::OpenTmcTuner tuner(nullptr, platform::kNoWindow, 0, platform::utf8ToUtf16(path));
    for (const RdsGroup& group : groups) {
      TunerRecord record;
      record.kind = TunerRecord::kGroup;
      record.group = group;
      tuner.onDecoded(&record);
    }
  }
  rdstmc::FileTmcSource source(platform::utf8ToUtf16(path));
  source.setTmcListener(&listener_);
  source.start();
  runFor(1000);
  EXPECT_EQ(listener_.groups, groups);
}

}  // namespace
