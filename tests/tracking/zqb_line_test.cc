// The line primitives over real lines, on the real clock: a serial port
// (COM7, a pseudo-terminal) and a TCP connection on the loopback address,
// with zqbsim.py playing the unit or the server at the far end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/version_triple.h"
#include "gps/linux_win32/COMDevice.h"
#include "gps/scoped_registry.h"
#include "support/child_process.h"
#include "support/test_support.h"
#include "tracking/zqb_simulator.h"
#include "tracking/ZqbExchange.h"
#include "tracking/ZqbPayload.h"

namespace {

using Clock = std::chrono::steady_clock;
using thd_nolt::AckMode;

constexpr uint32_t kLimitSeconds = 5;
constexpr int kLineReplyWait = 5000;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The simulator at the far end of one line, and the program's device on
// the near end.
class ZqbLineTest : public ::testing::Test {
 protected:
  // Starts zqbsim.py on `scenario` (JSON) and opens the device to it.
  void start(bool tcp, const std::string& scenario) {
    testsupport::writeFile(dir_.file("scenario.json"), scenario);
    registry_.use(dir_.file("registry.ini"));
    ASSERT_NO_FATAL_FAILURE(testsupport::openZqbLine(simulator_, tcp, dir_.file("scenario.json"),
                                                     dir_.file("registry.ini"), "",
                                                     std::make_unique<device::COMDevice>(), device_));
  }

  // The next frame the simulator logged.
  std::string nextLogLine() {
    std::string line;
    EXPECT_TRUE(simulator_.readLine(line, kLineReplyWait));
    return line;
  }

  // Command 1 with the payload the device's road needs: nothing on a
  // serial line; over TCP the program version (1, 2, -1) and the unit
  // address of "12-345-67890-AB12".
  int sendVersionCommand(uint32_t limitSeconds = kLimitSeconds) {
    uint8_t payload[thd_nolt::kVersionPrefixSize + thd_nolt::kUnitAddressSize];
    size_t length = 0;
    thd_nolt::appendProgramVersion(nolt::VersionTriple(1, 2, -1), *device_, payload, length);
    EXPECT_TRUE(thd_nolt::appendUnitAddress(*device_, u"12-345-67890-AB12", payload, length));
    return thd_nolt::sendCommand(*device_, 1, payload, length, AckMode::kStrict, limitSeconds);
  }

  testsupport::TempDir dir_;
  gpstest::ScopedRegistry registry_;
  testsupport::ChildProcess simulator_;
  std::unique_ptr<device::ADevice> device_;
};

std::string frameLog(const std::string& payloadHex) {
  return "{\"checksum_ok\": true, \"command\": 1, \"expected\": true, \"form\": \"b\", \"payload\": \"" + payloadHex +
         "\"}";
}

TEST_F(ZqbLineTest, VersionOverBothRoads) {
  const std::string scenario =
      "{\"steps\": [{\"command\": 1, \"ack\": \"J1\", \"replies\": [{\"payload\": \"" + hex("ver_9.4.0") + "\"}]}]}";
  struct Road {
    bool tcp;
    std::string payloadHex;
  };
  for (const Road& road : {Road{false, ""}, Road{true, "0102ff0c59093241423132"}}) {
    SCOPED_TRACE(road.tcp ? "tcp" : "serial");
    start(road.tcp, scenario);
    ASSERT_EQ(sendVersionCommand(), 0);
    EXPECT_EQ(nextLogLine(), frameLog(road.payloadHex));
    uint8_t reply[256];
    size_t length = sizeof reply;
    ASSERT_EQ(thd_nolt::receiveReply(*device_, 1, reply, length, kLimitSeconds), 0);
    EXPECT_EQ(thd_nolt::parseVersionText(reply, length).toText(), "9.4.0");
    device_.reset();
    simulator_.kill();
  }
}

TEST_F(ZqbLineTest, JunkAndBrokenFramesBeforeTheReplyOverTcp) {
  std::mt19937 random(6);
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>(random() & 0xFF);
  const std::string version = hex("ver_9.4.0");
  start(true, "{\"steps\": [{\"command\": 1, \"ack\": \"J1\", \"raw\": \"" + hex(junk) +
                  "\", \"replies\": [{\"payload\": \"" + version + "\", \"bad_checksum\": true}, {\"payload\": \"" +
                  version + "\", \"cut\": 8}, {\"payload\": \"" + version + "\"}]}]}");
  ASSERT_EQ(sendVersionCommand(), 0);
  uint8_t reply[256];
  size_t length = sizeof reply;
  ASSERT_EQ(thd_nolt::receiveReply(*device_, 1, reply, length, kLimitSeconds), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), length), "ver_9.4.0");
}

TEST_F(ZqbLineTest, ServerClosingEndsTheWaitsAtOnce) {
  // Closes after acknowledging: the reply wait ends as soon as the end of
  // the stream arrives, not at its limit.
  start(true, "{\"steps\": [{\"command\": 1, \"ack\": \"J1\", \"close\": true}]}");
  ASSERT_EQ(sendVersionCommand(), 0);
  uint8_t reply[256];
  size_t length = sizeof reply;
  Clock::time_point begin = Clock::now();
  EXPECT_EQ(thd_nolt::receiveReply(*device_, 1, reply, length, 30), 1);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(10));  // a third of the limit
  EXPECT_FALSE(device_->isOpen());
  device_.reset();
  simulator_.kill();

  // Closes before acknowledging.
  start(true, "{\"steps\": [{\"command\": 1, \"ack\": null, \"close\": true}]}");
  begin = Clock::now();
  EXPECT_EQ(sendVersionCommand(30), 1);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(10));
  EXPECT_FALSE(device_->isOpen());
}

}  // namespace
