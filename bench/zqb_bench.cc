// Reply waits of the tracking line over a device that always has the
// reply ready: a plain position reply (with its decoding, beside the python
// reader of the same frames), and a full buffer whose good reply comes last
// after junk and 40 frames with bad checksums.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "replay_device.h"
#include "tracking/ZqbFrame.h"
#include "tracking/ZqbExchange.h"
#include "tracking/ZqbPayload.h"

namespace {

constexpr uint8_t kPositionCommand = 5;

// A 19-byte position record: 2024-03-10 21:30:15, 47.1 N 9.5 E, 50 km/h,
// every flag set, altitude 455 m.
std::string positionRecord() {
  const uint8_t record[19] = {24,   3,    10,   0x01, 0x2E, 0x37, 0x02, 0xCE, 0xAE, 0x60, 0x00,
                              0x90, 0xF5, 0x60, 50,   0x3F, 0x13, 0x01, 0xC7};
  return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// The reply frame to `command` carrying `payload` (24 bytes for a record).
std::string replyFrame(uint8_t command, const std::string& payload, bool goodChecksum = true) {
  std::string frame = "*b";
  frame += static_cast<char>(payload.size() + 1);
  frame += static_cast<char>(thd_nolt::replyCode(command));
  frame += payload;
  uint8_t sum = thd_nolt::frameChecksum(reinterpret_cast<const uint8_t*>(frame.data()) + 2, frame.size() - 2);
  frame += static_cast<char>(goodChecksum ? sum : sum ^ 0x5A);
  return frame;
}

// Each round the device's buffer is filled with the same bytes again, so
// the reply is ready when the wait starts and it scans the whole buffer; the
// wait consumes everything up to the reply's end.
void runReplyWaits(benchmark::State& state, const std::string& bytes, bool decode) {
  benchsupport::ReplayDevice device(bytes);
  uint8_t payload[256];
  for (auto _ : state) {
    device.fillBufferNow();
    size_t length = sizeof payload;
    if (thd_nolt::receiveReply(device, kPositionCommand, payload, length, 1) != 0) {
      state.SkipWithError("no reply");
      break;
    }
    if (decode) benchmark::DoNotOptimize(thd_nolt::decodePosition(payload, length));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReceivePositionReply(benchmark::State& state) {
  runReplyWaits(state, replyFrame(kPositionCommand, positionRecord()), true);
}
BENCHMARK(BM_ReceivePositionReply);

// The same frames read by the python reader of the test fixtures, timed by
// the script itself.
void BM_PythonPositionReply(benchmark::State& state) {
  const std::string frame = replyFrame(kPositionCommand, positionRecord());
  std::string hex;
  for (unsigned char c : frame) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  const std::string script = std::string(
                                 "import sys, time\n"
                                 "sys.path.insert(0, '" AMBREL_SOURCE_DIR "/tools/fixtures')\n"
                                 "import zqbframe\n"
                                 "frame = bytes.fromhex('") +
                             hex +
                             "')\n"
                             "n = int(sys.argv[1])\n"
                             "t = time.perf_counter()\n"
                             "for _ in range(n):\n"
                             "    assert frame[0:2] == b'*b' and zqbframe.checksum(frame[2:-1]) == frame[-1]\n"
                             "    zqbframe.position(frame[4:-1])\n"
                             "print(time.perf_counter() - t)\n";
  const std::string path = "/tmp/ambrel_zqb_bench.py";
  std::ofstream(path) << script;
  const int rounds = 20000;
  for (auto _ : state) {
    FILE* pipe = popen(("/usr/bin/python3 " + path + " " + std::to_string(rounds)).c_str(), "r");
    double seconds = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) std::abort();
    pclose(pipe);
    state.SetIterationTime(seconds / rounds);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PythonPositionReply)->UseManualTime()->Iterations(3);

void BM_ReceiveReplyAfterBadFrames(benchmark::State& state) {
  const std::string good = replyFrame(kPositionCommand, positionRecord());
  const std::string bad = replyFrame(kPositionCommand, positionRecord(), false);
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += bad;
  const size_t full = device::ADevice::kBufferSize;
  std::string junk(full - bytes.size() - good.size(), 'x');
  runReplyWaits(state, junk + bytes + good, false);
}
BENCHMARK(BM_ReceiveReplyAfterBadFrames);

}  // namespace
