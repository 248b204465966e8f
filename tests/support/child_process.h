// A program the test runs beside itself, such as a simulator on the far end
// of a line: its standard output comes back line by line, every wait has a
// deadline, and the process never outlives the object.
#ifndef AMBREL_TESTS_SUPPORT_CHILD_PROCESS_H_
#define AMBREL_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  // Kills the process when it still runs, and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `argv[0]` (a path) with the other words as its arguments, its
  // standard output piped to this object and its standard error shared
  // with the test. False when it could not start or one already runs.
  bool spawn(const std::vector<std::string>& argv);

  // The next line of the standard output, without its line break. False
  // when `milliseconds` pass without a whole line, or at the end of the
  // output (see `endOfOutput`).
  bool readLine(std::string& line, int milliseconds);
  bool endOfOutput() const { return endOfOutput_; }

  // Waits up to `milliseconds` for the process to end. True with its exit
  // code (128 + the signal when a signal ended it); false while it runs.
  bool wait(int milliseconds, int& exitCode);

  // Ends the process at once (SIGKILL) and reaps it; nothing when none runs.
  void kill();

 private:
  void closeOutput();

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
  bool endOfOutput_ = false;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_CHILD_PROCESS_H_
