/*
 * Runs real threads through the life of Thread: created, started, asked to stop, finished. Worker
 * takes its init and run steps from the test and counts what was called, in atomics because the
 * test thread reads them while the worker writes. SleepRecorder stands in for the clock, so the
 * waits inside stop cost no real time and can be checked by length. A test that needs the body to
 * run waits for running or kFinished before it asks for a stop, since an earlier stop would skip
 * the body.
 */
#include "foundation/synchronization/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "support/test_support.h"

namespace {

using synchronization::AThread;
using synchronization::Thread;

// A clock in fake time that records every sleep taken through the hook.
class SleepRecorder : public platform::ManualClock {
 public:
  // The list is guarded because a sleep may come from another thread than the one reading it. The
  // lock is released before the base class moves the fake time.
  void sleep(uint32_t milliseconds) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sleeps_.push_back(milliseconds);
    }
    ManualClock::sleep(milliseconds);
  }
  std::vector<uint32_t> sleeps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
  }

 private:
  std::mutex mutex_;
  std::vector<uint32_t> sleeps_;
};

// A worker whose hooks the test supplies.
class Worker : public Thread {
 public:
  // Set these before start(): the new thread reads them without a lock.
  std::function<bool()> onInit = [] { return true; };
  std::function<void(Worker&)> body = [](Worker&) {};
  std::atomic<int> runs{0};
  std::atomic<int> cleanups{0};
  std::atomic<bool> running{false};

  // Polls the state as a cooperative worker does.
  void untilStopRequested() {
    while (state() != kStopRequested) std::this_thread::yield();
  }

 protected:
  bool init() override { return onInit(); }
  // running is set before the body and not cleared afterwards, so it means that run was entered,
  // not that it is still going on.
  void run() override {
    ++runs;
    running = true;
    body(*this);
  }
  void cleanup() override { ++cleanups; }
};

// Yields real processor time instead of sleeping on the fake clock, as the other thread has to
// make actual progress.
void waitUntil(const std::function<bool()>& condition) {
  while (!condition()) std::this_thread::yield();
}

class ThreadTest : public ::testing::Test {
 protected:
  ThreadTest() {
    platform::setClockSource(&clock_);
    Logger::instance().openFile(logPath());
  }
  // Runs before clock_ is destroyed, so the platform is not left with a pointer to a dead clock.
  ~ThreadTest() override { platform::setClockSource(nullptr); }

  // Widens character by character, which is right as long as the path is plain ASCII.
  std::u16string logPath() {
    std::string p = dir_.file("log.txt");
    return std::u16string(p.begin(), p.end());
  }
  std::string log() { return testsupport::readFile(dir_.file("log.txt")); }

  testsupport::TempDir dir_;
  SleepRecorder clock_;
};

TEST_F(ThreadTest, StopOfAThreadNeverStartedFinishesItAtOnce) {
  Worker worker;
  EXPECT_EQ(worker.state(), AThread::kCreated);
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.state(), AThread::kFinished);
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.state(), AThread::kFinished);
  EXPECT_TRUE(clock_.sleeps().empty());
  // No thread ever ran, so there is nothing to wait for and no cleanup to call, even with
  // kWaitForever.
  EXPECT_EQ(worker.cleanups, 0);
}

TEST_F(ThreadTest, StopZeroOnlyAsksAndACooperativeBodyFinishes) {
  Worker worker;
  worker.body = [](Worker& w) { w.untilStopRequested(); };
  ASSERT_TRUE(worker.start(3));
  waitUntil([&] { return worker.running.load(); });
  EXPECT_TRUE(worker.isActive());
  // A timeout of 0 returns without a single sleep. The worker sees the request and reaches
  // kFinished on its own, later.
  worker.stop(0);
  EXPECT_TRUE(clock_.sleeps().empty());
  waitUntil([&] { return worker.state() == AThread::kFinished; });
  EXPECT_FALSE(worker.isActive());
  EXPECT_EQ(worker.runs, 1);
  EXPECT_EQ(worker.cleanups, 1);
}

