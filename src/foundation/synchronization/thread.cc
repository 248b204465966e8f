#include "foundation/synchronization/thread.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <exception>

#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform/clock.h"
#include "platform/signal_stack.h"

namespace synchronization {
namespace {

constexpr int kNiceOfLevel[] = {19, 10, 5, 0, -5, -10, -20};
constexpr uint32_t kStopPollMilliseconds = 250;
constexpr uint32_t kStopCounterStep = 4;
constexpr time_t kTerminateWaitSeconds = 2;

// Gives the kernel task `id` the nice value of `level`; false for a level
// outside 0-6 or when the system refuses.
bool setTaskPriority(pid_t id, int level) {
  if (level < 0 || level > 6 || id == 0) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(id), kNiceOfLevel[level]) == 0;
}

// Releases the body's outer hold of the thread's mutex when the body is left
// by an exception or a cancellation.
class OuterHold {
 public:
  explicit OuterHold(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~OuterHold() {
    if (held_) mutex_.unlock();
  }
  void release() {
    held_ = false;
    mutex_.unlock();
  }
  void retake() {
    mutex_.lock();
    held_ = true;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

}  // namespace

void sleep(uint32_t milliseconds) { platform::sleepMilliseconds(milliseconds); }

int32_t AThread::state() {
  MutexHold hold(mutex_);
  return state_;
}

void AThread::setState(int32_t state) {
  MutexHold hold(mutex_);
  state_ = state;
}

bool AThread::isActive() {
  int32_t s = state();
  return s == kRunning || s == kStopRequested;
}

void AThread::threadMain() {
  OuterHold outer(mutex_);
  if (state() == kFinished) return;
  if (state() == kCreated && init()) {
    setState(kRunning);
    outer.release();
    run();
    outer.retake();
  }
  cleanup();
  setState(kFinished);
}

Thread::~Thread() {
  if (!joinable_) return;
  if (onOwnThread()) {
    pthread_detach(handle_);
    return;
  }
  {
    MutexHold hold(mutex_);
    if (state_ == kRunning) state_ = kStopRequested;
  }
  join();
}

void* Thread::threadStartRoutine(void* argument) {
  Thread* thread = static_cast<Thread*>(argument);
  // Room for the crash guard's handler when the thread overflows its stack.
  platform::SignalStack signalStack;
  // The priority is set here, before the body, so that a body that ends at
  // once still ran at it (and start has no task gone to miss).
  const pid_t id = gettid();
  thread->priorityRefused_ = !setTaskPriority(id, thread->startPriority_);
  thread->threadId_.store(id);
  thread->threadId_.notify_all();
  // An exception leaving a thread would end the process: log it and let the
  // worker count as finished.
  try {
    thread->threadMain();
    return nullptr;
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  } catch (...) {
    // The cancellation of terminate unwinds the thread as an exception of no
    // C++ type (abi::__forced_unwind); swallowing it would abort the process.
    if (abi::__cxa_current_exception_type() == nullptr) throw;
    NOLT_LOG_CAUGHT("...", "");
  }
  thread->setState(kFinished);
  return nullptr;
}

bool Thread::start(int priority) {
  if (joinable_) return false;
  threadId_.store(0);
  startPriority_ = priority;
  if (pthread_create(&handle_, nullptr, threadStartRoutine, this) != 0) return false;
  joinable_ = true;
  threadId_.wait(0);
  if (priorityRefused_) logWarning(Logger::instance(), false, u"Failed to set thread priority.");
  return true;
}

bool Thread::setPriority(int level) { return setTaskPriority(threadId_.load(), level); }

bool Thread::onOwnThread() const { return pthread_equal(handle_, pthread_self()) != 0; }

void Thread::join() {
  if (!joinable_ || onOwnThread()) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

void Thread::terminate() {
  if (!joinable_ || onOwnThread()) return;
  pthread_cancel(handle_);
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += kTerminateWaitSeconds;
  int result = pthread_timedjoin_np(handle_, nullptr, &deadline);
  joinable_ = false;
  if (result == 0) {
    // Cancelled in run (or before cleanup): it will never set this itself.
    setState(kFinished);
    return;
  }
  pthread_detach(handle_);
  logWarning(Logger::instance(), false, u"Thread %d did not end when terminated; left running.",
             static_cast<int>(threadId_.load()));
}

void Thread::stop(uint32_t timeout) {
  bool finished;
  {
    // One hold for the test and the change, so a thread that finishes in
    // between is not sent back from 3 to 2.
    MutexHold hold(mutex_);
    if (state_ == kCreated) state_ = kFinished;
    finished = state_ == kFinished;
    if (!finished) state_ = kStopRequested;
  }
  if (finished) {
    join();
    return;
  }
  if (timeout == 0 || onOwnThread()) return;
  uint32_t counter = 0;
  while (isActive()) {
    if (counter >= timeout) {
      terminate();
      return;
    }
    sleep(kStopPollMilliseconds);
    counter += kStopCounterStep;
  }
  join();
}

}  // namespace synchronization
