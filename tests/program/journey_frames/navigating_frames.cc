// Writes the screen of the program navigating the sample journey in this
// process, drawn as the navigating frame benchmark draws it
// (bench/navigating_journey.h), at chosen seconds of the replay, for the
// check against the running program's snapshots
// (ambrel_navigating_frames_test.py).
//
//   navigating_frames FOLDER SECOND...
//
// writes into FOLDER the journey's inputs (settings.xml, last_pts.nn2.xml,
// clock_start.txt), which the program is to run with as well, and
// frame_<SECOND>.png after each SECOND (ascending, from 1) of the clock.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "navigating_journey.h"
#include "png/png_writer.h"

int main(int argc, char** argv) {
  using benchsupport::JourneyInputs;
  if (argc < 3) {
    std::fprintf(stderr, "usage: navigating_frames FOLDER SECOND...\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> seconds;
  for (int i = 2; i < argc; ++i) {
    const int second = std::atoi(argv[i]);
    if (second < 1 || (!seconds.empty() && second <= seconds.back()) ||
        second >= benchsupport::NavigatingJourney::fixCount()) {
      std::fprintf(stderr, "navigating_frames: %s: expected ascending seconds within the journey\n", argv[i]);
      return 2;
    }
    seconds.push_back(second);
  }
  std::ofstream(folder + "/" + JourneyInputs::kSettingsFile, std::ios::binary) << JourneyInputs::settings();
  std::ofstream(folder + "/" + JourneyInputs::kPointsFile, std::ios::binary) << JourneyInputs::routingPoints();
  std::ofstream(folder + "/clock_start.txt") << JourneyInputs::kClockStartText << "\n";
  benchsupport::NavigatingJourney journey;
  int now = 0;
  for (int second : seconds) {
    for (; now < second; ++now) journey.nextSecond();
    const std::vector<std::uint32_t> screen = journey.screen();
    const std::string path = folder + "/frame_" + std::to_string(second) + ".png";
    if (!png::writePngFile(path, platform::systemMetric(platform::kCxScreen),
                           platform::systemMetric(platform::kCyScreen), screen.data())) {
      std::fprintf(stderr, "navigating_frames: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
