// The program navigating the sample journey (Vaduz to Malbun, a fix a
// second), in this process as the program runs it: the application over the
// sample atlas with the sample's default settings (automatic zoom on), the
// route Vaduz - Malbun found from the routing points' file as Find route
// finds it, the journey replayed by the GPS hub as the driver's
// "gps-replay" starts it and navigation switched on as Navigate does, all
// on a manual clock. Each second of that clock brings one fix, which the
// hub hands to its listeners, the last of which refreshes the map: the
// route highlighted, the car's track and symbol, the POIs and the labels in
// a view that follows the car heading-up.
//
// The frame benchmark times those refreshes; a test compares the composed
// screen at chosen fixes with the running program's snapshots
// (tests/program/ambrel_navigating_frames_test.py), which take the same
// steps through its test driver.
#ifndef AMBREL_BENCH_NAVIGATING_JOURNEY_H_
#define AMBREL_BENCH_NAVIGATING_JOURNEY_H_

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "program/KorvaneApplication.h"
#include "screens/GpsTmcGui.h"
#include "program_process.h"

namespace benchsupport {

// The journey's inputs, which the test hands the running program as well:
// the user's settings (the sample's defaults, no drivers' warning), the
// routing points, the log and the clock's start (the journey's own first
// second, local time).
struct JourneyInputs {
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string settings() {
    std::string text = read(std::string(AMBREL_SAMPLE_DIR) + "/settings_def.xml");
    text.replace(text.find("</APP>"), 0, "<warn_drivers>no</warn_drivers>");
    return text;
  }
  // Vaduz (OSM node 6252) and Malbun (node 35587), latitude and longitude
  // in milliseconds of arc.
  static std::string routingPoints() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<routing_points><default_set>"
           "<departure><lat>169699872</lat><lon>34281198</lon></departure>"
           "<destination><lat>169570409</lat><lon>34592175</lon></destination>"
           "</default_set></routing_points>\n";
  }
  static std::string log() { return std::string(AMBREL_PROGRAM_DIR) + "/nmea/vaduz-malbun.nmea"; }
  // As AMBREL_CLOCK_START gives it, and as the driver reads that.
  static constexpr char kClockStartText[] = "2007-09-15T12:00:00";
  static time_t clockStart() {
    std::tm tm{};
    tm.tm_year = 2007 - 1900;
    tm.tm_mon = 9 - 1;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  // The user's settings and routing points as the program reads them.
  static constexpr char kSettingsFile[] = "settings.xml";
  static constexpr char kPointsFile[] = "last_pts.nn2.xml";
};

class NavigatingJourney {
 public:
  // The application measuring the processor time of its map refreshes.
  class Program : public korvane::KorvaneApplication {
   public:
    using KorvaneApplication::KorvaneApplication;
    void refreshMap() override {
      const double start = threadSeconds();
      KorvaneApplication::refreshMap();
      if (timing) frameSeconds.push_back(threadSeconds() - start);
    }
    static double threadSeconds() {
      timespec t;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    bool timing = false;
    std::vector<double> frameSeconds;
  };

  // Installs the clock, makes the process's environment and the user's
  // files and builds the application; then Find route, the replay and
  // Navigate. The first fix is due 150 ms later. One journey per process:
  // the display and the clock are the process's.
  NavigatingJourney() : clock_(JourneyInputs::clockStart()) {
    platform::setClockSource(&clock_);
    const std::string user = startProgramProcess();
    write(user + "/" + JourneyInputs::kSettingsFile, JourneyInputs::settings());
    write(user + "/" + JourneyInputs::kPointsFile, JourneyInputs::routingPoints());
    program_ = std::make_unique<Program>(std::vector<std::string>{});
    program_->findRoute();
    program_->gpsTmc()->replayCommand(JourneyInputs::log());
    program_->toggleNavigation();
  }
  ~NavigatingJourney() {
    program_.reset();
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    platform::setClockSource(nullptr);
  }
  NavigatingJourney(const NavigatingJourney&) = delete;
  NavigatingJourney& operator=(const NavigatingJourney&) = delete;

  Program& program() { return *program_; }

  // One second of the clock as the driver's "wait 1000" passes it: the
  // queued messages run, then the clock steps to the next due timer (or the
  // second's end) and its messages run, and so on: the next fix replayed
  // and its frame drawn.
  void nextSecond() {
    const std::uint32_t end = clock_.tickCount() + 1000;
    for (;;) {
      platform::Message m;
      while (platform::peekMessage(m)) platform::dispatchMessage(m);
      const auto left = static_cast<std::int32_t>(end - clock_.tickCount());
      if (left <= 0) return;
      clock_.advance(std::min(static_cast<std::uint32_t>(left), platform::millisecondsToNextTimer()));
    }
  }
  // The journey's fixes (its RMC sentences, one a second). The replay ends
  // within the second of the last one, and the program then says so in a
  // message that waits for the user: a replay stops a second short of it.
  static int fixCount() {
    std::istringstream log(JourneyInputs::read(JourneyInputs::log()));
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.rfind("$GPRMC,", 0) == 0;
    return count;
  }

  // The screen as the driver's "snap" composes it, row by row (0xAARRGGBB).
  std::vector<std::uint32_t> screen() const {
    const int width = platform::systemMetric(platform::kCxScreen);
    const int height = platform::systemMetric(platform::kCyScreen);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    platform::compose(pixels.data(), width, height, width);
    return pixels;
  }

 private:
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  platform::VirtualClock clock_;
  std::unique_ptr<Program> program_;
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_NAVIGATING_JOURNEY_H_
