// The acknowledgement and reply waits over a scripted device, on the manual
// clock (its sleeps advance it, so the 15 s and 30 s limits cost nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/logger.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tracking/ZqbExchange.h"
#include "tracking/ZqbFrame.h"
#include "tracking/memory_device.h"

namespace {

using thd_nolt::AckMode;

// The values are ints because 0xB5 or 0xCE in a braced list of char would be a narrowing error
// where char is signed. Zero bytes are kept, as the string grows by length and not up to a
// terminator.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string reply(uint8_t command, const std::string& payload) {
  // The frame comes from the same builder as the commands, with the reply code in place of the
  // command; for command 5 that code is 133.
  std::vector<uint8_t> frame =
      thd_nolt::buildCommandFrame(thd_nolt::replyCode(command), reinterpret_cast<const uint8_t*>(payload.data()),
                                  payload.size());
  return std::string(frame.begin(), frame.end());
}

TEST(ZqbAcknowledgementTest, Table) {
  struct Case {
    AckMode mode;
    std::vector<std::string> chunks;
    int result;
    std::string left;
  };
  // Result 0 is an acknowledgement and 2 a refusal. kAnyJ stops at the first J and leaves what
  // follows in the device, so "J1" leaves "1". kStrict wants J and 1 together, even across chunks
  // or an empty chunk, and goes on past a pair such as "Jx".
  const Case cases[] = {
      {AckMode::kAnyJ, {"xyJ"}, 0, ""},
      {AckMode::kAnyJ, {"J1"}, 0, "1"},
      {AckMode::kAnyJ, {bytes({'x', 0xB5, 'J'})}, 2, "J"},
      {AckMode::kStrict, {"J1"}, 0, ""},
      {AckMode::kStrict, {bytes({'J', 0xCE})}, 2, ""},
      {AckMode::kStrict, {bytes({'J', 0xCF, 'z'})}, 2, "z"},
      {AckMode::kStrict, {bytes({0xB5})}, 2, ""},
      {AckMode::kStrict, {"J", "1"}, 0, ""},
      {AckMode::kStrict, {"abJ", "", "1"}, 0, ""},
      {AckMode::kStrict, {"J1*b"}, 0, "*b"},
      {AckMode::kStrict, {"JxJ1"}, 0, ""},
  };
  for (const Case& c : cases) {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    device.chunks.assign(c.chunks.begin(), c.chunks.end());
    EXPECT_EQ(thd_nolt::sendCommand(device, 5, nullptr, 0, c.mode, 15), c.result) << c.chunks[0];
    EXPECT_EQ(device.buffered(), c.left) << c.chunks[0];
    // The sent frame is the same in each case, whatever the answer. Length, command and checksum
    // add up to zero in the low byte: 0x01 + 0x05 + 0xfa = 0x100.
    EXPECT_EQ(device.written, bytes({0x2a, 0x62, 0x01, 0x05, 0xfa}));
  }
}

TEST(ZqbAcknowledgementTest, SilenceAndFailures) {
  {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    // None of these bytes decides anything, so the wait runs to its limit. Two of the three are
    // consumed and "z" stays buffered.
    device.chunks = {"xyz"};
    uint32_t start = platform::tickCount();
    EXPECT_EQ(thd_nolt::sendCommand(device, 5, nullptr, 0, AckMode::kStrict, 15), 1);
    EXPECT_GE(platform::tickCount() - start, 15000u);
    EXPECT_LE(platform::tickCount() - start, 15200u);
    // At least 150 fills in 15 s means that the line is polled every 100 ms or more often on
    // average.
    EXPECT_GE(device.fills, 150);
    EXPECT_EQ(device.buffered(), "z");
  }
  {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    EXPECT_EQ(thd_nolt::sendCommand(device, 5, nullptr, 0, AckMode::kAnyJ, 0), 1);
    // A limit of zero still gives the device five chances to deliver before the wait ends with 1.
    EXPECT_EQ(device.fills, 5);
  }
  {
    // No manual clock is set here, because a closed device must be turned down at once, before a
    // byte is written.
    MemoryDevice device;
    device.close();
    EXPECT_EQ(thd_nolt::sendCommand(device, 5, nullptr, 0, AckMode::kAnyJ, 15), 1);
    EXPECT_EQ(device.written, "");
  }
  for (int reason : {0, 1, 2}) {
    MemoryDevice device;
    // The frame has five bytes, so a limit of three cuts the write short. Abort reason 1 gives
    // result 1, and the other two give 2.
    device.writeLimit = 3;
    device.abortOnShortWrite = reason;
    EXPECT_EQ(thd_nolt::sendCommand(device, 5, nullptr, 0, AckMode::kAnyJ, 15), reason == 1 ? 1 : 2) << reason;
  }
}

