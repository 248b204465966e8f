// The ZQB driver over real lines on the real clock: a TCP connection on the
// loopback address and a serial port (COM7, a pseudo-terminal), with
// zqbsim.py playing the tracking server or the unit and logging every frame
// it receives.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/registry_settings.h"
#include "gps/linux_win32/COMDevice.h"
#include "gps/scoped_registry.h"
#include "platform/text_codec.h"
#include "support/child_process.h"
#include "support/test_support.h"
#include "tracking/TrackingConnection.h"
#include "tracking/zqb_rig.h"
#include "tracking/zqb_simulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::fromHex;
using testsupport::hexOf;
using testsupport::narrow;
using testsupport::ZqbRig;
using testsupport::zqbScenario;
using testsupport::zqbStep;

// In milliseconds; it limits how long a test waits for the simulator's log.
constexpr int kLineWait = 5000;

// Registry major 1, minor 2, no patch: the TCP prefix 01 02 ff.
const std::string kVersionKey = "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmajor_ver=1\nminor_ver=2\n";
// After the prefix comes the serial number 12-345-67890-AB12 in eight bytes: 12 is 0c, 345 (0x159)
// keeps its low byte 59, 67890 (0x10932) keeps its low two bytes 09 32, and AB12 follows as ASCII.
const std::string kTruckAddress = "0102ff0c59093241423132";
const std::vector<uint8_t> kPassword = {0x9b, 0x07, 0x41, 0x5c};
// 2024-05-06 12:34:56, every flag set.
const std::string kRecord = "18050600b0f00b0cfac0ffe488c02a3f13007b";

// A serial port that notes when the unit's greeting ends and when the
// program first writes.
class TimedComDevice : public device::COMDevice {
 public:
  uint32_t read(void* bytes, uint32_t length, uint32_t timeout) override {
    uint32_t count = COMDevice::read(bytes, length, timeout);
    // `count` is passed on rather than `length`, as the rest of the buffer was not filled by this
    // read.
    noteGreeting(bytes, count);
    return count;
  }
  uint32_t write(const void* bytes, uint32_t length, uint32_t timeout) override {
    // The time is taken before the port is called, so a slow write can't make the pause after the
    // greeting look longer than it was. Later writes don't move it.
    if (!firstWrite) firstWrite = Clock::now();
    uint32_t count = COMDevice::write(bytes, length, timeout);
    // What the port accepted is recorded, which may be less than was asked for.
    written.append(static_cast<const char*>(bytes), count);
    return count;
  }

  std::optional<Clock::time_point> greetingSeen;
  std::optional<Clock::time_point> firstWrite;
  std::string written;

 protected:
  // The exchange drains the line without waiting, through this.
  long readNow(void* bytes, uint32_t length) override {
    long count = COMDevice::readNow(bytes, length);
    // The count is signed and may be zero or negative, so it is checked before the cast; a
    // negative value would turn into a huge length.
    if (count > 0) noteGreeting(bytes, static_cast<uint32_t>(count));
    return count;
  }

 private:
  void noteGreeting(const void* bytes, uint32_t count) {
    const char* data = static_cast<const char*>(bytes);
    // The greeting counts as seen at the first carriage return the program reads. The time is that
    // of the read, not of the arrival on the line, and later carriage returns leave it alone.
    if (!greetingSeen && std::string(data, count).find('\r') != std::string::npos) greetingSeen = Clock::now();
  }
};

class ZqbHardwareLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to exist before the registry is pointed at it. The identifier then selects the
    // glenmoor_7 key in it, from which the version prefix of the addresses comes.
    testsupport::writeFile(registryPath(), kVersionKey);
    registry_.use(registryPath());
    oldIdentifier_ = RegistrySettings::instance().identifier;
    RegistrySettings::instance().identifier = u"glenmoor_7";
  }
  // The settings object is a singleton, so the changed identifier would otherwise leak into later
  // tests.
  void TearDown() override { RegistrySettings::instance().identifier = oldIdentifier_; }

  std::string registryPath() const { return dir_.file("registry.ini"); }

  // Starts zqbsim.py on `scenario` (JSON) and opens a device to it: a TCP
  // connection, or COM7 on its pseudo-terminal.
  void start(bool tcp, const std::string& scenario) {
    simulator_ = std::make_unique<testsupport::ChildProcess>();
    // The scenario is written before the simulator is started on it. A test may call this again
    // after finish(), and the file is then replaced.
    testsupport::writeFile(dir_.file("scenario.json"), scenario);
    ASSERT_NO_FATAL_FAILURE(testsupport::openZqbLine(*simulator_, tcp, dir_.file("scenario.json"), registryPath(),
                                                     kVersionKey, std::make_unique<TimedComDevice>(), device_));
  }

  // Closes the program's end and collects what the simulator logged, one
  // "<command>:<payload hex>" a frame ("!" after a frame it did not expect
  // or with a bad checksum), until it ends.
  std::vector<std::string> finish() {
    // The device goes first, since the simulator ends when its line closes. Any reference to the
    // device is dead after this, so tests read what a TimedComDevice recorded before calling
    // finish().
    device_.reset();
    std::vector<std::string> frames = testsupport::zqbFramesLogged(*simulator_, kLineWait);
    EXPECT_TRUE(simulator_->endOfOutput()) << "the simulator still runs";
    simulator_.reset();
    return frames;
  }

  // Members are destroyed in reverse order: the device closes before the simulator goes, and the
  // directory with the registry and scenario files outlives both.
  testsupport::TempDir dir_;
  gpstest::ScopedRegistry registry_;
  std::u16string oldIdentifier_;
  std::unique_ptr<testsupport::ChildProcess> simulator_;
  std::unique_ptr<device::ADevice> device_;
};

// The server's replies: versions, and notice `id` with the text "Hello".
std::string noticeReply(int id) {
  // The id is a four-byte number with the high byte first, of which just the last byte is filled:
  // 7 gives 00 00 00 07, the same form the program sends back when it asks for newer notices.
  std::string payload = fromHex("000000") + static_cast<char>(id);
  // A zero byte follows each letter, so "H" becomes 48 00, which is UTF-16 in little-endian order.
  // The braces build a string of two characters; a plain literal would end at the zero.
  for (char letter : std::string("Hello")) payload += std::string{letter, '\0'};
  return hexOf(payload);
}

// True when `text` holds the password bytes raw, as hex or as decimals.
bool carriesPassword(const std::string& text) {
  // The first form is the raw bytes. It can be searched as a C string because none of the four is
  // zero, which would cut the form short and match too much.
  for (const char* form : {"\x9b\x07\x41\x5c", "9b07415c", "9B07415C", "9b 07 41 5c", "9B 07 41 5C", "155,7,65,92",
                           "155, 7, 65, 92", "155 7 65 92"}) {
    if (text.find(form) != std::string::npos) return true;
  }
  return false;
}

// Each wide unit's low byte, so raw bytes show as they are.
std::string lowBytes(const std::u16string& text) {
  std::string bytes;
  // A byte such as 0x9b held in a wide unit takes two bytes in UTF-8, and a search for the raw
  // form would miss it. Masking keeps it as one byte.
  for (char16_t unit : text) bytes += static_cast<char>(unit & 0xFF);
  return bytes;
}

// The process log goes to `path` while the object lives.
struct LogToFile {
  explicit LogToFile(const std::string& path) { EXPECT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(path))); }
  // Sending the log to standard error releases the file, so that it can be read once the object is
  // gone.
  ~LogToFile() { Logger::instance().openFile(u"/dev/stderr"); }
};