TEST_F(ThreadTest, StopWaitsForACooperativeBodyPollingEvery250Milliseconds) {
  Worker worker;
  worker.body = [](Worker& w) { w.untilStopRequested(); };
  ASSERT_TRUE(worker.start(3));
  waitUntil([&] { return worker.running.load(); });
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.state(), AThread::kFinished);
  EXPECT_EQ(worker.cleanups, 1);
  // How many sleeps it takes depends on scheduling and may be none, so only the length of each is
  // checked.
  for (uint32_t s : clock_.sleeps()) EXPECT_EQ(s, 250u);
}

TEST_F(ThreadTest, StopTerminatesABodyThatIgnoresItAfterItsTimeout) {
  auto worker = std::make_unique<Worker>();
  // usleep is a cancellation point, which lets the thread be ended inside the loop. It bypasses
  // the fake clock and so adds nothing to the recorded sleeps.
  worker->body = [](Worker&) {
    for (;;) usleep(1000);
  };
  ASSERT_TRUE(worker->start(3));
  waitUntil([&] { return worker->running.load(); });
  worker->stop(8);
  // The body never ends by itself, so here the number of sleeps is exact: two of 250, then the
  // thread is terminated.
  EXPECT_EQ(clock_.sleeps(), (std::vector<uint32_t>{250, 250}));
  EXPECT_EQ(worker->state(), AThread::kFinished);
  EXPECT_FALSE(worker->isActive());
  worker->stop(Thread::kWaitForever);  // returns at once
  worker.reset();                      // the thread has ended: nothing runs on freed memory
  EXPECT_EQ(log().find("WRN"), std::string::npos) << log();
}

TEST_F(ThreadTest, TerminateLeavesAThreadThatCannotBeCancelledDetached) {
  auto worker = std::make_unique<Worker>();
  std::atomic<bool> release{false};
  worker->body = [&release](Worker&) {
    // With cancellation disabled, usleep no longer ends the thread, and terminate() has to give up
    // and return while the body still runs.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    while (!release) usleep(1000);
  };
  ASSERT_TRUE(worker->start(3));
  waitUntil([&] { return worker->running.load(); });
  worker->terminate();
  EXPECT_NE(log().find("WRN "), std::string::npos);
  EXPECT_NE(log().find("did not end when terminated"), std::string::npos) << log();
  EXPECT_TRUE(worker->isActive());
  release = true;
  // Finished means the body has let go of the worker's mutex for good.
  waitUntil([&] { return worker->state() == AThread::kFinished; });
  EXPECT_EQ(worker->cleanups, 1);
  // Only now may the worker go: the body and cleanup used the object until kFinished.
  worker.reset();
}

TEST_F(ThreadTest, AFailedInitSkipsRunButNotCleanup) {
  Worker worker;
  worker.onInit = [] { return false; };
  // start() succeeds all the same, because init runs on the new thread and its answer comes too
  // late for the return value.
  ASSERT_TRUE(worker.start(3));
  waitUntil([&] { return worker.state() == AThread::kFinished; });
  EXPECT_EQ(worker.runs, 0);
  EXPECT_EQ(worker.cleanups, 1);
}

TEST_F(ThreadTest, IsActiveWaitsWhileInitRuns) {
  // isActive would see 0 (false) if it did not wait for init; once init is
  // done it sees 1 (true), as run then waits for the stop.
  Worker worker;
  // inInit reports that the worker has entered init, and releaseInit holds it there until the test
  // lets go.
  std::latch inInit(1);
  std::latch releaseInit(1);
  worker.onInit = [&] {
    inInit.count_down();
    releaseInit.wait();
    return true;
  };
  worker.body = [](Worker& w) { w.untilStopRequested(); };
  ASSERT_TRUE(worker.start(3));
  inInit.wait();
  std::atomic<bool> asking{false};
  std::atomic<int> answer{-1};
  // isActive needs a thread of its own here: it blocks until init ends, and the test thread is the
  // one that must release init.
  std::thread observer([&] {
    asking = true;
    answer = worker.isActive() ? 1 : 0;
  });
  waitUntil([&] { return asking.load(); });
  // asking is set just before the call, so these yields give the observer time to get into
  // isActive. An answer still at -1 means that it is waiting.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_EQ(answer, -1) << "isActive answered during init";
  releaseInit.count_down();
  observer.join();
  EXPECT_EQ(answer, 1);
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.state(), AThread::kFinished);
}

