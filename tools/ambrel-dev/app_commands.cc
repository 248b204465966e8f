// "cmdserver" and "command": the command server and the destination
// command from the command line.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/CommandServer.h"
#include "app/DestinationCommand.h"
#include "command.h"
#include "numbers.h"
#include "foundation/synchronization/thread.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace ambrel_dev {
namespace {

void printDestination(const korvane::DestinationCommand& command) {
  std::printf("destination %d %d\n", command.point.x, command.point.y);
}

// Prints each request and, for a destination, its point.
class PrintingTarget : public korvane::ACommandTarget {
 public:
  // Parses the text a second time only to print it. The counter rises for each request, refused
  // and ignored ones included, so --requests counts requests received and not destinations found.
  void applyCommand(const std::string& text) override {
    std::printf("request '%s'\n", text.c_str());
    korvane::DestinationCommand command = korvane::parseDestinationCommand(text);
    if (command.kind == korvane::DestinationCommand::kDestination) printDestination(command);
    // Standard output is usually fully buffered when it goes to a pipe, so without the flush a
    // waiting script would see the request late.
    std::fflush(stdout);
    ++requests;
  }
  int requests = 0;
};

// cmdserver [--address A] [--port P] [--requests N] [--seconds S]
int runCmdServer(const Arguments& args) {
  std::string address = korvane::kDefaultCommandAddress;
  int port = korvane::kDefaultCommandPort;
  // The count of requests starts at 0 and only rises, so -1 is not reached and the time limit
  // alone ends the run.
  int requests = -1;
  int seconds = 60;
  // Options come in pairs of name and value; an odd number of words goes straight to the usage
  // text.
  bool good = args.size() % 2 == 0;
  for (size_t i = 0; good && i + 1 < args.size(); i += 2) {
    int64_t value = 0;
    if (args[i] == "--address") {
      address = args[i + 1];
    } else if (args[i] == "--port" && parseNumber(args[i + 1], 0, 65535, value)) {
      port = static_cast<int>(value);
    } else if (args[i] == "--requests" && parseNumber(args[i + 1], 1, INT32_MAX, value)) {
      requests = static_cast<int>(value);
    } else if (args[i] == "--seconds" && parseNumber(args[i + 1], 0, 86400, value)) {
      seconds = static_cast<int>(value);
    } else {
      good = false;
    }
  }
  if (!good) {
    std::fprintf(stderr, "usage: cmdserver [--address A] [--port P] [--requests N] [--seconds S]\n");
    return 2;
  }
  PrintingTarget target;
  korvane::TcpIpServer server(address, port, target);
  if (!server.server().isListening()) return 1;
  // The port is asked of the server because --port 0 lets the system choose one; the line then
  // tells a script where to connect.
  std::printf("listening on %s:%u\n", address.c_str(), server.server().localPort());
  std::fflush(stdout);
  const uint32_t start = platform::tickCount();
  // The unsigned difference stays right when the tick count wraps past 32 bits. The largest limit,
  // 86400 seconds, gives 86400000, which still fits. With --seconds 0 the loop body does not run
  // at all.
  while (target.requests != requests && platform::tickCount() - start < static_cast<uint32_t>(seconds) * 1000) {
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
    synchronization::sleep(10);
  }
  return 0;
}

// command: each line of standard input read as a command.
int runCommandLines(const Arguments&) {
  std::string line;
  while (std::getline(std::cin, line)) {
    korvane::DestinationCommand command = korvane::parseDestinationCommand(line);
    // Each of these kinds prints one line, which keeps the output in step with the input lines.
    switch (command.kind) {
      case korvane::DestinationCommand::kDestination:
        printDestination(command);
        break;
      case korvane::DestinationCommand::kRefused:
        std::printf("refused\n");
        break;
      case korvane::DestinationCommand::kIgnored:
        std::printf("ignored\n");
        break;
    }
  }
  return 0;
}

const Registration kCmdServer("cmdserver", "cmdserver [--address A] [--port P] [--requests N] [--seconds S]",
                              runCmdServer);
const Registration kCommand("command", "command   read each line of standard input as a command", runCommandLines);

}  // namespace
}  // namespace ambrel_dev
