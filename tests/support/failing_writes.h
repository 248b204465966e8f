// Makes every file write fail, as a full disk would, for the life of the
// object.
#ifndef AMBREL_TESTS_SUPPORT_FAILING_WRITES_H_
#define AMBREL_TESTS_SUPPORT_FAILING_WRITES_H_

#include <cerrno>

#include "platform/file_io.h"

namespace testsupport {

class FailingWrites : public platform::FileCalls {
 public:
  FailingWrites() { platform::setFileCalls(this); }
  ~FailingWrites() override { platform::setFileCalls(nullptr); }
  int64_t write(int, const void*, size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_FAILING_WRITES_H_
