#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TcpIpServer.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

class RecordingTarget : public korvane::ACommandTarget {
 public:
  void applyCommand(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

TEST(CommandServerTest, RequestTextsReachTheCommandTargetUnchanged) {
  testsupport::ScopedManualClock clock;
  RecordingTarget target;
  korvane::TcpIpServer server("127.0.0.1", 0, target);
  ASSERT_TRUE(server.server().isListening());
  testsupport::CommandResult client = testsupport::runCommand(
      "/usr/bin/python3 -c \"import socket; s = socket.create_connection(('127.0.0.1', " +
      std::to_string(server.server().localPort()) +
      ")); s.sendall(b'GET /destination=51.5;-0.12 HTTP/1.1\\r\\nHost: localhost\\r\\n\\r\\n'); print('sent')\"");
  ASSERT_EQ(client.output, "sent\n");
  clock.clock().advance(5000);
  platform::Message message;
  while (platform::peekMessage(message)) platform::dispatchMessage(message);
  EXPECT_EQ(target.texts, (std::vector<std::string>{"destination=51.5;-0.12 "}));
}

TEST(CommandServerTest, CurlGetsAnEmptyReplyAndTheToolSeesTheDestination) {
  std::FILE* server = popen((std::string(AMBREL_DEV_TOOL) + " cmdserver --port 0 --requests 1 --seconds 15").c_str(), "r");
  ASSERT_NE(server, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
  std::string listening = line;
  ASSERT_EQ(listening.rfind("listening on 127.0.0.1:", 0), 0u) << listening;
  std::string port = listening.substr(23, listening.size() - 24);
  testsupport::CommandResult curl =
      testsupport::runCommand("curl -sS -m 8 'http://127.0.0.1:" + port + "/destination=48.2;16.37' 2>/dev/null");
  EXPECT_EQ(curl.exitCode, 52);
  std::string rest;
  while (std::fgets(line, sizeof line, server) != nullptr) rest += line;
  EXPECT_EQ(pclose(server), 0);
  EXPECT_EQ(rest, "request 'destination=48.2;16.37 '\ndestination 58932000 173520000\n");
}

TEST(CommandServerTest, TheToolRefusesNumbersItCannotRead) {
  for (const char* arguments : {"--port abc", "--seconds 99999999999", "--port 65536", "--port"}) {
    testsupport::CommandResult run =
        testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " cmdserver " + arguments + " 2>&1");
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_EQ(run.output, "usage: cmdserver [--address A] [--port P] [--requests N] [--seconds S]\n") << arguments;
  }
}

}  // namespace
