/*
 * Starts a program with its standard output on a pipe and reads that output as lines against a
 * deadline. spawn sets the process id and the read end, which readLine and wait then use; both are
 * -1 when there is nothing to use. Bytes read past a line break stay in a buffer for the next
 * call. The process and the pipe end separately, so lines can still be read after wait has reaped
 * the process.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting forever.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A process ended by SIGKILL, signal 9, gives 128 + 9 = 137, as in a shell.
int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
  kill();
  closeOutput();
}

bool ChildProcess::spawn(const std::vector<std::string>& argv) {
  if (pid_ > 0 || argv.empty()) return false;
  closeOutput();
  int pipeEnds[2];
  // Close-on-exec on both ends: the child sees only its dup2 copy.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, words.data(), environ);
  // The parent must also close its write end, or the pipe would never report its end after the
  // child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (failed != 0) {
    ::close(pipeEnds[0]);
    return false;
  }
  pid_ = pid;
  output_ = pipeEnds[0];
  pending_.clear();
  endOfOutput_ = false;
  return true;
}

bool ChildProcess::readLine(std::string& line, int milliseconds) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Buffered lines come first, so one that is already here is returned even with a timeout of 0.
    size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (output_ < 0) return false;
    pollfd entry{output_, POLLIN, 0};
    int ready = poll(&entry, 1, millisecondsLeft(deadline));
    // A signal only interrupts the wait; the next round polls for the time still left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    ssize_t count = ::read(output_, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      endOfOutput_ = true;
      closeOutput();
      return false;
    }
    pending_.append(chunk, static_cast<size_t>(count));
  }
}

bool ChildProcess::wait(int milliseconds, int& exitCode) {
  if (pid_ <= 0) return false;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the id may go to another process, so it must not be signalled or waited for
      // again.
      pid_ = -1;
      exitCode = exitCodeOf(status);
      return true;
    }
    if (done < 0 && errno != EINTR) return false;
    if (millisecondsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void ChildProcess::closeOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

}  // namespace testsupport
