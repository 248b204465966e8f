// The single-instance lock: an exclusive advisory lock (flock) on the file
// "<name>.lock" in the runtime folder (platform/file_io.h), or, when that
// folder is refused or takes no file, in the user's application-data
// folder (platform/system_folders.h), so that a refused runtime folder never
// lets a second instance run. The lock lasts as long as the object, and
// ends with the process at the latest, however it ends.
//
// The holder also listens on the Unix socket "<name>.sock" beside the lock
// file (mode 0600, peers of the same user only) so that a second instance
// can have its main window raised (requestRaise); the display's message loop
// serves it (raiseDescriptors).
#ifndef AMBREL_PLATFORM_INSTANCE_LOCK_H_
#define AMBREL_PLATFORM_INSTANCE_LOCK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class InstanceLock {
 public:
  // Tries to take the lock without waiting.
  explicit InstanceLock(std::string_view name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process holds the lock. When no lock file can be
  // opened in either folder the lock counts as free: this process then runs
  // without it.
  bool heldElsewhere() const { return heldElsewhere_; }

  // The lock file's path for `name` in the runtime folder; empty when the
  // folder is refused.
  static std::string pathFor(std::string_view name);

 private:
  int fd_ = -1;
  int listener_ = -1;
  std::string socketPath_;
  bool heldElsewhere_ = false;
};

// Asks the holder of the lock `name` to restore and activate its top-level
// of the class and title (empty: any); true when it answered that it did.
// False at once when nobody serves the lock; waits at most one second.
bool requestRaise(std::string_view lockName, std::u16string_view className,
                  std::u16string_view title);

// What the message loop watches for raise requests: the listening socket of
// this process's held lock and the clients it accepted (none without a
// lock). Serving never blocks: a readable descriptor is read as far as it
// goes, a client's request is served once its line is whole, and a client
// silent for a second is dropped.
std::vector<int> raiseDescriptors();
void serveRaiseDescriptor(int fd);
// How long the loop may sleep before a silent client is due to be dropped
// (0xFFFFFFFF: no client); drops those whose second is over.
uint32_t millisecondsToRaiseDeadline();
// How many raise requests were served.
int raiseCount();

}  // namespace platform

#endif  // AMBREL_PLATFORM_INSTANCE_LOCK_H_
