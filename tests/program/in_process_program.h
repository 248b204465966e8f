// One application object in the test's own process over the sample atlas,
// its modal screens stepped by a test backend instead of a user.
#ifndef AMBREL_TESTS_PROGRAM_IN_PROCESS_PROGRAM_H_
#define AMBREL_TESTS_PROGRAM_IN_PROCESS_PROGRAM_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "support/step_backend.h"

namespace apptest {

class InProcessProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    process.writeUserSettings(sampleSettings(false));
    platform::setMessageBackend(&backend);
    application = std::make_unique<korvane::KorvaneApplication>(std::vector<std::string>{});
  }
  // The closing application leaves its quit message, which would end the
  // next test's modal loops at once.
  void TearDown() override {
    application.reset();
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    platform::setMessageBackend(nullptr);
  }

  ProgramProcess process{kSample + "/atlas.xml"};
  testsupport::StepBackend backend;
  std::unique_ptr<korvane::KorvaneApplication> application;
};

}  // namespace apptest

#endif  // AMBREL_TESTS_PROGRAM_IN_PROCESS_PROGRAM_H_
