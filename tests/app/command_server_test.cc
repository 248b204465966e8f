/*
 * Drives the TCP command server through real loopback sockets and checks which texts reach its
 * command target. In the tests that host the server themselves, timers follow a manual clock, so a
 * test has to advance it and then pump the message queue before anything is served. A request is
 * read in the server's tick, where the target may refuse it with an HTTP status; an accepted text
 * is applied in a later tick. The remaining tests run the developer tool as a separate process and
 * judge it by its output and exit code.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandServer.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

// Overrides applyCommand() alone, so refusing a text is left to the base class.
class RecordingTarget : public korvane::ACommandTarget {
 public:
  void applyCommand(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// A client that has sent its request; the server's reply is read on demand.
class SentRequest {
 public:
  // Connecting and sending do not wait for the server's tick, because the kernel completes
  // connections to a listening socket before they are accepted.
  SentRequest(uint16_t port, const std::string& bytes) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Bounds each recv() in reply() to two seconds. A timeout returns -1 and ends the loop there
    // just as a close does, so a silent server gives an empty reply, not a hang.
    timeval limit{2, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a closed peer into a failed expectation instead of a SIGPIPE that would
    // end the test program.
    EXPECT_EQ(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  ~SentRequest() { ::close(socket_); }
  // Everything until the server closed.
  std::string reply() {
    std::string all;
    char bytes[256];
    for (ssize_t n; (n = ::recv(socket_, bytes, sizeof bytes, 0)) > 0;) all.append(bytes, static_cast<size_t>(n));
    return all;
  }

 private:
  int socket_ = -1;
};

// Runs the loop on the manual clock, 100 ms a step, until `done` or 20 s.
bool runUntil(testsupport::ScopedManualClock& clock, const std::function<bool()>& done) {
  // The predicate is evaluated before each step and once more for the result, so one with side
  // effects, such as a counter, runs an extra time.
  for (int step = 0; step < 200 && !done(); ++step) {
    clock.clock().advance(100);
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
  }
  return done();
}

// Refuses "destination=-90;-180" with 422; the first command applied runs a
// nested loop (as a message box does) until a second one has come.
class NestingTarget : public korvane::ACommandTarget {
 public:
  explicit NestingTarget(testsupport::ScopedManualClock& clock) : clock_(clock) {}
  // A prefix match, since the text arrives with a trailing space. 0 lets the command through.
  int commandRefusal(const std::string& text, LogLimit&) override { return text.rfind("destination=-90;-180", 0) == 0 ? 422 : 0; }
  void applyCommand(const std::string& text) override {
    texts.push_back(text);
    // The text is stored before this check, so the second command finds two entries and does not
    // nest again. The result is true only if the server could serve and apply another request
    // while this call was still running.
    if (texts.size() == 1) nestedSawSecond = runUntil(clock_, [this] { return texts.size() >= 2; });
  }
  std::vector<std::string> texts;
  bool nestedSawSecond = false;

 private:
  testsupport::ScopedManualClock& clock_;
};

TEST(CommandServerTest, RefusedTextsAreAnsweredAndCommandsRunOutsideTheServersTick) {
  testsupport::ScopedManualClock clock;
  NestingTarget target(clock);
  // Port 0 lets the system pick a free port, read back through localPort().
  korvane::TcpIpServer server("127.0.0.1", 0, target);
  ASSERT_TRUE(server.server().isListening());
  const uint16_t port = server.server().localPort();

  SentRequest refused(port, "GET /destination=-90;-180 HTTP/1.0\r\n\r\n");
  int steps = 0;
  // The counter passes 60 on its 61st evaluation, after 60 steps or 6 seconds of manual time.
  runUntil(clock, [&] { return ++steps > 60; });  // past the first accepting tick
  EXPECT_EQ(refused.reply(), "HTTP/1.0 422 Unprocessable Entity\r\n\r\n");
  EXPECT_TRUE(target.texts.empty());

  // Both wait to be accepted; the second is served from the first
  // command's nested loop.
  SentRequest first(port, "GET /a=1 HTTP/1.0\n\n");
  SentRequest second(port, "GET /b=2 HTTP/1.0\n\n");
  ASSERT_TRUE(runUntil(clock, [&] { return target.texts.size() >= 2; }));
  EXPECT_TRUE(target.nestedSawSecond);
  EXPECT_EQ(target.texts, (std::vector<std::string>{"a=1 ", "b=2 "}));
}

TEST(CommandServerTest, RequestTextsReachTheCommandTargetUnchanged) {
  testsupport::ScopedManualClock clock;
  RecordingTarget target;
  korvane::TcpIpServer server("127.0.0.1", 0, target);
  ASSERT_TRUE(server.server().isListening());
  // The client has exited by the time this returns, so its request is already waiting when the
  // clock moves.
  testsupport::CommandResult client = testsupport::runCommand(
      "/usr/bin/python3 -c \"import socket; s = socket.create_connection(('127.0.0.1', " +
      std::to_string(server.server().localPort()) +
      ")); s.sendall(b'GET /destination=51.5;-0.12 HTTP/1.1\\r\\nHost: localhost\\r\\n\\r\\n'); print('sent')\"");
  ASSERT_EQ(client.output, "sent\n");
  clock.clock().advance(5000);
  platform::Message message;
  while (platform::peekMessage(message)) platform::dispatchMessage(message);
  // Applied by a tick of its own, after the server's.
  EXPECT_TRUE(target.texts.empty());
  // The first pump only scheduled the command; it falls due after this further delay.
  clock.clock().advance(korvane::TcpIpServer::kApplyDelay);
  while (platform::peekMessage(message)) platform::dispatchMessage(message);
  EXPECT_EQ(target.texts, (std::vector<std::string>{"destination=51.5;-0.12 "}));
}

TEST(CommandServerTest, CurlGetsAnEmptyReplyAndTheToolSeesTheDestination) {
  std::FILE* server = popen((std::string(AMBREL_DEV_TOOL) + " cmdserver --port 0 --requests 1 --seconds 15").c_str(), "r");
  ASSERT_NE(server, nullptr);
  char line[256] = {};
  // Blocks until the tool reports its port, so curl cannot connect too early.
  ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
  std::string listening = line;
  ASSERT_EQ(listening.rfind("listening on 127.0.0.1:", 0), 0u) << listening;
  // The prefix is 23 characters long; the 24th one dropped is the newline. With a four-digit port
  // the line has 28, leaving 4.
  std::string port = listening.substr(23, listening.size() - 24);
  testsupport::CommandResult curl =
      testsupport::runCommand("curl -sS -m 8 'http://127.0.0.1:" + port + "/destination=48.2;16.37' 2>/dev/null");
  // 52 is curl's code for a server that closed without sending anything.
  EXPECT_EQ(curl.exitCode, 52);
  std::string rest;
  while (std::fgets(line, sizeof line, server) != nullptr) rest += line;
  EXPECT_EQ(pclose(server), 0);
  // Degrees times 3,600,000, with the second number first: 16.37 gives 58932000 and 48.2 gives
  // 173520000.
  EXPECT_EQ(rest, "request 'destination=48.2;16.37 '\ndestination 58932000 173520000\n");
}

TEST(CommandServerTest, TheToolRefusesNumbersItCannotRead) {
  // Not a number, too large a number, one past the highest port, and an option without its value.
  for (const char* arguments : {"--port abc", "--seconds 99999999999", "--port 65536", "--port"}) {
    testsupport::CommandResult run =
        testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " cmdserver " + arguments + " 2>&1");
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_EQ(run.output, "usage: cmdserver [--address A] [--port P] [--requests N] [--seconds S]\n") << arguments;
  }
}

}  // namespace
