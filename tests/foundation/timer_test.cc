/*
 * Drives Timer through fake time: runFor advances the manual clock, due ticks arrive on the
 * calling thread, and Ticks notes when and where. The clock starts at 0, so the recorded times are
 * also the distances from the start of the test. A timer needs its event before start, and stop or
 * destruction ends its ticks. The registration of the window class is shared by the whole process
 * and is therefore tested in a child process.
 */
#include "foundation/utility/timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/logger.h"
#include "platform/message_box.h"
#include "support/test_support.h"

namespace {

using utility::Timer;

// Records the fake time and thread of each tick.
class Ticks : public utility::ATickEvent {
 public:
  void tick() override {
    times.push_back(platform::tickCount());
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<uint32_t> times;
  std::vector<std::thread::id> threads;
};

class TimerTest : public ::testing::Test {
 protected:
  void runFor(uint32_t milliseconds) { testsupport::runFor(clock_.clock(), milliseconds); }

  testsupport::ScopedManualClock clock_;
};

TEST_F(TimerTest, TicksOncePerPeriodOnTheCreatingThread) {
  Ticks ticks;
  auto timer = Timer::create();
  EXPECT_EQ(timer->setTickEvent(&ticks), &ticks);
  timer->start(100);
  // 1000 / 100 gives ten ticks, as the one due exactly at the end still counts.
  runFor(1000);
  EXPECT_EQ(ticks.times,
            (std::vector<uint32_t>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  for (std::thread::id id : ticks.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(TimerTest, StartWithoutATickEventDoesNothing) {
  Ticks ticks;
  Timer timer;
  timer.start(100);
  // The start without an event was dropped, not postponed: setting the event later brings no
  // ticks.
  timer.setTickEvent(&ticks);
  runFor(500);
  EXPECT_TRUE(ticks.times.empty());
}

TEST_F(TimerTest, StartingAgainRestartsThePeriod) {
  Ticks ticks;
  Timer timer;
  timer.setTickEvent(&ticks);
  timer.start(100);
  runFor(90);
  // Restarted at 90, the timer drops the tick due at 100. The next ones come at 90 + 100 = 190 and
  // at 290, where the run ends.
  timer.start(100);
  runFor(200);
  EXPECT_EQ(ticks.times, (std::vector<uint32_t>{190, 290}));
}

TEST_F(TimerTest, TimersWithTheSameIdKeepTheirOwnPeriodsUntilStoppedOrDestroyed) {
  Ticks fastTicks;
  Ticks slowTicks;
  Timer fast;
  auto slow = std::make_unique<Timer>();
  fast.setTickEvent(&fastTicks);
  slow->setTickEvent(&slowTicks);
  fast.start(30);
  slow->start(70);
  // 210 is a multiple of both periods: 7 ticks of 30 and 3 of 70, neither timer disturbing the
  // other.
  runFor(210);
  EXPECT_EQ(fastTicks.times.size(), 7u);
  EXPECT_EQ(slowTicks.times, (std::vector<uint32_t>{70, 140, 210}));

  fast.stop();
  slow.reset();
  runFor(300);
  EXPECT_EQ(fastTicks.times.size(), 7u);
  EXPECT_EQ(slowTicks.times.size(), 3u);
}

// The class flag is process-wide, so this runs in a fresh process: the class
// is taken beforehand, the first timer's registration fails and is logged
// with a box, and the second timer does not try again.
TEST(TimerDeathTest, AFailedClassRegistrationIsLoggedOnceWithABox) {
  // In this style the child process runs the test binary anew, so the flag is not yet set by the
  // timers of other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child. Its findings come back as one line on standard error, which the
  // parent matches together with the exit code.
  EXPECT_EXIT(
      {
        testsupport::TempDir dir;
        std::string path = dir.file("log.txt");
        Logger::instance().openFile(std::u16string(path.begin(), path.end()));
        int boxes = 0;
        platform::setMessageBoxHandler(
            [&boxes](std::u16string_view, std::u16string_view, unsigned) {
              // The handler answers in place of a real box, which would wait for a user.
              ++boxes;
              return platform::kIdNo;
            });
        platform::registerClass(u"timer_wnd_cls", platform::defaultWindowProcedure);
        {
          Timer first;
          Timer second;
        }
        std::string log = testsupport::readFile(path);
        int lines = 0;
        for (size_t at = log.find("register timer window class failed"); at != std::string::npos;
             at = log.find("register timer window class failed", at + 1)) {
          ++lines;
        }
        std::fprintf(stderr, "lines=%d tag=%s boxes=%d\n", lines, log.substr(0, 3).c_str(), boxes);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "lines=1 tag=ERR boxes=1");
}

}  // namespace