TEST_F(ZqbHardwareLineTest, ConnectsThroughTheServer) {
  testsupport::CapturedDebugOutput debugger;
  const std::string log = dir_.file("log.txt");
  // The optional lets the test end the logging before its scope does: the file is read further
  // down, after reset().
  std::optional<LogToFile> logging(std::in_place, log);
  const tracking::TrackingConnection connection{0, "127.0.0.1", 0, "fleet", kPassword};
  // The login is the version prefix, the user name, the byte 0a and then the password bytes,
  // without a vehicle address.
  const std::string login = "0102ff" + hexOf("fleet") + "0a" + "9b07415c";
  std::vector<std::string> heard;

  // Three connections over one line: a whole one, one that asks for the
  // notices after the one seen, and a quick one.
  auto whole = [](int noticeId) {
    // The steps stand in the order in which a full connection sends its commands: server version,
    // login, registration, unit firmware, notices. The simulator checks the received frames
    // against them.
    return std::vector<std::string>{zqbStep(1, "J1", {hexOf("ver_2.1.0")}), zqbStep(100, "J1"), zqbStep(101, "J1"),
                                    zqbStep(104, "J1", {hexOf("ver_9.4.0")}), zqbStep(102, "J1", {noticeReply(noticeId)})};
  };
  std::vector<std::string> steps = whole(7);
  for (const std::string& next : whole(8)) steps.push_back(next);
  // A quick connection sends registration and firmware alone, without version, login or notices.
  steps.push_back(zqbStep(101, "J1"));
  steps.push_back(zqbStep(104, "J1", {hexOf("ver_9.4.0")}));
  {
    ZqbRig rig("12-345-67890-AB12", false);
    start(true, zqbScenario(steps));
    ASSERT_TRUE(rig.zqb.connect(rig.action("locate"), *device_, rig.truck, false, &connection));
    EXPECT_EQ(rig.heard.progress, (std::vector<std::string>{"Server version 2.1.0", "ZQB firmware version 9.4.0"}));
    EXPECT_EQ(rig.heard.notices, std::vector<std::string>{"Hello"});
    EXPECT_EQ(rig.truck->firmware().toText(), "9.4.0");
    // The same rig is used again, because it remembers notice 7 from the first connection. With a
    // new one the request would start from 0.
    ASSERT_TRUE(rig.zqb.connect(rig.action("locate"), *device_, rig.truck, false, &connection));
    const size_t reported = rig.heard.progress.size();
    ASSERT_TRUE(rig.zqb.connect(rig.action("locate"), *device_, rig.truck, true, &connection));
    EXPECT_EQ(rig.heard.progress.size(), reported) << "a quick connection reports nothing";
    EXPECT_TRUE(rig.heard.errors.empty());
    const std::vector<std::string> first = {"1:" + kTruckAddress, "100:" + login, "101:" + kTruckAddress,
                                            "104:" + kTruckAddress};
    std::vector<std::string> expected = first;
    // The last four bytes of this request are the id of the newest notice seen: 0 on the first
    // connection and 7 on the second.
    expected.push_back("102:0102ff00000000");
    expected.insert(expected.end(), first.begin(), first.end());
    expected.push_back("102:0102ff00000007");
    expected.push_back("101:" + kTruckAddress);
    expected.push_back("104:" + kTruckAddress);
    EXPECT_EQ(finish(), expected);
    // The texts are gathered for the password check at the end, since the rig goes out of scope
    // here.
    for (const auto* texts : {&rig.heard.progress, &rig.heard.notices, &rig.heard.errors}) {
      heard.insert(heard.end(), texts->begin(), texts->end());
    }
  }

  struct Case {
    const char* unitId;
    std::vector<std::string> steps;
    std::string error;
    std::vector<std::string> frames;
  };
  const std::string version = zqbStep(1, "J1", {hexOf("ver_2.1.0")});
  // Each case stops at a different step, and its frames show that nothing was sent after it. The
  // reply "ver_x" holds no readable version and is taken as a unit that hasn't reported yet. In
  // the last case a step for 101 is on offer, so a registration would appear in the log.
  const Case cases[] = {
      {"12-345-67890-AB12",
       {version, zqbStep(100, "JCE")},
       "Invalid user name or password",
       {"1:" + kTruckAddress, "100:" + login}},
      {"12-345-67890-AB12",
       {version, zqbStep(100, "J1"), zqbStep(101, "JCF")},
       "Failed to register the vehicle serial number",
       {"1:" + kTruckAddress, "100:" + login, "101:" + kTruckAddress}},
      {"12-345-67890-AB12",
       {version, zqbStep(100, "J1"), zqbStep(101, "J1"), zqbStep(104, "J1", {hexOf("ver_x")})},
       "Truck - The ZQB unit has not connected with the server yet.",
       {"1:" + kTruckAddress, "100:" + login, "101:" + kTruckAddress, "104:" + kTruckAddress}},
      // Without an address nothing is registered.
      {"bad", {zqbStep(100, "J1"), zqbStep(101, "J1")}, "Invalid unit serial number", {"100:" + login}},
  };
  for (const Case& c : cases) {
    ZqbRig rig(c.unitId, false);
    start(true, zqbScenario(c.steps));
    EXPECT_FALSE(rig.zqb.connect(rig.action("locate"), *device_, rig.truck, false, &connection)) << c.error;
    EXPECT_EQ(finish(), c.frames) << c.error;
    EXPECT_EQ(rig.heard.errors, std::vector<std::string>{c.error});
    // The server version was received in three of the cases, yet it is not reported when the
    // connection fails.
    EXPECT_TRUE(rig.heard.progress.empty()) << c.error;
    heard.insert(heard.end(), rig.heard.errors.begin(), rig.heard.errors.end());
  }

  // The password bytes went out on the wire only.
  logging.reset();
  EXPECT_FALSE(carriesPassword(testsupport::readFile(log)));
  EXPECT_FALSE(carriesPassword(lowBytes(debugger.text())));
  EXPECT_FALSE(carriesPassword(narrow(debugger.text())));
  for (const std::string& text : heard) EXPECT_FALSE(carriesPassword(text)) << text;
}

