/*
 * Exercises a TCP device over real loopback sockets, one device listening and another connecting,
 * and checks the parser of dotted addresses. Listening on port 0 lets the system pick a free port,
 * so the port has to be read back before a client can connect. The device tests also compare the
 * count of socket library users before and after, so a use that is not given back shows up.
 */
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gps/linux_win32/TcpIpDevice.h"
#include "platform/tcp_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

long long elapsedMilliseconds(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(TcpIpDeviceTest, ServerAndClientPassBytesBothWays) {
  const int usersBefore = platform::socketLibraryUsers();
  {
    device::TcpIpDevice server;
    ASSERT_TRUE(server.listen(0, "127.0.0.1"));
    ASSERT_TRUE(server.isListening());
    uint16_t port = server.localPort();
    ASSERT_NE(port, 0);

    Clock::time_point start = Clock::now();
    // No client exists yet, so the wait must run out; 290 leaves 10 ms of slack under the 300
    // asked for.
    EXPECT_FALSE(server.accept(300));
    EXPECT_GE(elapsedMilliseconds(start), 290);

    device::TcpIpDevice client;
    ASSERT_TRUE(client.open({"127.000.000.001", port}));
    ASSERT_TRUE(server.accept(3000));
    EXPECT_TRUE(server.isOpen());

    EXPECT_TRUE(client.writeAll("hello", 5, device::kNoTimeLimit, 0));
    char got[16] = {};
    EXPECT_EQ(server.read(got, sizeof got, 0), 5u);
    EXPECT_EQ(std::string(got, 5), "hello");
    EXPECT_TRUE(server.writeAll("back", 4, device::kNoTimeLimit, 0));
    EXPECT_EQ(client.fillBuffer(0), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(client.bufferData()), 4), "back");

    // Nothing more is sent, so the read below can end only through this close from the other
    // thread. It must end with 0 bytes and leave the listening socket open.
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      server.close();
    });
    EXPECT_EQ(server.read(got, sizeof got, 0), 0u);
    closer.join();
    EXPECT_FALSE(server.isOpen());
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(client.read(got, sizeof got, 0), 0u);  // the peer closed
  }
  EXPECT_EQ(platform::socketLibraryUsers(), usersBefore);
}

TEST(TcpIpDeviceTest, FailuresAnswerFalse) {
  const int usersBefore = platform::socketLibraryUsers();
  device::TcpIpDevice device;
  EXPECT_FALSE(device.accept(0));
  EXPECT_FALSE(device.listen(0, "localhost"));
  EXPECT_EQ(device.read(nullptr, 1, 0), 0u);
  EXPECT_EQ(device.writeTimed("x", 1, device::kNoTimeLimit, 0), 0u);
  device::TcpIpDevice server;
  ASSERT_TRUE(server.listen(0, "127.0.0.1"));
  uint16_t port = server.localPort();
  server.stopListening();
  EXPECT_FALSE(device.open({"127.0.0.1", port}));
  EXPECT_FALSE(device.isOpen());
  // Both devices are still alive here, so the failed calls and stopListening must have given back
  // their uses without help from a destructor.
  EXPECT_EQ(platform::socketLibraryUsers(), usersBefore);
}

TEST(TcpIpDeviceTest, DottedAddressesAreDecimal) {
  struct Case {
    const char* text;
    std::optional<uint32_t> address;
  };
  // Leading zeros do not mean octal: "010" is ten, 0x0A, not eight. A fourth digit, as in "0001",
  // is refused even though the value would fit.
  const Case cases[] = {
      {"010.000.000.001", 0x0A000001}, {"127.0.0.1", 0x7F000001}, {"255.255.255.255", 0xFFFFFFFF},
      {"256.0.0.1", std::nullopt},     {"1.2.3", std::nullopt},   {"1.2.3.4 ", std::nullopt},
      {"", std::nullopt},              {"a.b.c.d", std::nullopt}, {"0001.0.0.1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parseDottedIPv4(c.text), c.address) << c.text;
}

}  // namespace
