// A message-loop backend for tests that drive a modal loop from inside: it
// runs one queued step each time the loop has nothing else to do, so a
// test can press keys or read the dump while a screen runs.
#ifndef AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_
#define AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_

#include <deque>
#include <functional>
#include <utility>

#include "platform/poll_backend.h"

namespace testsupport {

class StepBackend : public platform::PollBackend {
 public:
  bool idle() override {
    if (steps.empty()) return false;
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
  }
  std::deque<std::function<void()>> steps;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_
