/*
 * Waiting is one poll call over the read end of a pipe and the descriptors a subclass names.
 * `wake` writes a byte into the pipe, which ends a wait in progress or, if none is running, the
 * next one.
 */
#include "platform/poll_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

PollBackend::PollBackend() { [[maybe_unused]] int r = ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK); }

PollBackend::~PollBackend() {
  for (int fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void PollBackend::wake() {
  char c = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
}

void PollBackend::wait(uint32_t timeoutMilliseconds) {
  pollDescriptors(timeoutMilliseconds == kWaitForever
                      ? -1
                      : static_cast<int>(std::min<uint32_t>(timeoutMilliseconds, 1u << 30)));
}

bool PollBackend::pollDescriptors(int milliseconds) {
  std::vector<pollfd> fds{pollfd{wakePipe_[0], POLLIN, 0}};
  for (int fd : descriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), milliseconds) <= 0) return false;
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    if (p.fd == wakePipe_[0]) {
      char buffer[64];
      // Drains the queued wake-ups so that several count as one; the pipe is non-blocking, so the
      // read fails and ends the loop once it is empty.
      while (::read(p.fd, buffer, sizeof buffer) > 0) {
      }
    } else {
      readable(p.fd);
    }
  }
  return true;
}

}  // namespace platform
