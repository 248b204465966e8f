/*
 * Tests the serial port class against pseudo-terminals. The master descriptor plays the receiver
 * at the far end, the slave's path is what COMDevice opens under a COM name, and a registry file
 * maps the names to the paths. Bytes written to the master must turn up in the port's buffer, and
 * bytes the port writes are read back from the master. The terminal layer passes bytes on with a
 * delay, so the tests loop up to a deadline and check waiting times against wide bounds.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gps/linux_win32/COMDevice.h"
#include "platform/serial_port.h"
#include "gps/scoped_registry.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Two pseudo-terminals mapped as COM1 and COM3 (COM2 names a missing path)
// by a registry file of the test's own.
class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Pty& pty : ptys_) {
      char name[256];
      ASSERT_EQ(openpty(&pty.master, &pty.slave, name, nullptr, nullptr), 0);
      pty.path = name;
    }
    std::string ini = "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM1=" + ptys_[0].path + "\nCOM2=" + dir_.file("none") +
                      "\nCOM3=" + ptys_[1].path + "\n";
    testsupport::writeFile(dir_.file("registry.ini"), ini);
    registry_.use(dir_.file("registry.ini"));
  }
  // GoogleTest calls this even after a failed ASSERT in SetUp. A pair that was never opened still
  // holds -1, and closing that merely fails.
  void TearDown() override {
    for (Pty& pty : ptys_) {
      close(pty.master);
      close(pty.slave);
    }
  }

  // Reads from the far end until `count` bytes came or patience ran out.
  std::string farEndRead(size_t count) {
    std::string got;
    Clock::time_point start = Clock::now();
    // Polling in steps of 100 ms keeps the deadline checked. When time runs out the bytes so far
    // are returned, so the caller's comparison fails instead of the test hanging.
    while (got.size() < count && millisecondsSince(start) < testsupport::kPatienceMilliseconds) {
      pollfd entry{ptys_[0].master, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0) continue;
      char chunk[512];
      ssize_t n = read(ptys_[0].master, chunk, sizeof chunk);
      if (n > 0) got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }

  struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
  };
  Pty ptys_[2];
  testsupport::TempDir dir_;
  // Declared after `dir_` and so destroyed before it: the environment stops naming the registry
  // file before its directory goes.
  gpstest::ScopedRegistry registry_;
};

// The read timeout comes first here, as each caller gives it, but last in SerialSettings.
device::SerialSettings settings(int readTimeout, int baud = 4800, int size = 8, int parity = 0, int stop = 0) {
  return device::SerialSettings{u"COM1", baud, size, parity, stop, readTimeout};
}

TEST_F(SerialDeviceTest, EveryByteValuePassesBothWays) {
  device::COMDevice port;
  ASSERT_TRUE(port.open(settings(100)));
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The 256 values include those a terminal normally acts on, such as Ctrl-C, carriage return and
  // XOFF. The port has to be open by now, since opening it must have turned that handling off.
  ASSERT_EQ(write(ptys_[0].master, all.data(), all.size()), 256);
  Clock::time_point start = Clock::now();
  while (port.bufferedBytes() < 256 && millisecondsSince(start) < testsupport::kPatienceMilliseconds) {
    port.fillBuffer(0);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.bufferData()), port.bufferedBytes()), all);

  EXPECT_TRUE(port.writeAll(all.data(), 256, device::kNoTimeLimit, 0));
  EXPECT_EQ(farEndRead(256), all);
}

TEST_F(SerialDeviceTest, ReadTimeoutsWaitForTheFirstByte) {
  device::COMDevice port;
  ASSERT_TRUE(port.open(settings(100)));
  platform::SerialTimeouts t = port.timeouts();
  // Together these three read values mean: return at once with what is there, otherwise wait up to
  // 100 ms for the first byte. The lower bound of 90 ms below leaves some slack for the timer.
  EXPECT_EQ(t.readInterval, 0xFFFFFFFFu);
  EXPECT_EQ(t.readTotalMultiplier, 0xFFFFFFFFu);
  EXPECT_EQ(t.readTotalConstant, 100u);
  EXPECT_EQ(t.writeTotalMultiplier, 100u);
  EXPECT_EQ(t.writeTotalConstant, 500u);
  char byte;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.read(&byte, 1, 0), 0u);
  EXPECT_GE(millisecondsSince(start), 90);
  EXPECT_LT(millisecondsSince(start), testsupport::kPatienceMilliseconds);  // it gives up

  // Reopened without a timeout after a minute's: a read that kept the old
  // timeout would wait three times the patience.
  ASSERT_TRUE(port.open(settings(3 * testsupport::kPatienceMilliseconds)));
  ASSERT_TRUE(port.open(settings(0)));
  t = port.timeouts();
  // The same interval with both totals at zero means that a read does not wait at all.
  EXPECT_EQ(t.readInterval, 0xFFFFFFFFu);
  EXPECT_EQ(t.readTotalMultiplier, 0u);
  EXPECT_EQ(t.readTotalConstant, 0u);
  start = Clock::now();
  EXPECT_EQ(port.read(&byte, 1, 0), 0u);
  EXPECT_LT(millisecondsSince(start), testsupport::kPatienceMilliseconds);
}

// A reader pass's later fills take what is there and never wait, whatever
// the read timeout.
TEST_F(SerialDeviceTest, FillingWithWhatIsReadyNeverWaits) {
  // A fill that waited for the read timeout would take three times the
  // patience.
  device::COMDevice port;
  ASSERT_TRUE(port.open(settings(3 * testsupport::kPatienceMilliseconds)));
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.fillBufferNow(), 0);
  EXPECT_LT(millisecondsSince(start), testsupport::kPatienceMilliseconds);
  ASSERT_EQ(write(ptys_[0].master, "$GP", 3), 3);
  start = Clock::now();
  // As fillBufferNow does not wait for the bytes to cross the terminal layer, the loop has to
  // sleep between its tries.
  while (port.bufferedBytes() < 3 && millisecondsSince(start) < testsupport::kPatienceMilliseconds) {
    port.fillBufferNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.bufferData()), port.bufferedBytes()), "$GP");
}

TEST_F(SerialDeviceTest, LineSettingsAndKeepingThem) {
  device::COMDevice port;
  EXPECT_EQ(port.baudRate(), 0);
  EXPECT_EQ(port.parity(), 255);
  ASSERT_TRUE(port.open(settings(0)));
  EXPECT_EQ(port.portName(), u"COM1");
  EXPECT_EQ(port.baudRate(), 4800);
  EXPECT_EQ(port.byteSize(), 8);
  EXPECT_EQ(port.parity(), 0);
  EXPECT_EQ(port.stopBits(), 0);
  ASSERT_TRUE(port.open(settings(0, 4800, 8, 0, 2)));
  EXPECT_EQ(port.stopBits(), 2);
  // Stop bits value 1 is refused, and the failed open also leaves the port closed and nameless,
  // although it was open before.
  EXPECT_FALSE(port.open(settings(0, 4800, 8, 0, 1)));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.portName(), u"");

  termios flags{};
  ASSERT_EQ(tcgetattr(ptys_[0].slave, &flags), 0);
  // Changes the rate through the test's own descriptor of the same terminal. Opening with 0 for
  // rate and size and 255 for parity and stop bits then keeps the line as it is, so 9600 must
  // show.
  cfsetspeed(&flags, B9600);
  ASSERT_EQ(tcsetattr(ptys_[0].slave, TCSANOW, &flags), 0);
  ASSERT_TRUE(port.open(settings(0, 0, 0, 255, 255)));
  EXPECT_EQ(port.baudRate(), 9600);

  // COM2 is mapped to a path that does not exist, while COM9 is not mapped at all.
  EXPECT_FALSE(port.open(device::SerialSettings{u"COM2", 4800, 8, 0, 0, 0}));
  EXPECT_FALSE(port.open(device::SerialSettings{u"COM9", 4800, 8, 0, 0, 0}));
}

TEST(SerialLineTest, TermiosTranslationBothWays) {
  struct Case {
    platform::SerialLine line;
    bool accepted;
  };
  // An accepted line must survive the way into termios flags and back. Each refused line has a
  // single value at fault: stop bits 1, size 9, size 4, parity 5 and rate 4801.
  const Case cases[] = {
      {{4800, 8, 0, 0}, true},  {{9600, 7, 1, 0}, true},  {{19200, 6, 2, 2}, true},
      {{38400, 5, 3, 0}, true}, {{115200, 8, 4, 2}, true}, {{4800, 8, 0, 1}, false},
      {{4800, 9, 0, 0}, false}, {{4800, 4, 0, 0}, false}, {{4800, 8, 5, 0}, false},
      {{4801, 8, 0, 0}, false},
  };
  for (const Case& c : cases) {
    termios flags{};
    cfmakeraw(&flags);
    ASSERT_EQ(platform::termiosFromSerialLine(c.line, flags), c.accepted) << c.line.baudRate << " " << c.line.byteSize;
    if (!c.accepted) continue;
    platform::SerialLine back;
    ASSERT_TRUE(platform::serialLineFromTermios(flags, back));
    EXPECT_EQ(back.baudRate, c.line.baudRate);
    EXPECT_EQ(back.byteSize, c.line.byteSize);
    EXPECT_EQ(back.parity, c.line.parity);
    EXPECT_EQ(back.stopBits, c.line.stopBits);
  }
}

TEST_F(SerialDeviceTest, PortsListedAndHeldExclusively) {
  device::COMDevice lister;
  EXPECT_EQ(lister.listPorts(), (std::vector<std::u16string>{u"COM1", u"COM3"}));
  device::COMDevice holder;
  ASSERT_TRUE(holder.open(settings(0)));
  device::COMDevice second;
  EXPECT_FALSE(second.open(settings(0)));
  // A held port drops out of the list as well. All three objects live in one process, so the hold
  // must also work between descriptors of the same process.
  EXPECT_EQ(lister.listPorts(), (std::vector<std::u16string>{u"COM3"}));
  holder.close();
  EXPECT_TRUE(second.open(settings(0)));
}

// Fills the line towards the far end, which reads nothing. The terminal
// layer moves bytes on in the background, late on a busy machine, so the
// filling goes on until the line has refused every write for a second.
void fillLine(int slave) {
  // Without O_NONBLOCK the first write to a full line would hang here.
  int flags = fcntl(slave, F_GETFL);
  fcntl(slave, F_SETFL, flags | O_NONBLOCK);
  char block[256] = {};
  int quietRounds = 0;
  for (int round = 0; round < 400 && quietRounds < 20; ++round) {
    long written = 0;
    // Whole blocks go first, then single bytes for a gap that a block no longer fits. Any byte
    // taken restarts the quiet count. Twenty quiet rounds of 50 ms make up the second, and 400
    // rounds limit the whole to about 20 seconds.
    for (ssize_t n; (n = write(slave, block, sizeof block)) > 0 || (n = write(slave, block, 1)) > 0;) written += n;
    quietRounds = written == 0 ? quietRounds + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST_F(SerialDeviceTest, WritesToALineThatTakesNothingGiveUp) {
  device::COMDevice port;
  ASSERT_TRUE(port.open(settings(0)));
  fillLine(ptys_[0].slave);
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(port.writeAll("rds0\r\n", 6, device::kNoTimeLimit, 0));
  EXPECT_GE(millisecondsSince(start), 1000);  // 6 bytes at 100 ms and 500 ms more
  EXPECT_LT(millisecondsSince(start), testsupport::kPatienceMilliseconds);

  // Closes the port 200 ms into the next write, well before the 1100 ms after which that write
  // would give up by itself. The write must still return false, and the join comes before isOpen()
  // is asked and before `port` goes out of scope.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    port.close();
  });
  EXPECT_FALSE(port.writeAll("rds0\r\n", 6, device::kNoTimeLimit, 0));
  closer.join();
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