TEST_F(ThreadTest, AnExceptionLeavingRunIsLoggedAndTheThreadFinishes) {
  Worker worker;
  worker.body = [](Worker&) { throw nolt::exception("worker failed %d", 5); };
  ASSERT_TRUE(worker.start(3));
  // The body ends the thread by itself; a stop asked before it runs would
  // keep it from running at all.
  waitUntil([&] { return worker.state() == AThread::kFinished; });
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.state(), AThread::kFinished);
  EXPECT_NE(log().find("worker failed 5"), std::string::npos) << log();
}

// Given a thread id, Linux returns the nice value of that single thread. -1 is a valid nice value
// as well as the error result, hence the cleared errno.
int niceOf(pid_t thread) {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST_F(ThreadTest, PrioritiesAreNiceValuesOfTheThread) {
  Worker worker;
  worker.body = [](Worker& w) { w.untilStopRequested(); };
  ASSERT_TRUE(worker.start(2));
  pid_t id = worker.threadId();
  ASSERT_NE(id, 0);
  EXPECT_EQ(niceOf(id), 5);
  EXPECT_FALSE(worker.setPriority(7));
  EXPECT_FALSE(worker.setPriority(-1));
  EXPECT_EQ(niceOf(id), 5) << "a refused level changes nothing";
  // Lowering a nice value takes privileges. Level 0 sets 19, so already the step to level 1, which
  // is 10, would be refused to an ordinary user.
  if (geteuid() == 0) {
    const int expected[] = {19, 10, 5, 0, -5, -10, -20};
    for (int level = 0; level <= 6; ++level) {
      EXPECT_TRUE(worker.setPriority(level)) << level;
      EXPECT_EQ(niceOf(id), expected[level]) << level;
    }
  }
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(log().find("WRN"), std::string::npos);
}

// The priority is the thread's before its body runs, so a body that ends
// at once (a receiver's retry that finds no port) is no refusal.
TEST_F(ThreadTest, ABodyThatEndsAtOnceRanAtItsPriority) {
  for (int k = 0; k < 50; ++k) {
    Worker worker;
    // -100 lies outside the nice range, so a hook that never ran cannot pass for a result.
    std::atomic<int> nice{-100};
    // Measured on the worker thread itself, in init, the earliest hook. Returning false then ends
    // the thread at once, and the 50 rounds give a wrong order of steps many chances to show.
    worker.onInit = [&] {
      nice = niceOf(static_cast<pid_t>(gettid()));
      return false;
    };
    ASSERT_TRUE(worker.start(2));
    // A stop asked before the body runs would keep it from running.
    waitUntil([&] { return worker.state() == AThread::kFinished; });
    worker.stop(Thread::kWaitForever);
    ASSERT_EQ(nice.load(), 5) << k;
  }
  EXPECT_EQ(log().find("WRN"), std::string::npos) << log();
}

TEST_F(ThreadTest, StartWithAnUnknownPriorityWarnsAndRunsAnyway) {
  Worker worker;
  worker.body = [](Worker& w) { w.untilStopRequested(); };
  ASSERT_TRUE(worker.start(7));
  waitUntil([&] { return worker.running.load(); });
  worker.stop(Thread::kWaitForever);
  EXPECT_EQ(worker.runs, 1);
  std::string text = log();
  EXPECT_EQ(text.substr(0, 4), "WRN ");
  // The text starts at 24: 4 characters of "WRN ", 19 of date and time and one blank. Comparing up
  // to the end also shows that nothing else was logged.
  EXPECT_EQ(text.substr(24), "Failed to set thread priority.\n") << text;
}

}  // namespace
