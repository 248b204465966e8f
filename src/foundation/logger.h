// The process-wide log. Each message is one line:
//   "<TAG> yyyy/mm/dd hh:mm:ss <text>\n"
// with the tag "ERR", "WRN", "INF" or "DMP", the local date and time, and the text
// cut at 1024 characters (then "..."). Lines are written whole, in UTF-8, and
// flushed at once, so the file is complete up to the last line after a crash.
#ifndef AMBREL_FOUNDATION_LOGGER_H_
#define AMBREL_FOUNDATION_LOGGER_H_

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/log_line.h"

class Logger {
 public:
  // The one logger of the process. It writes to standard error until
  // openFile is called; the file is closed at process exit.
  static Logger& instance();

  // A logger of one's own (tests), writing to standard error.
  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Closes the current file (never standard error) and opens `path` for
  // writing, truncating it. True when open; after a failure the logger holds
  // no stream and every later line is dropped.
  bool openFile(const std::u16string& path);
  // Closes the current file and writes every later line to standard error:
  // what a program does when its log file cannot be opened, so that its
  // failures are still seen.
  void useStandardError();
  // True while lines go to standard error.
  bool writesToStandardError();

  // Formats `format` (wide, Windows conventions) and writes one line with
  // `tag`. An "ERR" line that the log file cannot take (a full disk) goes to
  // standard error instead. False when there is no stream. Never throws.
  bool vwrite(const char* tag, const char16_t* format, va_list args) noexcept;

  // Closes the file, if one is open.
  void close();

  // The descriptor lines go to (-1: none), readable without the lock and
  // from a signal handler, for the last line a crash writes itself.
  int descriptor() const noexcept { return descriptor_.load(std::memory_order_acquire); }

  static constexpr size_t kTextLimit = platform::kLogTextLimit;

 private:
  std::mutex mutex_;
  FILE* stream_;
  std::atomic<int> descriptor_;
  static_assert(std::atomic<int>::is_always_lock_free);
};

using platform::formatLogLine;

// An "ERR" line. With `show` set the text is then shown in a Yes/No box
// titled "Error": Yes ends the process (exit code 0); any other answer
// returns to the caller with the answer's truth (true for No).
bool logError(Logger& logger, bool show, const char16_t* format, ...) noexcept;
// A "WRN" line; the flag is taken for symmetry with logError and ignored.
bool logWarning(Logger& logger, bool flag, const char16_t* format, ...) noexcept;
// An "INF" line: something the program did on its own that a reader of
// the log may look for.
bool logInfo(Logger& logger, const char16_t* format, ...) noexcept;
// A "DMP" line.
bool logDump(Logger& logger, const char16_t* format, ...) noexcept;

#endif  // AMBREL_FOUNDATION_LOGGER_H_
