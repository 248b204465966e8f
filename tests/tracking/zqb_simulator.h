// zqbsim.py at the far end of a real line: a TCP connection on the loopback
// address, or COM7 on the simulator's pseudo-terminal.
#ifndef AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_
#define AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gps/linux_win32/COMDevice.h"
#include "gps/linux_win32/TcpIpDevice.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace testsupport {

// Starts zqbsim.py on the scenario file `scenarioPath` (it ends by itself
// after 10 s) and opens the program's end into `device`: a TCP connection,
// or `serial` on COM7, whose entry the registry file `registryPath` (in
// use already) gets after `registryHead`. Fails the test on any failure.
inline void openZqbLine(ChildProcess& simulator, bool tcp, const std::string& scenarioPath,
                        const std::string& registryPath, const std::string& registryHead,
                        std::unique_ptr<device::COMDevice> serial, std::unique_ptr<device::ADevice>& device) {
  ASSERT_TRUE(simulator.spawn({"/usr/bin/python3", AMBREL_SOURCE_DIR "/tools/fixtures/zqbsim.py",
                               tcp ? "--tcp" : "--pty", scenarioPath, "--seconds", "10"}));
  std::string first;
  ASSERT_TRUE(simulator.readLine(first, 5000));
  if (tcp) {
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first;
    auto connection = std::make_unique<device::TcpIpDevice>();
    ASSERT_TRUE(connection->open({"127.0.0.1", static_cast<uint16_t>(std::stoi(first.substr(5)))}));
    device = std::move(connection);
  } else {
    ASSERT_EQ(first.rfind("PTY ", 0), 0u) << first;
    writeFile(registryPath, registryHead + "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM7=" + first.substr(4) + "\n");
    ASSERT_TRUE(serial->open({u"COM7", 9600, 8, 0, 0, 0}));
    device = std::move(serial);
  }
}

// A step of a scenario: the command, its acknowledgement, reply payloads.
inline std::string zqbStep(int command, const char* ack, const std::vector<std::string>& replies = {}) {
  std::string text =
      "{\"command\": " + std::to_string(command) + ", \"ack\": \"" + std::string(ack) + "\", \"replies\": [";
  for (size_t i = 0; i < replies.size(); ++i) {
    text += (i > 0 ? ", " : "") + std::string("{\"payload\": \"") + replies[i] + "\"}";
  }
  return text + "]}";
}

inline std::string zqbScenario(const std::vector<std::string>& steps, const std::string& greeting = "") {
  std::string text = "{" + greeting + "\"steps\": [";
  for (size_t i = 0; i < steps.size(); ++i) text += (i > 0 ? ", " : "") + steps[i];
  return text + "]}";
}

// What the simulator logs until it ends (at most `wait` ms), one
// "<command>:<payload hex>" a frame ("!" after a frame it did not expect or
// with a bad checksum).
inline std::vector<std::string> zqbFramesLogged(ChildProcess& simulator, int wait) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> frames;
  std::string line;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait);
  while (Clock::now() < deadline && simulator.readLine(line, wait)) {
    auto field = [&line](const std::string& name) {
      size_t at = line.find("\"" + name + "\": ");
      if (at == std::string::npos) return std::string();
      at += name.size() + 4;
      size_t end = line.find_first_of(",}", at);
      std::string value = line.substr(at, end - at);
      if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
      return value;
    };
    frames.push_back(field("command") + ":" + field("payload") + (field("expected") == "true" ? "" : "!"));
  }
  return frames;
}

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_
