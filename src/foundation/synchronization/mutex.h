// The program's mutex: recursive (its owner may lock it again and must unlock
// it as often) and robust (when its owner ends while holding it, the next
// thread to take it gets it, and is told it was abandoned). Results keep the
// Win32 wait codes that callers compare with.
#ifndef AMBREL_FOUNDATION_SYNCHRONIZATION_MUTEX_H_
#define AMBREL_FOUNDATION_SYNCHRONIZATION_MUTEX_H_

#include <pthread.h>

#include <cstdint>

namespace synchronization {

constexpr uint32_t kWaitObject0 = 0x00000000;    // acquired
constexpr uint32_t kWaitAbandoned = 0x00000080;  // acquired from an owner that ended
constexpr uint32_t kWaitTimeout = 0x00000102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

class AMutex {
 public:
  virtual ~AMutex() = default;
  virtual uint32_t lock() = 0;
  virtual bool tryLock() = 0;
  virtual bool isLocked() = 0;
  virtual bool unlock() = 0;
};

class Mutex : public AMutex {
 public:
  Mutex();
  ~Mutex() override;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits without limit: kWaitObject0, kWaitAbandoned or kWaitFailed.
  uint32_t lock() override;
  // Takes the mutex only when it is free now (or abandoned): true then.
  bool tryLock() override;
  // True when another thread holds the mutex. A free (or abandoned) mutex is
  // left free; the caller's own holds count as free.
  bool isLocked() override;
  // Releases one hold of the calling thread; false when it holds none.
  bool unlock() override;

 private:
  // Interprets a pthread lock result, making an abandoned mutex usable.
  uint32_t acquired(int result);

  pthread_mutex_t mutex_;
};

// Holds a mutex for a scope.
class MutexHold {
 public:
  explicit MutexHold(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexHold() { mutex_.unlock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace synchronization

#endif  // AMBREL_FOUNDATION_SYNCHRONIZATION_MUTEX_H_
