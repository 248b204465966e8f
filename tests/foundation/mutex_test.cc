/*
 * Checks a mutex that its owner can lock repeatedly and that reports when the previous owner ended
 * without unlocking. Whether it is free can only be judged from another thread, since the owner's
 * own attempts succeed, so most checks go through a helper that tries from a fresh thread.
 */
#include "foundation/synchronization/mutex.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

using synchronization::Mutex;

bool tryLockElsewhere(Mutex& mutex) {
  bool taken = false;
  std::thread([&] {
    taken = mutex.tryLock();
    // The thread must release its hold before it ends, or the mutex would be left abandoned and
    // the next check would be disturbed.
    if (taken) mutex.unlock();
  }).join();
  return taken;
}

TEST(MutexTest, IsLockedOnlyWhenAnotherThreadHoldsIt) {
  Mutex mutex;
  EXPECT_FALSE(mutex.isLocked());
  EXPECT_TRUE(tryLockElsewhere(mutex)) << "isLocked left the free mutex held";

  // held makes sure the other thread owns the mutex before the checks; release keeps it owned
  // until they are done.
  std::latch held(1);
  std::latch release(1);
  std::thread holder([&] {
    mutex.lock();
    held.count_down();
    release.wait();
    mutex.unlock();
  });
  held.wait();
  EXPECT_TRUE(mutex.isLocked());
  EXPECT_FALSE(mutex.tryLock());
  release.count_down();
  holder.join();

  mutex.lock();
  EXPECT_FALSE(mutex.isLocked()) << "the caller's own hold counts as free";
  EXPECT_TRUE(mutex.unlock());
  EXPECT_TRUE(tryLockElsewhere(mutex));
}

TEST(MutexTest, TheOwnerUnlocksAsOftenAsItLocked) {
  Mutex mutex;
  EXPECT_EQ(mutex.lock(), synchronization::kWaitObject0);
  EXPECT_EQ(mutex.lock(), synchronization::kWaitObject0);
  EXPECT_TRUE(mutex.tryLock());
  EXPECT_TRUE(mutex.unlock());
  EXPECT_TRUE(mutex.unlock());
  // Three holds minus two unlocks leaves one, so other threads are still kept out.
  EXPECT_FALSE(tryLockElsewhere(mutex));
  EXPECT_TRUE(mutex.unlock());
  EXPECT_TRUE(tryLockElsewhere(mutex));
  EXPECT_FALSE(mutex.unlock()) << "no hold left";
}

TEST(MutexTest, AMutexWhoseOwnerEndedIsTakenAsAbandoned) {
  struct Case {
    const char* name;
    bool (*take)(Mutex&);
  } cases[] = {
      {"tryLock", [](Mutex& m) { return m.tryLock(); }},
      {"lock", [](Mutex& m) { return m.lock() == synchronization::kWaitAbandoned; }},
      {"isLocked", [](Mutex& m) { return !m.isLocked() && m.tryLock(); }},
  };
  for (const Case& c : cases) {
    Mutex mutex;
    std::thread([&] {
      // Two holds are left behind on purpose. The new owner starts with a single hold, so one
      // unlock below must free the mutex.
      mutex.lock();
      mutex.lock();
    }).join();
    EXPECT_TRUE(c.take(mutex)) << c.name;
    EXPECT_TRUE(mutex.unlock()) << c.name;
    EXPECT_TRUE(tryLockElsewhere(mutex)) << c.name << ": usable again";
  }
}

}  // namespace
