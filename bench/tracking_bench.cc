// The tracking client over a device double that answers like the tracking
// server, on a manual clock (sleeps take no time):
// - BM_StopWhileWaitingForAReply: stopTracking while the thread waits for
//   the reply to its locate (the reply wait alone could last 30 s): from the
//   call to the end of the join.
// - BM_StartAndLocateOnce: startTracking, the connection sequence on the
//   worker and one locate round, up to the stop command.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/settings/doc.h"
#include "gps/linux_win32/Device.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tracking/Tracking.h"

namespace {

using Clock = std::chrono::steady_clock;

// A reply frame: "*b", length, code, payload, checksum.
std::string replyFrame(uint8_t code, const std::string& payload) {
  std::string body;
  body += static_cast<char>(payload.size() + 1);
  body += static_cast<char>(code);
  body += payload;
  uint8_t sum = 0;
  for (char byte : body) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
  return "*b" + body + static_cast<char>(static_cast<uint8_t>(-sum));
}

// The server's side: each command frame written gets its acknowledgement and
// replies; the locate gets a position only when `answerLocate` is set.
class ServerDouble : public device::ADevice {
 public:
  explicit ServerDouble(bool answerLocate) : answerLocate_(answerLocate) {}

  int deviceType() override { return kTypeTcp; }
  bool isOpen() override { return open_; }
  void close() override { open_ = false; }
  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    std::lock_guard<std::mutex> hold(mutex_);
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(pending_.size()));
    std::memcpy(bytes, pending_.data(), count);
    pending_.erase(0, count);
    return count;
  }
  uint32_t write(const void* bytes, uint32_t length, uint32_t) override {
    const auto* frame = static_cast<const uint8_t*>(bytes);
    const uint8_t command = frame[1] == 'b' ? frame[3] : frame[4];
    std::string answer = "J1";
    if (command == 1) answer += replyFrame(129, "ver_2.1.0");
    if (command == 104) answer += replyFrame(232, "ver_9.4.0");
    if (command == 102) answer += replyFrame(230, std::string(5, '\0'));
    if (command == 5 && answerLocate_) {
      // 2024-05-06 12:34:56, every validity flag.
      const uint8_t record[] = {0x18, 0x05, 0x06, 0x00, 0xb0, 0xf0, 0x0a, 0x1d,
                                0xc6, 0xec, 0x02, 0x0a, 0xa3, 0x29, 0x00, 0x3f};
      answer += replyFrame(133, std::string(reinterpret_cast<const char*>(record), sizeof record));
    }
    if (command == 5) locating = true;
    if (command == 6) stopped = Clock::now().time_since_epoch().count();
    std::lock_guard<std::mutex> hold(mutex_);
    pending_ += answer;
    return length;
  }

  std::atomic<bool> locating{false};
  // When the stop command came (Clock ticks); 0 before.
  std::atomic<Clock::rep> stopped{0};

 private:
  bool answerLocate_;
  std::atomic<bool> open_{true};
  std::mutex mutex_;
  std::string pending_;
};

// A client of one vehicle "Truck" (id 1) whose devices are ServerDoubles.
struct ClientRig {
  explicit ClientRig(bool answerLocate) {
    std::filesystem::create_directories(folder);
    write(folder + "/settings.xml",
          "<?xml version=\"1.0\"?>\n<settings><TRACKING><server_ip_name>127.0.0.1</server_ip_name><server_port>1</server_port>"
          "<server_user_name>fleet</server_user_name><server_password>155,7,65,92</server_password>"
          "<password_key>1,2,3,4,5,6,7,8,9</password_key></TRACKING></settings>");
    write(folder + "/vehicles.xml",
          "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>1</max_vehicle_id><vehicle><id>1</id><name>/Truck</name>"
          "<hardware>ZQB</hardware><property><id>__UNIT_ID</id><value>12-345-67890-AB12</value></property>"
          "</vehicle></vehicles>");
    settings.open(platform::utf8ToUtf16(folder + "/settings.xml"));
    platform::setClockSource(&clock);
    client = std::make_unique<tracking::Tracking>(
        settings, platform::utf8ToUtf16(folder + "/user.xml"), platform::utf8ToUtf16(folder + "/vehicles.xml"),
        platform::utf8ToUtf16(folder + "/vhl"),
        [this, answerLocate](const tracking::TrackingConnection&, const std::function<bool()>&) {
          auto device = std::make_unique<ServerDouble>(answerLocate);
          server = device.get();
          return std::unique_ptr<device::ADevice>(std::move(device));
        });
  }
  ~ClientRig() {
    client.reset();
    platform::setClockSource(nullptr);
    std::filesystem::remove_all(folder);
  }
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string folder = std::filesystem::temp_directory_path() / ("tracking_bench_" + std::to_string(getpid()));
  platform::ManualClock clock;
  beacon::Doc settings;
  std::unique_ptr<tracking::Tracking> client;
  // Set by the worker when it opens the line.
  std::atomic<ServerDouble*> server{nullptr};

  // The line of the request just started.
  ServerDouble& opened() {
    while (server == nullptr) std::this_thread::yield();
    return *server;
  }
};

void BM_StopWhileWaitingForAReply(benchmark::State& state) {
  ClientRig rig(false);
  for (auto _ : state) {
    rig.server = nullptr;
    if (rig.client->startTracking(true, 1) != tracking::kTrackingStarted) {
      state.SkipWithError("not started");
      break;
    }
    while (!rig.opened().locating) std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    rig.client->stopTracking();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_StopWhileWaitingForAReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartAndLocateOnce(benchmark::State& state) {
  ClientRig rig(true);
  for (auto _ : state) {
    rig.server = nullptr;
    const Clock::time_point start = Clock::now();
    if (rig.client->startTracking(false, 1) != tracking::kTrackingStarted) {
      state.SkipWithError("not started");
      break;
    }
    ServerDouble& server = rig.opened();
    while (server.stopped == 0) std::this_thread::yield();
    const Clock::time_point stopped{Clock::duration(server.stopped.load())};
    state.SetIterationTime(std::chrono::duration<double>(stopped - start).count());
    rig.client->stopTracking();
  }
}
BENCHMARK(BM_StartAndLocateOnce)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
