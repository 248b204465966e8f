/*
 * Wraps a recursive, robust pthread mutex. Both ways of taking it pass their pthread result
 * through acquired, which repairs an abandoned mutex before reporting it.
 */
#include "foundation/synchronization/mutex.h"

#include <cerrno>
#include <cstdlib>

namespace synchronization {

Mutex::Mutex() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  // Only fails for want of memory, which the program does not survive.
  if (pthread_mutex_init(&mutex_, &attributes) != 0) std::abort();
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

uint32_t Mutex::acquired(int result) {
  if (result == 0) return kWaitObject0;
  if (result == EOWNERDEAD) {
    // Without this call the next unlock would make the mutex permanently unusable.
    pthread_mutex_consistent(&mutex_);
    return kWaitAbandoned;
  }
  if (result == EBUSY) return kWaitTimeout;
  return kWaitFailed;
}

uint32_t Mutex::lock() { return acquired(pthread_mutex_lock(&mutex_)); }

bool Mutex::tryLock() {
  uint32_t result = acquired(pthread_mutex_trylock(&mutex_));
  return result == kWaitObject0 || result == kWaitAbandoned;
}

// Probes by really taking the mutex, so an abandoned one is repaired here and the next lock
// reports kWaitObject0, not kWaitAbandoned.
bool Mutex::isLocked() {
  if (!tryLock()) return true;
  unlock();
  return false;
}

bool Mutex::unlock() { return pthread_mutex_unlock(&mutex_) == 0; }

}  // namespace synchronization
