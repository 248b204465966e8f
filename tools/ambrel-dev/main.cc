// ambrel-dev: the developer's command-line window into the engine.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"

namespace ambrel_dev {
namespace {

std::vector<Command>& registry() {
  static std::vector<Command>* list = new std::vector<Command>;
  return *list;
}

void printHelp(FILE* out) {
  std::fprintf(out, "usage: ambrel-dev COMMAND [ARGUMENTS...]\n\ncommands:\n");
  std::vector<Command> sorted = commands();
  std::sort(sorted.begin(), sorted.end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  for (const Command& c : sorted) std::fprintf(out, "  %s\n", c.usage);
}

}  // namespace

Registration::Registration(const char* name, const char* usage, Handler handler) {
  registry().push_back(Command{name, usage, handler});
}

const std::vector<Command>& commands() { return registry(); }

int runCommand(const Arguments& words) {
  // A command named by two words ("label split") is looked for first, so
  // that several files can add subcommands under one first word.
  if (words.size() >= 2) {
    const std::string twoWords = words[0] + " " + words[1];
    for (const Command& c : commands()) {
      if (twoWords == c.name) return c.handler(Arguments(words.begin() + 2, words.end()));
    }
  }
  for (const Command& c : commands()) {
    if (words[0] == c.name) return c.handler(Arguments(words.begin() + 1, words.end()));
  }
  std::fprintf(stderr, "ambrel-dev: unknown command '%s'\n", words[0].c_str());
  printHelp(stderr);
  return 2;
}

}  // namespace ambrel_dev

int main(int argc, char** argv) {
  using namespace ambrel_dev;
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    printHelp(stdout);
    return argc < 2 ? 2 : 0;
  }
  return runCommand(Arguments(argv + 1, argv + argc));
}
