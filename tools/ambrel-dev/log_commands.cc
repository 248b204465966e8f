// "log": writes log lines, so scripts can exercise the logger from outside.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "foundation/logger.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// log FILE THREADS LINES: THREADS threads write LINES lines each into FILE.
int runLog(const Arguments& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: log FILE THREADS LINES\n");
    return 2;
  }
  Logger& logger = Logger::instance();
  if (!logger.openFile(platform::utf8ToUtf16(args[0]))) {
    std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
    return 1;
  }
  int threads = std::stoi(args[1]);
  int lines = std::stoi(args[2]);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&logger, lines, t] {
      for (int i = 0; i < lines; ++i) {
        switch (i % 3) {
          case 0:
            logError(logger, false, u"thread %d line %d", t, i);
            break;
          case 1:
            logWarning(logger, false, u"thread %d line %d of a warning", t, i);
            break;
          default:
            logDump(logger, u"thread %d line %d %hs", t, i, "dump");
            break;
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  return 0;
}

const Registration kLog("log", "log FILE THREADS LINES   write log lines from several threads", runLog);

}  // namespace
}  // namespace ambrel_dev
