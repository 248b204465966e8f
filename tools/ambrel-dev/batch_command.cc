// "batch": many command lines of this tool run in one process, so that a
// script asking many questions pays for the process's start-up once.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/registry_settings.h"

namespace ambrel_dev {
namespace {

constexpr const char* kBatchUsage =
    "usage: batch FILE   (FILE \"-\": standard input)\n"
    "  each line of FILE is a command line of this tool, its words separated by tabs; in a word\n"
    "  \"\\t\", \"\\n\" and \"\\\\\" stand for a tab, a line break and a backslash. Each runs in turn\n"
    "  as if started alone; its standard output and its standard error are each followed by\n"
    "  a line \"end CODE\" with its exit code.\n";

// The words of one line, unescaped; false on a backslash before anything
// but "t", "n" or "\".
bool splitLine(const std::string& line, Arguments& words) {
  words.assign(1, "");
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      words.emplace_back();
    } else if (c != '\\') {
      words.back() += c;
    } else if (i + 1 < line.size() && (line[i + 1] == 't' || line[i + 1] == 'n' || line[i + 1] == '\\')) {
      ++i;
      words.back() += line[i] == 't' ? '\t' : line[i] == 'n' ? '\n' : '\\';
    } else {
      return false;
    }
  }
  return true;
}

// All lines are read and checked before the first runs, so that a bad
// file runs nothing.
bool readLines(std::istream& in, std::vector<Arguments>& lines) {
  std::string line;
  while (std::getline(in, line)) {
    lines.emplace_back();
    if (!splitLine(line, lines.back())) {
      std::fprintf(stderr, "batch: line %zu: a backslash escapes only t, n or a backslash\n", lines.size());
      return false;
    }
  }
  return true;
}

// Answers 0 when every line answered 0, else 1; 2 on an unreadable or bad
// file.
int runBatch(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs(kBatchUsage, stderr);
    return 2;
  }
  std::vector<Arguments> lines;
  if (args[0] == "-") {
    if (!readLines(std::cin, lines)) return 2;
  } else {
    std::ifstream file(args[0]);
    if (!file) {
      std::fprintf(stderr, "batch: cannot read %s\n", args[0].c_str());
      return 2;
    }
    if (!readLines(file, lines)) return 2;
  }
  // A command may set the program identifier as the application does at
  // start-up; the next line starts as a fresh process would.
  const std::u16string identifier = RegistrySettings::instance().identifier;
  int answer = 0;
  for (const Arguments& words : lines) {
    RegistrySettings::instance().identifier = identifier;
    int code = runCommand(words);
    std::printf("end %d\n", code);
    std::fprintf(stderr, "end %d\n", code);
    if (code != 0) answer = 1;
  }
  return answer;
}

const Registration kBatch("batch",
                          "batch FILE               run a command line of this tool per line of FILE (\"-\": "
                          "standard input), each output followed by \"end CODE\"",
                          runBatch);

}  // namespace
}  // namespace ambrel_dev
