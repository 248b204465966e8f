// Work measured in a process started for it: this program again, with
// arguments that its main hands to the child's side before anything else
// runs. Nothing of the benchmark process or of an earlier run is shared: no
// heap, no page table, no warm code, as at a start of the program.
//
// The child writes its figures (a line of text) to the descriptor
// kResultDescriptor, which the parent reads; its standard output, where a
// program may log, goes to /dev/null.
#ifndef AMBREL_BENCH_FRESH_PROCESS_H_
#define AMBREL_BENCH_FRESH_PROCESS_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace fresh_process {

constexpr int kResultDescriptor = 3;

// Runs this program with `arguments` and returns what the child wrote to
// kResultDescriptor; empty, said on the standard error, when it could not
// start or did not exit with status 0.
inline std::string outputOfChild(const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end goes first: it may be the descriptor the result takes.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, out[1], kResultDescriptor);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string printed;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& argument : arguments) line += " " + argument;
    std::fprintf(stderr, "fresh process:%s failed\n", line.c_str());
    return {};
  }
  return printed;
}

// The child's exit status after writing `text` for the parent.
inline int report(const std::string& text) {
  return dprintf(kResultDescriptor, "%s\n", text.c_str()) > 0 ? 0 : 1;
}

}  // namespace fresh_process

#endif  // AMBREL_BENCH_FRESH_PROCESS_H_
