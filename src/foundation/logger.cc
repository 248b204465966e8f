#include "foundation/logger.h"

#include <pthread.h>

#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

// Formats into `text` and cuts it to the log's limit; true when cut (or
// exactly at the limit), which the line and the box mark with "...".
bool formatBounded(const char16_t* format, va_list args, std::u16string& text) {
  platform::vappendFormat(text, format, args);
  if (text.size() >= Logger::kTextLimit) {
    text.resize(Logger::kTextLimit);
    return true;
  }
  return false;
}

void closeAtExit() { Logger::instance().close(); }

}  // namespace

Logger& Logger::instance() {
  // Never destroyed, so objects that log from their own destructors at exit
  // still find it; the file itself is closed by the exit handler.
  static Logger* logger = [] {
    std::atexit(closeAtExit);
    return new Logger;
  }();
  return *logger;
}

Logger::Logger() : stream_(stderr), descriptor_(fileno(stderr)) {}

Logger::~Logger() { close(); }

bool Logger::openFile(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_ != nullptr && stream_ != stderr) std::fclose(stream_);
  descriptor_.store(-1, std::memory_order_release);
  stream_ = std::fopen(platform::utf16ToUtf8(path).c_str(), "w");
  if (stream_ != nullptr) descriptor_.store(fileno(stream_), std::memory_order_release);
  return stream_ != nullptr;
}

void Logger::useStandardError() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_ != nullptr && stream_ != stderr) std::fclose(stream_);
  stream_ = stderr;
  descriptor_.store(fileno(stderr), std::memory_order_release);
}

bool Logger::writesToStandardError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_ == stderr;
}

void Logger::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  descriptor_.store(-1, std::memory_order_release);
  if (stream_ != nullptr && stream_ != stderr) std::fclose(stream_);
  stream_ = nullptr;
}

namespace {

// Holds off thread cancellation for a scope: a worker cancelled while
// writing a line would otherwise unwind through this noexcept writer and end
// the process.
class NoCancellation {
 public:
  NoCancellation() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }
  ~NoCancellation() { pthread_setcancelstate(previous_, nullptr); }

 private:
  int previous_;
};

}  // namespace

bool Logger::vwrite(const char* tag, const char16_t* format, va_list args) noexcept {
  NoCancellation noCancellation;
  try {
    std::u16string text;
    formatBounded(format, args, text);
    std::string line;
    line.reserve(32 + text.size() + text.size() / 2);
    formatLogLine(tag, platform::localTime(), text, line);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_ == nullptr) return false;
    const bool stored = std::fwrite(line.data(), 1, line.size(), stream_) == line.size() && std::fflush(stream_) == 0;
    if (!stored && stream_ != stderr) {
      // A log file that takes no more (a full disk) must not hide an
      // error: its line goes to standard error as well.
      std::clearerr(stream_);
      if (std::string_view(tag) == "ERR") {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool logError(Logger& logger, bool show, const char16_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  bool written = logger.vwrite("ERR", format, args);
  va_end(args);
  if (!show) {
    va_end(again);
    return written;
  }
  int answer = platform::kIdNo;
  try {
    std::u16string text;
    bool cut = formatBounded(format, again, text);
    text.append(cut ? u"...\n" : u"\n");
    answer = platform::messageBox(u"Error", text, platform::kMbYesNo);
  } catch (...) {
  }
  va_end(again);
  if (answer == platform::kIdYes) std::exit(0);
  return answer != 0;
}

bool logWarning(Logger& logger, bool /*flag*/, const char16_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  bool written = logger.vwrite("WRN", format, args);
  va_end(args);
  return written;
}

bool logInfo(Logger& logger, const char16_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  bool written = logger.vwrite("INF", format, args);
  va_end(args);
  return written;
}

bool logDump(Logger& logger, const char16_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  bool written = logger.vwrite("DMP", format, args);
  va_end(args);
  return written;
}
