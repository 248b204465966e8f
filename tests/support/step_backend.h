// The queued-step backend for tests (see step_queue_backend.h).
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

#include "support/step_queue_backend.h"

namespace testsupport {

class StepBackend : public StepQueueBackend {
 protected:
  void whenNoStepLeft() override {
    if (::testing::Test::HasFailure()) abandon();
  }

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
