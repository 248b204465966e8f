// Reply waits of the tracking line over a device that always has the
// reply ready: a plain position reply (with its decoding, beside the python
// reader of the same frames), and a full buffer whose good reply comes last
// after junk and 40 frames with bad checksums; and one locate round of the
// ZQB driver for 100 vehicles over a device whose replies are all ready.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "replay_device.h"
#include "foundation/text_conversion.h"
#include "platform/clock.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/TrackingHardwareNolt.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesManager.h"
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

// Hands over one scripted chunk a read, from the start again after
// `rewind`; writes are recorded until then.
class ScriptDevice : public device::ADevice {
 public:
  explicit ScriptDevice(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  int deviceType() override { return kTypeTcp; }
  bool isOpen() override { return true; }
  void close() override {}
  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    if (next_ >= chunks_.size()) return 0;
    const std::string& chunk = chunks_[next_++];
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(chunk.size()));
    std::memcpy(bytes, chunk.data(), count);
    return count;
  }
  uint32_t write(const void* bytes, uint32_t length, uint32_t) override {
    written.append(static_cast<const char*>(bytes), length);
    return length;
  }
  void rewind() {
    next_ = 0;
    written.clear();
  }
  std::string written;

 private:
  std::vector<std::string> chunks_;
  size_t next_ = 0;
};

constexpr int kLocatedVehicles = 100;
constexpr uint8_t kLocateManyCommand = 19;

// One locate round for 100 vehicles: the request (a "d" frame of 805
// payload bytes), 100 indexed replies ready at once, the positions stored,
// then the stop command. The manual clock makes any sleep free.
void BM_LocateRoundOfHundredVehicles(benchmark::State& state) {
  platform::ManualClock clock;
  platform::setClockSource(&clock);
  char folder[] = "/tmp/ambrel-zqb-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  const std::string base = folder;
  {
    FILE* file = std::fopen((base + "/veh.xml").c_str(), "w");
    std::fputs("<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>0</max_vehicle_id></vehicles>\n", file);
    std::fclose(file);
    thd_nolt::TrackingHardwareNolt zqb;
    vehicles::VehiclesManager manager(nolt::toWide(base + "/veh.xml"), nolt::toWide(base + "/user.xml"),
                                      nolt::toWide(base + "/vhl"));
    for (const PropertyDefinition& definition : zqb.propertyDefinitions()) {
      manager.propertyDefinitions().push_back(definition);
    }
    std::vector<vehicles::Vehicle*> listed;
    std::vector<std::string> chunks = {"J"};
    for (int i = 0; i < kLocatedVehicles; ++i) {
      std::string number = std::to_string(100 + i);
      auto vehicle = manager.createVehicle(&manager, nolt::toWide("V" + number), manager.document(), manager.folder(),
                                           manager.propertyDefinitions(), i + 1);
      vehicle->setProperty(u"__UNIT_ID", nolt::toWide("1-2-3-U" + number));
      listed.push_back(vehicle.get());
      manager.appendChild(std::move(vehicle));
      const std::string index{static_cast<char>(i >> 8), static_cast<char>(i)};
      chunks.push_back(replyFrame(kLocateManyCommand, index + positionRecord()));
    }
    chunks.push_back("J1");
    ScriptDevice device(chunks);
    thd::TrackingHardwareAction locate(*zqb.findActionDefinition("locate"), 1);
    for (auto _ : state) {
      device.rewind();
      std::vector<bool> bits = zqb.runAction(locate, device, listed);
      if (bits != std::vector<bool>(kLocatedVehicles, true) || device.written.compare(0, 4, "*d\x03\x26") != 0) {
        state.SkipWithError("the round failed");
        break;
      }
    }
  }
  std::filesystem::remove_all(base);
  platform::setClockSource(nullptr);
}
BENCHMARK(BM_LocateRoundOfHundredVehicles)->Unit(benchmark::kMicrosecond);

}  // namespace
