// The system's file calls, counting the reads made through them: a test
// installs it (platform::setFileCalls) to see whether a reader reads through
// the calls or in place.
#ifndef AMBREL_TESTS_SUPPORT_COUNTING_READS_H_
#define AMBREL_TESTS_SUPPORT_COUNTING_READS_H_

#include <cstddef>
#include <cstdint>

#include "platform/file_io.h"

namespace testsupport {

class CountingReads : public platform::FileCalls {
 public:
  // Plain and positioned reads alike.
  int reads = 0;

  int64_t read(int descriptor, void* buffer, size_t count) override {
    ++reads;
    return FileCalls::read(descriptor, buffer, count);
  }
  int64_t readAt(int descriptor, void* buffer, size_t count, int64_t offset) override {
    ++reads;
    return FileCalls::readAt(descriptor, buffer, count, offset);
  }
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_COUNTING_READS_H_
