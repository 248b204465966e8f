// Sends the log to a file of a test folder while alive, so a test can read
// the lines an operation logged.
#ifndef AMBREL_TESTS_SUPPORT_LOG_CAPTURE_H_
#define AMBREL_TESTS_SUPPORT_LOG_CAPTURE_H_

#include <cstddef>
#include <string>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace testsupport {

class LogFileCapture {
 public:
  explicit LogFileCapture(const TempDir& dir) : path_(dir.file("log.txt")) {
    Logger::instance().openFile(platform::utf8ToUtf16(path_));
  }
  ~LogFileCapture() { Logger::instance().useStandardError(); }
  LogFileCapture(const LogFileCapture&) = delete;
  LogFileCapture& operator=(const LogFileCapture&) = delete;
  std::string text() const { return readFile(path_); }
  // How often `what` occurs in the lines logged so far.
  size_t count(const std::string& what) const {
    const std::string all = text();
    size_t n = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
  }

 private:
  std::string path_;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_LOG_CAPTURE_H_