TEST_F(ZqbHardwareLineTest, ConnectsOverASerialLineAfterTheGreeting) {
  ZqbRig rig("12-345-67890-AB12", false);
  start(false, zqbScenario({zqbStep(1, "J1", {hexOf("ver_8.2.0")})},
                        "\"greeting\": {\"text\": \"ZQB ver 8.2.0\\r\\n\", \"delay\": 1.0}, "));
  // This cast holds because start() opened the serial line with a TimedComDevice.
  auto& line = static_cast<TimedComDevice&>(*device_);
  ASSERT_TRUE(rig.zqb.connect(rig.action("locate"), line, rig.truck, false, nullptr));
  // A serial line needs no address: the frame is star, "b", length 1, command 1 and checksum fe,
  // where 01 + 01 + fe is 0x100. It must be read before finish() destroys the device.
  EXPECT_EQ(hexOf(line.written), "2a620101fe");
  ASSERT_TRUE(line.greetingSeen && line.firstWrite);
  // The program has to leave the line quiet for at least a second after the greeting's end before
  // its first command. The optionals are checked above, as either would be empty if that event
  // never came.
  EXPECT_GE(*line.firstWrite - *line.greetingSeen, std::chrono::milliseconds(1000));
  EXPECT_EQ(finish(), std::vector<std::string>{"1:"});
  EXPECT_EQ(rig.truck->firmware().toText(), "8.2.0");
  EXPECT_EQ(rig.heard.progress, std::vector<std::string>{"ZQB firmware version 8.2.0"});
  EXPECT_TRUE(rig.heard.errors.empty());
}

TEST_F(ZqbHardwareLineTest, LocatesThroughTheServerOnly) {
  ZqbRig rig("12-345-67890-AB12", false);
  // Van's serial number can't be turned into an address. It is left out of the request and
  // reported as an error, yet its result is still true like the others.
  vehicles::Vehicle* van = rig.addVehicle(u"Van", u"bad", 2);
  vehicles::Vehicle* bus = rig.addVehicle(u"Bus", u"7-8-9-BUS1", 3);
  const testsupport::Located& located = rig.listenForPositions();

  // The records come back with an index in front and out of order. The index counts the vehicles
  // sent, not those given: 0001 is Bus, the second address, although Van stood second in the list.
  start(true, zqbScenario({zqbStep(19, "J", {"0001" + kRecord, "0000" + kRecord}), zqbStep(6, "J1")}));
  thd::TrackingHardwareAction locate = rig.action("locate");
  EXPECT_EQ(rig.zqb.runAction(locate, *device_, {rig.truck, van, bus}), std::vector<bool>(3, true));
  // The request holds the prefix once, the count 0002 and then eight bytes for each of the two
  // addresses.
  EXPECT_EQ(finish(), (std::vector<std::string>{"19:0102ff0002" "0c59093241423132" "0708000942555331", "6:"}));
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Van - Invalid unit serial number"});
  // Both positions are announced in one call, after the replies are in.
  EXPECT_EQ(located.calls, 1);
  EXPECT_EQ(located.changes, (std::vector<std::string>{"Truck:0:0", "Bus:0:0"}));
  // The time is packed as hour, minute and second, and the date as year, month and day, from the
  // high bits down. Shifts bind tighter than "|", so no brackets are needed.
  EXPECT_EQ(rig.truck->lastPosition(false).fix.time, 12u << 16 | 34 << 8 | 56);
  EXPECT_EQ(bus->lastPosition(false).fix.date, 2024u << 16 | 5 << 8 | 6);

  // One vehicle: no count, no indexes.
  start(true, zqbScenario({zqbStep(5, "J", {kRecord}), zqbStep(6, "J1")}));
  EXPECT_EQ(rig.zqb.runAction(locate, *device_, {rig.truck}), std::vector<bool>{true});
  EXPECT_EQ(finish(), (std::vector<std::string>{"5:" + kTruckAddress, "6:"}));

  // A serial line is refused before anything is sent.
  rig.heard.errors.clear();
  start(false, zqbScenario({zqbStep(5, "J", {kRecord})}));
  EXPECT_EQ(rig.zqb.runAction(locate, *device_, {rig.truck}), std::vector<bool>{false});
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Not available when connected using COM"});
  EXPECT_TRUE(static_cast<TimedComDevice&>(*device_).written.empty());
  std::string line;
  // No frame may arrive within 300 ms. The simulator still waits for its first step, so it is
  // killed here instead of being collected through finish().
  EXPECT_FALSE(simulator_->readLine(line, 300)) << line;
  simulator_->kill();
}

