/*
 * Implements the shared test helpers: a fake clock, captured debug output, temporary folders, file
 * access and shell commands. The clock and debug helpers install a process-wide hook when built
 * and clear it when destroyed, so they work by scope. runPython() combines the rest: it writes
 * script and input into a TempDir, quotes the paths and runs them through runCommand().
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace testsupport {

ScopedManualClock::ScopedManualClock(platform::CalendarTime start) : clock_(start) {
  platform::setClockSource(&clock_);
}

// Clears the source instead of restoring an earlier one, so two of these objects must not overlap.
ScopedManualClock::~ScopedManualClock() { platform::setClockSource(nullptr); }

void runFor(platform::ManualClock& clock, uint32_t milliseconds) {
  // Time moves in whole steps, so 25 ms advances the clock by 30. Dispatching inside the loop lets
  // a timer set by one step's messages fire in a later step.
  for (uint32_t t = 0; t < milliseconds; t += 10) {
    clock.advance(10);
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
  }
}

struct CapturedDebugOutput::Buffer {
  std::mutex mutex;
  std::u16string text;
};

CapturedDebugOutput::CapturedDebugOutput() : buffer_(new Buffer) {
  Buffer* buffer = buffer_;
  platform::setDebugOutputSink([buffer](std::u16string_view text) {
    std::lock_guard<std::mutex> lock(buffer->mutex);
    buffer->text.append(text);
  });
}

CapturedDebugOutput::~CapturedDebugOutput() {
  // The sink holds the raw buffer pointer, so it has to go before the buffer is deleted.
  platform::setDebugOutputSink(nullptr);
  delete buffer_;
}

std::u16string CapturedDebugOutput::text() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->text;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "ambrel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string wide(const std::string& utf8) { return platform::utf8ToUtf16(utf8); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CommandResult runCommand(const std::string& commandLine) {
  CommandResult result;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // All output is read before pclose() waits, so a command that fills the pipe cannot block for
  // good. A shell ended by a signal gives -1, as does a failed popen().
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string pythonCommand(const std::string& scriptPath) { return "/usr/bin/python3 " + shellQuote(scriptPath); }

std::string runPython(const std::string& script, const std::string& input) {
  TempDir dir;
  writeFile(dir.file("script.py"), script);
  writeFile(dir.file("input.txt"), input);
  CommandResult r = runCommand("/usr/bin/python3 " + shellQuote(dir.file("script.py")) + " < " +
                               shellQuote(dir.file("input.txt")));
  EXPECT_EQ(r.exitCode, 0) << "python oracle failed";
  return r.output;
}

}  // namespace testsupport
