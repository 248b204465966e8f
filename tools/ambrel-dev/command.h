// Subcommands of ambrel-dev. Each subsystem registers its own in a file of
// this folder:
//
//   static const ambrel_dev::Registration kFold("fold", "fold key TEXT... | ...", runFold);
//
// A name may be two words ("label split"): files then share a first word,
// and the two-word name wins over a one-word name equal to its first word.
// A subcommand gets the words after its name and returns the exit code; it
// prints plain UTF-8 text on standard output and errors on standard error.
#ifndef AMBREL_TOOLS_AMBREL_DEV_COMMAND_H_
#define AMBREL_TOOLS_AMBREL_DEV_COMMAND_H_

#include <string>
#include <vector>

namespace ambrel_dev {

using Arguments = std::vector<std::string>;
using Handler = int (*)(const Arguments& arguments);

struct Command {
  const char* name;
  const char* usage;
  Handler handler;
};

// Adds a subcommand at static initialisation.
class Registration {
 public:
  Registration(const char* name, const char* usage, Handler handler);
};

const std::vector<Command>& commands();

// Runs the command line `words` (a command's name, never absent, and its
// arguments) and answers its exit code; an unknown name prints the help on standard error
// and answers 2.
int runCommand(const Arguments& words);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_COMMAND_H_