TEST_F(ZqbHardwareLineTest, DownloadsHistoryOverASerialLine) {
  ZqbRig rig("12-345-67890-AB12", false);
  // 26 records a second apart from 12:34:56, then the end.
  std::vector<std::string> records;
  for (int i = 0; i < 26; ++i) {
    std::string record = fromHex(kRecord);
    // Bytes 4 and 5 hold the seconds since midnight with the high byte first: 12:34:56 is 45296,
    // or b0 f0. From the 17th record on, the high byte changes too (45312 is b1 00), so both must
    // be written.
    const int seconds = 12 * 3600 + 34 * 60 + 56 + i;
    record[4] = static_cast<char>(seconds >> 8);
    record[5] = static_cast<char>(seconds);
    records.push_back(hexOf(record));
  }
  std::vector<std::string> replies = records;
  // An empty reply marks the end of the records.
  replies.push_back("");
  start(false, zqbScenario({zqbStep(3, "J", replies), zqbStep(2, "J1")}));
  thd::TrackingHardwareAction history = rig.action("download_history");
  // This date and time must not show up in the plain download, whose request starts from the
  // stored point. They are used further down for the download from a named moment.
  history.date = 2024 << 16 | 5 << 8 | 6;
  history.time = 10 << 16 | 20 << 8 | 45;
  EXPECT_EQ(rig.zqb.runAction(history, *device_, {rig.truck}), std::vector<bool>{true});
  // From the stored point (none yet), then confirmed.
  EXPECT_EQ(finish(), (std::vector<std::string>{"3:0001010000", "2:0001010000"}));
  // 26 records give one progress report, at the 25th, so neither single records nor the end are
  // reported.
  EXPECT_EQ(rig.heard.progress, std::vector<std::string>{"25"});
  GpsTrackPoint newest = rig.truck->lastPosition(true);
  // The newest point is the last record: 25 seconds after 12:34:56 is 12:35:21.
  EXPECT_EQ(newest.fix.time, 12u << 16 | 35 << 8 | 21);
  EXPECT_EQ(trackPointState(newest.status, 1), 1);

  // From the named moment: no confirmation.
  rig.heard.progress.clear();
  start(false, zqbScenario({zqbStep(3, "J", {records[0], ""})}));
  thd::TrackingHardwareAction from = rig.action("download_history_from");
  from.date = history.date;
  from.time = history.time;
  EXPECT_EQ(rig.zqb.runAction(from, *device_, {rig.truck}), std::vector<bool>{true});
  // The bytes are year 24, month 5, day 6, hour 10 and minute 20; the 45 seconds are not sent. No
  // command 2 follows, which leaves the unit's stored point unconfirmed.
  EXPECT_EQ(finish(), std::vector<std::string>{"3:1805060a14"});
  EXPECT_TRUE(rig.heard.progress.empty());
}

}  // namespace
