// Helpers shared by the tests of every subsystem.
#ifndef AMBREL_TESTS_SUPPORT_TEST_SUPPORT_H_
#define AMBREL_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "platform/clock.h"

namespace testsupport {

// How long a test waits on the real clock for what should come soon (a
// byte, a thread's answer): generous, so that a loaded machine never fails a
// sound program, and free, since each wait ends as soon as it is met.
inline constexpr int kPatienceMilliseconds = 20000;

// Installs a ManualClock for the life of the object.
class ScopedManualClock {
 public:
  explicit ScopedManualClock(platform::CalendarTime start = {});
  ~ScopedManualClock();
  platform::ManualClock& clock() { return clock_; }

 private:
  platform::ManualClock clock_;
};

// Advances the fake clock in 10 ms steps, dispatching the calling thread's
// queued messages (timers included) after each step.
void runFor(platform::ManualClock& clock, uint32_t milliseconds);

// Collects everything sent to the debugger output while alive.
class CapturedDebugOutput {
 public:
  CapturedDebugOutput();
  ~CapturedDebugOutput();
  std::u16string text() const;

 private:
  struct Buffer;
  Buffer* buffer_;
};

// A fresh folder under the temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder's path, without a trailing separator.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A UTF-8 text (a path, a name) as the UTF-16 text the program's interfaces take.
std::u16string wide(const std::string& utf8);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output
};

// Runs a shell command line, capturing standard output.
CommandResult runCommand(const std::string& commandLine);

// Runs /usr/bin/python3 on `script` with `input` on its standard input;
// the standard output is returned. Fails the test when python fails.
std::string runPython(const std::string& script, const std::string& input = "");

// Quotes a word for the shell.
std::string shellQuote(const std::string& word);

// The command line that runs the script file `scriptPath` with
// /usr/bin/python3; arguments may follow.
std::string pythonCommand(const std::string& scriptPath);

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_TEST_SUPPORT_H_
