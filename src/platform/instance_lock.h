// The single-instance lock: an exclusive advisory lock (flock) on the file
// "<name>.lock" in $XDG_RUNTIME_DIR, else in the temporary folder
// (platform/file_io.h). The lock lasts as long as the object, and ends with the
// process at the latest, however it ends.
#ifndef AMBREL_PLATFORM_INSTANCE_LOCK_H_
#define AMBREL_PLATFORM_INSTANCE_LOCK_H_

#include <string>
#include <string_view>

namespace platform {

class InstanceLock {
 public:
  // Tries to take the lock without waiting.
  explicit InstanceLock(std::string_view name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process holds the lock. A lock file that cannot be
  // opened counts as free: this process then runs without the lock.
  bool heldElsewhere() const { return heldElsewhere_; }

  // The lock file's path for `name`.
  static std::string pathFor(std::string_view name);

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_INSTANCE_LOCK_H_
