// A message-loop backend that runs one queued step each time the loop has
// nothing else to do, so that a caller can press keys or read the dump while
// a modal screen runs. It needs no test framework: benchmarks drive modal
// screens with it too.
#ifndef AMBREL_TESTS_SUPPORT_STEP_QUEUE_BACKEND_H_
#define AMBREL_TESTS_SUPPORT_STEP_QUEUE_BACKEND_H_

#include <deque>
#include <functional>
#include <utility>

#include "platform/poll_backend.h"

namespace testsupport {

class StepQueueBackend : public platform::PollBackend {
 public:
  bool idle() override {
    if (steps.empty()) {
      whenNoStepLeft();
      return false;
    }
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
  }
  std::deque<std::function<void()>> steps;

 protected:
  // Called each time the loop is idle with no step left; does nothing here.
  virtual void whenNoStepLeft() {}
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_STEP_QUEUE_BACKEND_H_
