// "nmea" and "gps": the NMEA decoder and the GPS/TMC hub from the command
// line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "command.h"
#include "foundation/settings/doc.h"
#include "foundation/synchronization/thread.h"
#include "gps/GpsTmc.h"
#include "gps/NmeaDecoder.h"
#include "gps/TmcMessageBoard.h"
#include "gps_core/GpsFixRecord.h"
#include "numbers.h"
#include "plain_tmc_board.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace ambrel_dev {
namespace {

// "lon lat alt speed course date time sats fix", markers included.
void printFixFields(const GpsFixRecord& fix) {
  std::printf("%d %d %d %d %d %u %u %u %u\n", fix.longitude, fix.latitude, fix.altitude, fix.speed, fix.course,
              fix.date, fix.time, fix.satellites, fix.fix);
}

// nmea decode FILE: each line decoded alone, as its fix fields or "-".
int runNmea(const Arguments& args) {
  if (args.size() != 2 || args[0] != "decode") {
    std::fprintf(stderr, "usage: nmea decode FILE\n");
    return 2;
  }
  std::ifstream in(args[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", args[1].c_str());
    return 1;
  }
  protocol::NmeaDecoder decoder(true);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line += "\r\n";
    protocol::RangeList ranges;
    uint32_t done = 0;
    auto fix = static_cast<const GpsFixRecord*>(
        decoder.decode(reinterpret_cast<const unsigned char*>(line.data()),
                       static_cast<uint32_t>(line.size()), ranges, done));
    if (fix == nullptr) {
      std::printf("-\n");
      continue;
    }
    printFixFields(*fix);
  }
  return 0;
}

// Prints what the hub's listeners hear, each line flushed at once.
class Watcher : public gpstmc::AGpsTmc::AGpsDataEvent {
 public:
  void onGpsData(const GpsFixRecord* fix) override {
    std::printf("fix ");
    printFixFields(*fix);
    std::fflush(stdout);
  }
  void onStateChanged(const int* state) override { say("state " + std::to_string(*state)); }

  static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
};

// One of the hub's events: printed, and remembered.
class HeardEvent : public gpstmc::AGpsTmc::AGpsEvent {
 public:
  explicit HeardEvent(const char* line) : line_(line) {}
  void onEvent() override {
    Watcher::say(line_);
    heard = true;
  }
  bool heard = false;

 private:
  const char* line_;
};

constexpr char kGpsUsage[] = "usage: gps watch SETTINGS [--seconds S] [--replay FILE] [--speed N]\n";

// gps watch SETTINGS [--seconds S] [--replay FILE] [--speed N]: runs the
// hub over the settings document, live or replaying FILE at factor N, and
// prints what its listeners hear until S seconds passed or the replay
// ended; exit 1 when the replay gave no fix.
int runGps(const Arguments& args) {
  int64_t seconds = 60;
  int64_t speed = 1;
  std::string replay;
  bool good = args.size() >= 2 && args[0] == "watch" && args.size() % 2 == 0;
  for (size_t i = 2; good && i + 1 < args.size(); i += 2) {
    if (args[i] == "--seconds") {
      good = parseNumber(args[i + 1], 0, 86400, seconds);
    } else if (args[i] == "--speed") {
      good = parseNumber(args[i + 1], 0, 1000, speed);
    } else if (args[i] == "--replay") {
      replay = args[i + 1];
    } else {
      good = false;
    }
  }
  if (!good) {
    std::fputs(kGpsUsage, stderr);
    return 2;
  }
  std::unique_ptr<beacon::Doc> settings = beacon::createDoc(1);
  if (!settings->open(platform::utf8ToUtf16(args[1]))) {
    std::fprintf(stderr, "gps watch: cannot read the settings %s\n", args[1].c_str());
    return 1;
  }

  IdentityTranslator translator;
  gpstmc::GpsTmc hub(*settings, std::make_unique<gpstmc::RealSourceFactory>(),
                     std::make_unique<rdstmc::TmcMessageBoard>(plainTmcProcessor(translator)));
  Watcher watcher;
  HeardEvent timeout("timeout");
  HeardEvent cannotConnect("cannot connect");
  HeardEvent replayed("replayed");
  hub.addGpsListener(&watcher);
  hub.setTimeoutListener(&timeout);
  hub.setCantConnectListener(&cannotConnect);
  hub.setReplayedListener(&replayed);
  if (replay.empty()) {
    hub.setMode(1, u"");
  } else {
    hub.setReplaySpeed(static_cast<int>(speed));
    hub.setMode(2, platform::utf8ToUtf16(replay));
    if (hub.state() != 2) {
      std::fprintf(stderr, "gps watch: cannot replay %s\n", replay.c_str());
      return 1;
    }
  }

  const uint32_t start = platform::tickCount();
  const uint32_t limit = static_cast<uint32_t>(seconds) * 1000;
  const bool replaying = !replay.empty();
  while (platform::tickCount() - start < limit && !(replaying && (replayed.heard || timeout.heard))) {
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
    synchronization::sleep(10);
  }
  hub.removeGpsListener(&watcher, false);
  if (replaying && timeout.heard) {
    std::fprintf(stderr, "gps watch: no GGA, RMC or VTG sentence in %s\n", replay.c_str());
    return 1;
  }
  return 0;
}

const Registration kNmea("nmea", "nmea decode FILE   decode each NMEA line alone", runNmea);
const Registration kGps("gps", "gps watch SETTINGS [--seconds S] [--replay FILE] [--speed N]", runGps);

}  // namespace
}  // namespace ambrel_dev
