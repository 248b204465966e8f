// A message backend that waits in poll(2) on a wake-up pipe and on further
// descriptors a subclass names; the headless display's way of waiting.
#ifndef AMBREL_PLATFORM_POLL_BACKEND_H_
#define AMBREL_PLATFORM_POLL_BACKEND_H_

#include <vector>

#include "platform/window.h"

namespace platform {

class PollBackend : public MessageBackend {
 public:
  PollBackend();
  ~PollBackend() override;
  PollBackend(const PollBackend&) = delete;
  PollBackend& operator=(const PollBackend&) = delete;

  void wait(uint32_t timeoutMilliseconds) override;
  void wake() override;

 protected:
  // Waits at most `milliseconds` (-1: no limit) for the wake-up pipe and the
  // descriptors of `descriptors()`, handing readable ones to `readable`;
  // true when something came.
  bool pollDescriptors(int milliseconds);
  virtual std::vector<int> descriptors() { return {}; }
  virtual void readable(int /*fd*/) {}

 private:
  int wakePipe_[2] = {-1, -1};
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_POLL_BACKEND_H_
