// Worker threads. A worker derives from Thread and supplies run (and, when it
// needs them, init and cleanup). Its life: 0 created -> 1 running (init
// succeeded, run in progress) -> 2 stop requested -> 3 finished (after
// cleanup); a stop before the thread runs goes 0 -> 3, a failed init 0 -> 3
// through cleanup, and the state never leaves 3.
//
// init and cleanup run while the thread's mutex is held, so isActive and stop
// wait for them; run runs without it and loops until it sees the state 2
// (isActive false is not enough: isActive is true for 2).
//
// start, stop, terminate and the destructor belong to one controlling
// thread. Stop a started worker before destroying it: the destructor only
// waits for the thread, which must not still run the worker's code.
#ifndef AMBREL_FOUNDATION_SYNCHRONIZATION_THREAD_H_
#define AMBREL_FOUNDATION_SYNCHRONIZATION_THREAD_H_

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

#include "foundation/synchronization/mutex.h"

namespace synchronization {

// Suspends the calling thread, through the clock hook (platform/clock.h).
void sleep(uint32_t milliseconds);

class AThread {
 public:
  enum State : int32_t { kCreated = 0, kRunning = 1, kStopRequested = 2, kFinished = 3 };

  virtual ~AThread() = default;
  AThread(const AThread&) = delete;
  AThread& operator=(const AThread&) = delete;

  virtual bool start(int priority) = 0;
  virtual void terminate() = 0;
  virtual bool setPriority(int level) = 0;

  // The thread's body, on the new thread: init, run and cleanup as above.
  virtual void threadMain();

  // True while running or asked to stop (states 1 and 2). Any thread.
  bool isActive();
  // The state, read under the thread's mutex. Any thread.
  int32_t state();

 protected:
  AThread() = default;

  // On the thread, mutex held. False skips run.
  virtual bool init() { return true; }
  // On the thread, mutex not held: the worker's work.
  virtual void run() = 0;
  // On the thread, mutex held; also after a failed init or an early stop.
  virtual void cleanup() {}

  void setState(int32_t state);

 private:
  friend class Thread;

  int32_t state_ = kCreated;  // under mutex_
  Mutex mutex_;
};

class Thread : public AThread {
 public:
  static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

  Thread() = default;
  // Joins a thread that was started and not yet joined, asking it to stop
  // first if it still runs.
  ~Thread() override;

  // Starts the system thread at once and sets its priority (0 idle to 6
  // time-critical) on the thread itself before its body runs, so that a
  // body that ends at once is no refusal. False when no thread could be made, or while the thread
  // of an earlier start has not been waited for. A refused priority is
  // logged as a warning and the thread runs at its default priority.
  bool start(int priority) override;

  // Cancels the thread and waits up to 2 s for it to end; it then counts as
  // finished. A thread that does not end in that time (it reached no
  // cancellation point) is left running, detached, with a warning in the log.
  void terminate() override;

  // Levels 0 to 6 map to the nice values 19, 10, 5, 0, -5, -10, -20 of the
  // thread. False for another level (no system call), before start, or when
  // the system refuses.
  bool setPriority(int level) override;

  // Asks the thread to stop and waits for it: every 250 ms (of the clock
  // hook) it looks again, adding 4 to a counter; once the counter reaches
  // `timeout` (unsigned 32-bit, so kWaitForever never does) it terminates
  // the thread. Timeout 0 only asks. A thread never started is finished at
  // once. Called on the thread itself it only asks.
  void stop(uint32_t timeout);

  // The thread's kernel task id; 0 before start.
  pid_t threadId() const { return threadId_.load(); }

 private:
  static void* threadStartRoutine(void* argument);
  bool onOwnThread() const;
  void join();

  pthread_t handle_{};
  bool joinable_ = false;
  std::atomic<pid_t> threadId_{0};
  // The level start asked for, and whether the thread's own setting of it
  // was refused: written before, and by the thread before, threadId_ is
  // stored.
  int startPriority_ = 0;
  bool priorityRefused_ = false;
};

}  // namespace synchronization

#endif  // AMBREL_FOUNDATION_SYNCHRONIZATION_THREAD_H_
