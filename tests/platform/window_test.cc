/*
 * Drives the platform layer's windows, message queue, timers and wait backends, and compares what
 * comes out with what was put in. Windows of the fixture's class report to recordingProc, which
 * appends to the shared g_seen. The tests check that record against the messages they take with
 * pump() or getMessage. Both the record and the thread's queue outlive a single test, so SetUp
 * clears the first and TearDown destroys the windows and empties the second. Timing tests install
 * a manual clock before they set a timer, so that due times follow from advance() and not from
 * real time.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/poll_backend.h"
#include "support/test_support.h"

namespace {

using platform::Message;
using platform::WindowHandle;

// What the recording procedure saw, for the one window class of these tests.
struct Seen {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  // Noted where the procedure runs, so a test can show that a message from a worker was handled on
  // the window's own thread.
  std::thread::id thread;
};
// The procedure also runs on other threads, as when a test creates a window on a temporary one.
// Tests read g_seen without the lock where no worker is running or after joining it.
std::mutex g_seenMutex;
std::vector<Seen> g_seen;

// Answers -1 to kWmCreate when the creation parameter says so, twice wParam
// to kWmUser + 3, and runs a nested loop on kWmUser + 1 until kWmUser + 2.
intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    // The lock must end with this block: the nested loop below dispatches back into this function
    // on the same thread, and std::mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_seen.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
  }
  // A creation parameter that isn't null is read as an int, so tests that pass one must pass a
  // pointer to an int.
  if (message == platform::kWmCreate && lParam != 0 && *reinterpret_cast<int*>(lParam) == -1) {
    return -1;
  }
  if (message == platform::kWmUser + 3) return static_cast<intptr_t>(wParam * 2);
  if (message == platform::kWmUser + 1) {
    Message m;
    // Takes messages from the same queue as the loop that dispatched this one. The check comes
    // after the dispatch, so the ending message is recorded too; a quit also ends the loop,
    // because getMessage then returns false.
    while (platform::getMessage(m)) {
      platform::dispatchMessage(m);
      if (m.message == platform::kWmUser + 2) break;
    }
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  // Runs once for the suite, since a second registration under the same name returns false.
  static void SetUpTestSuite() { platform::registerClass(u"test_cls", recordingProc); }

  void SetUp() override {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_seen.clear();
  }
  void TearDown() override {
    // A test may have destroyed some of these already; destroyWindow answers false for such a
    // handle and the loop goes on.
    for (WindowHandle w : windows_) platform::destroyWindow(w);
    Message m;
    // Takes what is left without dispatching it. The queue belongs to the thread, so a leftover
    // would otherwise turn up in the next test.
    while (platform::peekMessage(m)) {
    }
  }

  // Remembers the window for TearDown. Tests call createWindow directly where they expect a
  // refusal or create on another thread.
  WindowHandle create(void* parameter = nullptr) {
    WindowHandle w = platform::createWindow(u"test_cls", u"test", parameter);
    windows_.push_back(w);
    return w;
  }

  static std::vector<uint32_t> seenMessages() {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    std::vector<uint32_t> messages;
    for (const Seen& s : g_seen) messages.push_back(s.message);
    return messages;
  }

  // Dispatches what is there now; returns the messages taken.
  static std::vector<Message> pump() {
    std::vector<Message> taken;
    Message m;
    // peekMessage doesn't wait, so the loop ends once nothing is ready. Messages that a nested
    // loop takes inside dispatchMessage are missing from the result, though g_seen has them.
    while (platform::peekMessage(m)) {
      taken.push_back(m);
      platform::dispatchMessage(m);
    }
    return taken;
  }

  std::vector<WindowHandle> windows_;
};

TEST_F(WindowTest, ClassesAndCreation) {
  EXPECT_FALSE(platform::registerClass(u"test_cls", recordingProc)) << "registered twice";
  EXPECT_FALSE(platform::registerClass(u"", recordingProc));
  EXPECT_FALSE(platform::registerClass(u"no_proc_cls", nullptr));
  EXPECT_EQ(platform::createWindow(u"unknown_cls", u"x", nullptr), platform::kNoWindow);

  int parameter = 7;
  WindowHandle w = create(&parameter);
  ASSERT_NE(w, platform::kNoWindow);
  // No loop has run yet: the creation message reaches the procedure before createWindow returns.
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, platform::kWmCreate);
  EXPECT_EQ(g_seen[0].window, w);
  EXPECT_EQ(g_seen[0].lParam, reinterpret_cast<intptr_t>(&parameter));

  EXPECT_EQ(platform::windowUserData(w), 0);
  // The setter answers the value it replaces: 0 for a new window, then 42 when 43 is stored.
  EXPECT_EQ(platform::setWindowUserData(w, 42), 0);
  EXPECT_EQ(platform::setWindowUserData(w, 43), 42);
  EXPECT_EQ(platform::windowUserData(w), 43);

  // A parameter of -1 makes recordingProc refuse the creation. The caller gets kNoWindow, yet the
  // procedure still sees kWmDestroy after kWmCreate, so cleanup there must cope with a window that
  // was refused.
  int refuse = -1;
  g_seen.clear();
  EXPECT_EQ(platform::createWindow(u"test_cls", u"x", &refuse), platform::kNoWindow);
  EXPECT_EQ(seenMessages(), (std::vector<uint32_t>{platform::kWmCreate, platform::kWmDestroy}));
}

TEST_F(WindowTest, WorkersPostsArriveOnTheGuiThreadInEachWorkersOrder) {
  constexpr int kWorkers = 4;
  constexpr int kEach = 10000;
  // The loop waits on a condition variable, then in poll as the headless
  // display does.
  platform::PollBackend pollBackend;
  // A null backend selects the built-in wait. The casts give both entries one type, which the
  // braced list needs.
  for (platform::MessageBackend* backend : {static_cast<platform::MessageBackend*>(nullptr),
                                            static_cast<platform::MessageBackend*>(&pollBackend)}) {
    SCOPED_TRACE(backend == nullptr ? "condition variable" : "poll");
    platform::setMessageBackend(backend);
    g_seen.clear();
    WindowHandle w = create();
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
      // wParam carries the worker's index and lParam its running number, so the receiver can check
      // the order of each worker separately.
      workers.emplace_back([w, t] {
        for (int i = 0; i < kEach; ++i) {
          ASSERT_TRUE(platform::postMessage(w, platform::kWmUser + 7, t, i));
        }
      });
    }
    // next[t] is the number expected from worker t. Workers may interleave freely, but a lost,
    // repeated or swapped message of one worker breaks its own count.
    int next[kWorkers] = {};
    int dispatched = 0;
    Message m;
    // The count is tested first: after the 40000th message nothing more is posted, and getMessage
    // would wait without end.
    while (dispatched < kWorkers * kEach && platform::getMessage(m)) {
      platform::dispatchMessage(m);
      ASSERT_EQ(m.message, platform::kWmUser + 7);
      ASSERT_EQ(m.lParam, next[m.wParam]++) << "worker " << m.wParam;
      ++dispatched;
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(dispatched, kWorkers * kEach);
    EXPECT_FALSE(platform::peekMessage(m));
    for (const Seen& s : g_seen) ASSERT_EQ(s.thread, std::this_thread::get_id());
    platform::destroyWindow(w);
  }
  // pollBackend is a local, so it must be unset before the function returns.
  platform::setMessageBackend(nullptr);
}

TEST_F(WindowTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  WindowHandle w = create();
  // The quit is posted first but must come second: messages already posted, and those posted after
  // it, go ahead.
  platform::postQuitMessage(3);
  platform::postMessage(w, platform::kWmUser, 1, 0);
  Message m;
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.message, platform::kWmUser);
  // The false result ends a usual loop, yet m is still filled in, so the exit code 3 can be read
  // from wParam.
  EXPECT_FALSE(platform::getMessage(m));
  EXPECT_EQ(m.message, platform::kWmQuit);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(platform::peekMessage(m)) << "the quit is taken once";
}

TEST_F(WindowTest, DestroyingAWindowDropsItsMessagesAndTimers) {
  testsupport::ScopedManualClock clock;
  WindowHandle doomed = create();
  WindowHandle other = create();
  // Were this one not dropped, the pump below would dispatch it and recordingProc would sit in its
  // nested loop, waiting for a kWmUser + 2 that isn't posted.
  platform::postMessage(doomed, platform::kWmUser + 1, 0, 0);
  platform::postMessage(other, platform::kWmUser + 5, 0, 0);
  platform::postMessage(doomed, platform::kWmUser + 6, 0, 0);
  platform::setTimer(doomed, 1, 10);
  // Forgets the two creation messages, so that the next check sees what the destruction alone
  // sends.
  g_seen.clear();

  EXPECT_TRUE(platform::destroyWindow(doomed));
  EXPECT_EQ(seenMessages(), std::vector<uint32_t>{platform::kWmDestroy});
  // From here the handle is dead and calls on it answer false or 0. A procedure that still ran
  // would answer 2 to the send, twice the wParam of 1.
  EXPECT_FALSE(platform::destroyWindow(doomed));
  EXPECT_FALSE(platform::postMessage(doomed, platform::kWmUser, 0, 0));
  EXPECT_EQ(platform::sendMessage(doomed, platform::kWmUser + 3, 1, 0), 0);
  EXPECT_EQ(platform::setTimer(doomed, 1, 10), 0u);

  // Five periods of the timer would have passed, so a surviving timer would show up in the pump.
  clock.clock().advance(50);
  std::vector<Message> taken = pump();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].window, other);
  EXPECT_EQ(taken[0].message, platform::kWmUser + 5);
}

TEST_F(WindowTest, SendMessageRunsTheProcedureOnTheOwningThread) {
  WindowHandle w = create();
  // On the owning thread the call returns the answer, 5 * 2 = 10, with no message loop running.
  EXPECT_EQ(platform::sendMessage(w, platform::kWmUser + 3, 5, 0), 10) << "direct call";

  std::atomic<intptr_t> answer{-1};
  std::thread worker([&] {
    // Blocks the worker until the procedure has run on the test's thread and answered 21 * 2 = 42.
    // The post comes after it, so kWmUser + 4 tells the loop below that the answer is in.
    answer = platform::sendMessage(w, platform::kWmUser + 3, 21, 0);
    platform::postMessage(w, platform::kWmUser + 4, 0, 0);
  });
  Message m;
  while (platform::getMessage(m)) {
    platform::dispatchMessage(m);
    if (m.message == platform::kWmUser + 4) break;
  }
  worker.join();
  EXPECT_EQ(answer, 42);
  for (const Seen& s : g_seen) EXPECT_EQ(s.thread, std::this_thread::get_id());
}

TEST_F(WindowTest, WindowsOfAnEndedThreadAreGone) {
  WindowHandle orphan = platform::kNoWindow;
  // The window belongs to the temporary thread and goes when that thread ends. Joining before the
  // checks makes sure that it has ended.
  std::thread([&] { orphan = platform::createWindow(u"test_cls", u"x", nullptr); }).join();
  ASSERT_NE(orphan, platform::kNoWindow);
  EXPECT_FALSE(platform::postMessage(orphan, platform::kWmUser, 0, 0));
  EXPECT_EQ(platform::sendMessage(orphan, platform::kWmUser + 3, 1, 0), 0);
}

TEST_F(WindowTest, WindowsOfAnotherThreadCannotBeDestroyedOrTimed) {
  WindowHandle w = create();
  // Destroying a window and setting its timers are refused off the owning thread, while posting
  // and sending across threads work. The window stays valid, and TearDown destroys it from the
  // right thread.
  std::thread([w] {
    EXPECT_FALSE(platform::destroyWindow(w));
    EXPECT_EQ(platform::setTimer(w, 1, 100), 0u);
  }).join();
}

TEST_F(WindowTest, NestedLoopsShareTheQueue) {
  WindowHandle w = create();
  platform::postMessage(w, platform::kWmUser + 1, 0, 0);  // runs the inner loop
  platform::postMessage(w, platform::kWmUser + 5, 0, 0);
  platform::postMessage(w, platform::kWmUser + 2, 0, 0);  // ends it
  platform::postMessage(w, platform::kWmUser + 6, 0, 0);
  g_seen.clear();
  // Dispatching kWmUser + 1 starts the inner loop, which takes + 5 and + 2 before it returns; the
  // outer loop then finds + 6. So the pump reports two messages while the procedure has seen four.
  std::vector<Message> outer = pump();
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0].message, platform::kWmUser + 1);
  EXPECT_EQ(outer[1].message, platform::kWmUser + 6);
  EXPECT_EQ(seenMessages(), (std::vector<uint32_t>{platform::kWmUser + 1, platform::kWmUser + 5,
                                                  platform::kWmUser + 2, platform::kWmUser + 6}));
}

TEST_F(WindowTest, TimersWaitForPostedMessagesAndNeverPileUp) {
  testsupport::ScopedManualClock clock;
  WindowHandle w = create();
  ASSERT_EQ(platform::setTimer(w, 9, 100), 9u);
  clock.clock().advance(350);  // three periods pass unseen
  platform::postMessage(w, platform::kWmUser, 1, 0);
  platform::postMessage(w, platform::kWmUser, 2, 0);
  // The timer was due first, at 100, but the two posts go ahead of it, and the periods that ended
  // at 100, 200 and 300 yield a single message.
  std::vector<Message> taken = pump();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].message, platform::kWmUser);
  EXPECT_EQ(taken[1].message, platform::kWmUser);
  EXPECT_EQ(taken[2].message, platform::kWmTimer);
  EXPECT_EQ(taken[2].wParam, 9u);
  EXPECT_EQ(taken[2].window, w);

  Message m;
  // Periods stay on multiples of 100 from the start: taking the timer late, at 350, doesn't move
  // the next one to 450.
  clock.clock().advance(49);  // t = 399: the next period ends at 400
  EXPECT_FALSE(platform::peekMessage(m));
  clock.clock().advance(1);
  ASSERT_TRUE(platform::peekMessage(m, false));
  EXPECT_EQ(m.message, platform::kWmTimer);
  ASSERT_TRUE(platform::peekMessage(m)) << "peeking without removing leaves it";
  EXPECT_FALSE(platform::peekMessage(m));

  EXPECT_TRUE(platform::killTimer(w, 9));
  EXPECT_FALSE(platform::killTimer(w, 9));
  clock.clock().advance(1000);
  EXPECT_FALSE(platform::peekMessage(m));
}

// Idle messages wait for everything else, keep their order and go with
// their window.
TEST_F(WindowTest, IdleMessagesComeLastInTheirOrderAndGoWithTheirWindow) {
  testsupport::ScopedManualClock clock;
  WindowHandle w = create();
  WindowHandle doomed = create();
  ASSERT_TRUE(platform::postIdleMessage(w, platform::kWmUser + 20, 1, 0));
  ASSERT_TRUE(platform::postIdleMessage(doomed, platform::kWmUser + 21, 0, 0));
  ASSERT_TRUE(platform::postIdleMessage(w, platform::kWmUser + 20, 2, 0));
  platform::setTimer(w, 4, 10);
  clock.clock().advance(10);
  platform::postMessage(w, platform::kWmUser, 0, 0);
  // Not idle while a post and a due timer wait; it turns true once the pump has emptied the queue.
  EXPECT_FALSE(platform::queueIdle());
  ASSERT_TRUE(platform::destroyWindow(doomed));
  EXPECT_FALSE(platform::postIdleMessage(doomed, platform::kWmUser + 21, 0, 0));

  std::vector<Message> taken = pump();
  // The posted message, the due timer, then the two idle messages of w. The one for doomed went
  // with its window.
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].message, platform::kWmUser);
  EXPECT_EQ(taken[1].message, platform::kWmTimer);
  EXPECT_EQ(taken[2].message, platform::kWmUser + 20);
  EXPECT_EQ(taken[2].wParam, 1u);
  EXPECT_EQ(taken[3].wParam, 2u);
  EXPECT_TRUE(platform::queueIdle());

  // getMessage too takes an idle message only when nothing else waits.
  platform::postIdleMessage(w, platform::kWmUser + 20, 3, 0);
  Message m;
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.wParam, 3u);
  // The idle message is queued first, but the posted one with wParam 5 overtakes it.
  platform::postIdleMessage(w, platform::kWmUser + 20, 4, 0);
  platform::postMessage(w, platform::kWmUser, 5, 0);
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.wParam, 5u);
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.wParam, 4u);
  platform::killTimer(w, 4);
}

TEST_F(WindowTest, TimersFollowTheWrappingTickCount) {
  testsupport::ScopedManualClock clock;
  clock.clock().setTick(0xFFFFFFF0u);
  WindowHandle w = create();
  // The due tick wraps: 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits. A plain "now >= due" would hold at
  // once, since 0xFFFFFFF0 is larger than 0x10. After 0x1F the tick is 0x0F, one short.
  platform::setTimer(w, 1, 0x20);
  Message m;
  clock.clock().advance(0x1F);
  EXPECT_FALSE(platform::peekMessage(m));
  clock.clock().advance(1);
  EXPECT_TRUE(platform::peekMessage(m));
}

// A backend that records its waits; the first wait plays an event loop that
// finds an event and posts it.
class RecordingBackend : public platform::MessageBackend {
 public:
  explicit RecordingBackend(WindowHandle window) : window_(window) {}
  void wait(uint32_t timeout) override {
    timeouts.push_back(timeout);
    // Posts from inside the wait, on the waiting thread itself, and returns; getMessage must then
    // look at the queue again.
    if (timeouts.size() == 1) {
      platform::postMessage(window_, platform::kWmUser + 8, 0, 0);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Ignores the timeout and returns on wake() alone. The flag keeps a wake() that comes before
    // the wait, and the predicate guards against spurious wakeups.
    woken_.wait(lock, [this] { return awake_; });
    awake_ = false;
  }
  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    awake_ = true;
    woken_.notify_one();
  }
  std::vector<uint32_t> timeouts;

 private:
  WindowHandle window_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool awake_ = false;
};

TEST_F(WindowTest, TheBackendWaitsUntilTheNextTimerAndIsWokenByPosts) {
  testsupport::ScopedManualClock clock;
  WindowHandle w = create();
  RecordingBackend backend(w);
  platform::setMessageBackend(&backend);
  platform::setTimer(w, 1, 100);
  clock.clock().advance(30);
  Message m;
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.message, platform::kWmUser + 8);

  // Without a timer there is no deadline, so the later waits must ask for kWaitForever.
  platform::killTimer(w, 1);
  // The post may land before or after getMessage starts to wait, so the number of later waits
  // isn't fixed; the checks below accept none or several.
  std::thread poster([w] { platform::postMessage(w, platform::kWmUser + 9, 0, 0); });
  ASSERT_TRUE(platform::getMessage(m));
  EXPECT_EQ(m.message, platform::kWmUser + 9);
  poster.join();
  // Done after the join, so that no post can still reach the backend when this local goes out of
  // scope.
  platform::setMessageBackend(nullptr);
  ASSERT_GE(backend.timeouts.size(), 1u);
  // The timer was set for 100 and 30 had passed, which leaves 70.
  EXPECT_EQ(backend.timeouts[0], 70u);
  for (size_t i = 1; i < backend.timeouts.size(); ++i) {
    EXPECT_EQ(backend.timeouts[i], platform::MessageBackend::kWaitForever);
  }
}

}  // namespace

// Does without the fixture, so it registers its own class, empties the queue and destroys its
// windows itself.
TEST(WindowFilteredPeekTest, TakesOnlyTheWindowsPostedMessagesInRangeInOrder) {
  platform::registerClass(u"peek_test_cls", platform::defaultWindowProcedure);
  WindowHandle mine = platform::createWindow(u"peek_test_cls", u"", nullptr);
  WindowHandle other = platform::createWindow(u"peek_test_cls", u"", nullptr);
  const uint32_t user = platform::kWmUser;
  // wParam numbers the messages in posting order, to tell them apart below.
  platform::postMessage(mine, user + 1, 1, 0);
  platform::postMessage(other, user + 2, 2, 0);
  platform::postMessage(mine, user + 9, 3, 0);
  platform::postMessage(mine, user + 2, 4, 0);
  platform::postMessage(mine, user + 3, 5, 0);

  Message m;
  ASSERT_TRUE(platform::peekMessage(m, mine, user + 1, user + 2, false));
  EXPECT_EQ(m.wParam, 1u);  // left queued
  std::vector<uintptr_t> taken;
  while (platform::peekMessage(m, mine, user + 1, user + 2)) taken.push_back(m.wParam);
  // Both ends of the range count. Message 2 belongs to the other window, and 3 and 5 lie outside
  // the range.
  EXPECT_EQ(taken, (std::vector<uintptr_t>{1, 4}));
  // kNoWindow isn't a wildcard here: three messages are still queued and the full range matches
  // none of them.
  EXPECT_FALSE(platform::peekMessage(m, platform::kNoWindow, 0, 0xFFFFFFFF));

  std::vector<uintptr_t> rest;
  while (platform::peekMessage(m)) rest.push_back(m.wParam);
  // Taking messages from the middle leaves the rest in their posted order.
  EXPECT_EQ(rest, (std::vector<uintptr_t>{2, 3, 5}));
  platform::destroyWindow(mine);
  platform::destroyWindow(other);
}
