// A message-loop backend for tests that drive a modal loop from inside: it
// runs one queued step each time the loop has nothing else to do, so a
// test can press keys or read the dump while a screen runs.
//
// Once the test has failed and no step is left, nothing will close the
// screens that are still open, so the loop would wait until the test's
// time-out: the backend ends the test program at once instead. The failure
// is already printed where the expectation failed.
#ifndef AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_
#define AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <utility>

#include "platform/poll_backend.h"

namespace testsupport {

class StepBackend : public platform::PollBackend {
 public:
  bool idle() override {
    if (steps.empty()) {
      if (::testing::Test::HasFailure()) abandon();
      return false;
    }
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
  }
  std::deque<std::function<void()>> steps;

 private:
  [[noreturn]] static void abandon() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "[  FAILED  ] %s.%s: failed inside a modal loop with no step left to close it\n",
                 test ? test->test_suite_name() : "?", test ? test->name() : "?");
    std::fflush(nullptr);
    std::_Exit(1);
  }
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_STEP_BACKEND_H_
