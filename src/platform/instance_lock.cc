#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_io.h"

namespace platform {

std::string InstanceLock::pathFor(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path = runtime != nullptr && *runtime != '\0' ? runtime : temporaryFolder();
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  path.append(".lock");
  return path;
}

InstanceLock::InstanceLock(std::string_view name) {
  // The folder may be shared with other users (/tmp): never follow a link
  // planted there, and keep the file private. Close-on-exec keeps programs
  // we start from inheriting the lock.
  int fd = ::open(pathFor(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    fd_ = fd;
    return;
  }
  heldElsewhere_ = (errno == EWOULDBLOCK);
  ::close(fd);
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
