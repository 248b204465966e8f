// zqbsim.py at the far end of a real line: a TCP connection on the loopback
// address, or COM7 on the simulator's pseudo-terminal.
#ifndef AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_
#define AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_ZQB_SIMULATOR_H_