TEST(ZqbReplyTest, Table) {
  const std::string good = reply(5, "position");
  std::string bad = reply(5, "position");
  // Raising the last byte by one spoils the checksum and leaves length, code and payload intact.
  bad.back() = static_cast<char>(bad.back() + 1);
  const std::string record = bytes({0x18, 0x05, 0x06, 0x00, 0xb0, 0xf0, 0x0b, 0x0c, 0xfa, 0xc0, 0xff, 0xe4, 0x88,
                                    0xc0, 0x2a, 0x3f, 0x13, 0x00, 0x7b});
  const std::string recordFrame = reply(5, record);
  // The 19 record bytes plus star, "b", length, code and checksum make 24, so the split at 23 in
  // the table leaves exactly the checksum for the second chunk.
  ASSERT_EQ(recordFrame.size(), 24u);
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    int result;
    std::string payload;
    std::string left;
  };
  // Noise, damaged frames and replies to other commands are skipped until the right one comes.
  // 1200 bytes of junk are tolerated, but 5000 end the wait with kJunkOnLine although a good frame
  // follows. A false star claiming 200 bytes must not swallow the 13-byte frame behind it.
  const Case cases[] = {
      {"junk, bad, other, good", {"junk" + bad + reply(1, "ver") + good + "tail"}, 0, "position", "tail"},
      {"split before the checksum",
       {recordFrame.substr(0, 23), recordFrame.substr(23)},
       0,
       record,
       ""},
      {"junk without a star", {std::string(1000, 'x'), std::string(200, 'y'), good}, 0, "position", ""},
      {"more junk than sixteen frames, then a good one",
       {std::string(1000, 'x'), std::string(1000, 'x'), std::string(1000, 'x'), std::string(1000, 'x'),
        std::string(1000, 'x'), good},
       thd_nolt::kJunkOnLine,
       "",
       ""},
      {"split at every byte", {good.substr(0, 1), good.substr(1, 1), good.substr(2, 2), good.substr(4)}, 0,
       "position", ""},
      {"zero length", {bytes({'*', 'b', 0, 133, 0}) + "more"}, 1, "", ""},
      {"a junk star claiming a long frame, then a good one", {bytes({'*', 'b', 200, 133}) + good}, 0, "position",
       ""},
  };
  for (const Case& c : cases) {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    device.chunks.assign(c.chunks.begin(), c.chunks.end());
    uint8_t buffer[64];
    // The length goes in as the size of the buffer and comes back as the size of the payload, so
    // it is set anew for each case.
    size_t length = sizeof buffer;
    EXPECT_EQ(thd_nolt::receiveReply(device, 5, buffer, length, 30), c.result) << c.name;
    // On failure neither the payload nor the bytes left in the device are compared; those table
    // fields are just fillers.
    if (c.result == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), c.payload) << c.name;
      EXPECT_EQ(device.buffered(), c.left) << c.name;
    }
  }
}

TEST(ZqbReplyTest, LongFormIsNeverTaken) {
  testsupport::ScopedManualClock clock;
  MemoryDevice device;
  // With the command byte, 251 payload bytes make 252 to be counted. The buffer of 1024 is ample,
  // so the result 1 means that the frame was passed over until the limit, not that it was too
  // large, which would give 2.
  std::string payload(251, 'p');
  std::vector<uint8_t> frame =
      thd_nolt::buildCommandFrame(133, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  device.chunks = {std::string(frame.begin(), frame.end())};
  std::vector<uint8_t> buffer(1024);
  size_t length = buffer.size();
  EXPECT_EQ(thd_nolt::receiveReply(device, 5, buffer.data(), length, 1), 1);
}

TEST(ZqbReplyTest, TooLargeSilenceAndClosing) {
  {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    device.chunks = {reply(5, "position") + "after"};
    uint8_t buffer[4];
    size_t length = sizeof buffer;
    EXPECT_EQ(thd_nolt::receiveReply(device, 5, buffer, length, 30), 2);
    // The payload of 8 bytes doesn't fit into 4. The length keeps its old value, and the whole
    // frame is still taken off the line, so that the next read starts at "after".
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(device.buffered(), "after");
  }
  {
    testsupport::ScopedManualClock clock;
    testsupport::TempDir dir;
    std::string logPath = dir.file("log.txt");
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(logPath)));
    MemoryDevice device;
    std::string bad = reply(5, "position");
    bad.back() = static_cast<char>(bad.back() + 1);
    // The line carries junk, a damaged frame and a reply to command 1, but no answer to 5. They
    // must be consumed without extending the 30 s and without a line in the log.
    device.chunks = {"junk" + bad + reply(1, "ver")};
    uint8_t buffer[64];
    size_t length = sizeof buffer;
    uint32_t start = platform::tickCount();
    EXPECT_EQ(thd_nolt::receiveReply(device, 5, buffer, length, 30), 1);
    EXPECT_GE(platform::tickCount() - start, 30000u);
    EXPECT_LE(platform::tickCount() - start, 30500u);
    EXPECT_GE(device.fills, 120);
    EXPECT_EQ(device.buffered(), "");
    // The log is turned away from the file before the file is read.
    Logger::instance().useStandardError();
    EXPECT_EQ(testsupport::readFile(logPath), "");
  }
  {
    testsupport::ScopedManualClock clock;
    MemoryDevice device;
    device.closeWhenDrained = true;
    uint8_t buffer[64];
    size_t length = sizeof buffer;
    uint32_t start = platform::tickCount();
    EXPECT_EQ(thd_nolt::receiveReply(device, 5, buffer, length, 30), 1);
    // A line that closes during the wait ends it early: at most 1 s of the 30 s may pass.
    EXPECT_LE(platform::tickCount() - start, 1000u);
  }
}

}  // namespace
