// Whole map frames of the sample atlas (build tree's sample/liechtenstein)
// drawn by the frame core, as `ambrel-dev map-render` draws them, warm.
// Targets: Vaduz at 800 x 480 and scale 4,000: level 3 <= 15 ms, level 2
// <= 8 ms; the whole country at 66,000: level 3 <= 30 ms. The Vaduz level-3
// frame labelled as the program labels it (a style resolver over the
// sample's search configuration and database) within 1.5 x the unlabelled
// one of the same run. The Moving pair draws Vaduz with its centre moved
// about two pixels to and fro each frame, so that nothing kept for an
// unchanged view (screen points, placed labels) serves: a scrolling map.
// The Navigating pair drives the sample journey (Vaduz to Malbun, a fix a
// second) heading-up with automatic zoom, one frame per fix: the map turns
// by the course and every label's angle changes from frame to frame; the
// labelled frame <= 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/ambrel-dev/search_resources.h"
#include "render/style_resolver.h"
#include "sample_map.h"

namespace {

using benchsupport::SampleMap;
using benchsupport::sampleMap;

// A second sample map whose core lays out labels through the resolver.
struct LabelledMap {
  LabelledMap() : search(std::string(AMBREL_SAMPLE_DIR) + "/atlas.xml") {
    resolver.bind(map.atlas, &search.base, &search.config);
    map.core.setLabelLayer(&resolver);
  }

  // Both outlive the core, whose label layer uses them.
  ambrel_dev::SearchResources search;
  StyleResolver resolver;
  SampleMap map;
};

void drawFrames(benchmark::State& state, SampleMap& map, TmPoint<int> centre, std::int32_t scale,
                std::int32_t level) {
  map.core.setViewState(centre, scale, 0.0);
  map.core.setRedrawLevel(3);
  map.core.draw();  // warm: loaded holders and caches
  for (auto _ : state) {
    map.core.setRedrawLevel(level);
    map.core.draw();
  }
}

// Level-3 frames scrolling east and back: each frame's centre kStep map
// units (about two pixels) from the last one's, turning after kSteps.
void drawMovingFrames(benchmark::State& state, SampleMap& map, TmPoint<int> centre, std::int32_t scale) {
  constexpr std::int32_t kStep = 100;
  constexpr std::int32_t kSteps = 50;
  map.core.setViewState(centre, scale, 0.0);
  map.core.setRedrawLevel(3);
  map.core.draw();
  std::int32_t frame = 0;
  for (auto _ : state) {
    frame = (frame + 1) % (2 * kSteps);
    const std::int32_t offset = kStep * (frame <= kSteps ? frame : 2 * kSteps - frame);
    map.core.setViewState(TmPoint<int>{centre.x + offset, centre.y}, std::nullopt, std::nullopt);
    map.core.setRedrawLevel(3);
    map.core.draw();
  }
}

// One fix of the journey: the position in map units (milliarcseconds),
// the speed in km/h, the course in degrees and the metres along the
// journey to its next turn (below).
struct JourneyFix {
  TmPoint<int> position;
  double speed = 0;
  double course = 0;
  double metresToTurn = 0;
};

// Degrees in the NMEA form DDDMM.MMMM, negative for S and W.
double nmeaDegrees(const std::string& field, const std::string& hemisphere) {
  const double value = std::stod(field);
  const double degrees = std::floor(value / 100) + std::fmod(value, 100) / 60;
  return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

// The RMC fixes of the sample journey. A fix's next turn, standing in for
// the route's next manoeuvre that the automatic zoom looks at, is the
// first later fix whose course is 45 degrees or more off its own.
std::vector<JourneyFix> readJourney() {
  const std::string path = std::string(AMBREL_PROGRAM_DIR) + "/nmea/vaduz-malbun.nmea";
  std::ifstream in(path);
  std::vector<JourneyFix> fixes;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("$GPRMC,", 0) != 0) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (fields.size() < 9 || fields[2] != "A") continue;
    JourneyFix fix;
    fix.position = {static_cast<int>(std::lround(nmeaDegrees(fields[5], fields[6]) * 3600000)),
                    static_cast<int>(std::lround(nmeaDegrees(fields[3], fields[4]) * 3600000))};
    fix.speed = std::stod(fields[7]) * 1.852;
    fix.course = std::stod(fields[8]);
    fixes.push_back(fix);
  }
  if (fixes.size() < 100) {
    std::fprintf(stderr, "%s: no journey\n", path.c_str());
    std::abort();
  }
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    for (std::size_t j = i + 1; j < fixes.size(); ++j) {
      const double turn = std::fabs(std::remainder(fixes[j].course - fixes[i].course, 360.0));
      fixes[i].metresToTurn += fixes[j - 1].speed / 3.6;  // a fix a second
      if (turn >= 45) break;
    }
  }
  return fixes;
}

// One frame per fix as the navigating program draws it: the view follows
// the car heading-up (the car at the bottom middle, above the navigation
// panel, the map turned by the course) and zooms as its automatic zoom
// does: a step out (7/4) when the road ahead (7 seconds at the speed plus
// the way to the next turn) leaves the part above the panel, a step in
// (4/7) when twice that fits.
const std::vector<JourneyFix>& journey() {
  static const std::vector<JourneyFix> fixes = readJourney();
  return fixes;
}

void drawNavigatingFrames(benchmark::State& state, SampleMap& map) {
  const std::vector<JourneyFix>& fixes = journey();
  constexpr std::int32_t kPanel = 68;
  constexpr std::int32_t kCarX = SampleMap::kWidth / 2;
  constexpr std::int32_t kCarY = SampleMap::kHeight - 28 - kPanel;
  const geometry::Box car{kCarX, kCarY, kCarX, kCarY};
  std::size_t next = 0;
  auto step = [&] {
    const JourneyFix& fix = fixes[next];
    next = (next + 1) % fixes.size();
    map.core.followPosition(fix.position, car, -fix.course * std::numbers::pi / 180);
    const std::int32_t scale = map.core.viewState().scale;
    const double visible = (SampleMap::kHeight - kPanel) * (scale / 1000.0);
    const double lookAhead = fix.speed / 3.6 * 7 + fix.metresToTurn;
    if (lookAhead > visible && visible < 1000) {
      map.core.setViewState(std::nullopt, scale * 7 / 4, std::nullopt);
    } else if (lookAhead * 2 < visible) {
      map.core.setViewState(std::nullopt, scale * 4 / 7, std::nullopt);
    }
    map.core.setRedrawLevel(3);
    map.core.draw();
  };
  map.core.setViewState(fixes.front().position, benchsupport::kVaduzScale, 0.0);
  for (std::size_t i = 0; i < 20; ++i) step();  // warm: loaded holders, fonts
  for (auto _ : state) step();
}

using benchsupport::kVaduz;
// The middle of the country (about 9.5535 E, 47.159 N).
const TmPoint<int> kCountry{34392600, 169772400};

void BM_VaduzLevel3(benchmark::State& state) { drawFrames(state, sampleMap(), kVaduz, 4000, 3); }
void BM_VaduzLevel2(benchmark::State& state) { drawFrames(state, sampleMap(), kVaduz, 4000, 2); }
void BM_CountryLevel3(benchmark::State& state) { drawFrames(state, sampleMap(), kCountry, 66000, 3); }
LabelledMap& labelledMap() {
  static LabelledMap map;
  return map;
}

void BM_VaduzLevel3Labelled(benchmark::State& state) { drawFrames(state, labelledMap().map, kVaduz, 4000, 3); }
void BM_VaduzLevel3Moving(benchmark::State& state) { drawMovingFrames(state, sampleMap(), kVaduz, 4000); }
void BM_VaduzLevel3LabelledMoving(benchmark::State& state) {
  drawMovingFrames(state, labelledMap().map, kVaduz, 4000);
}
void BM_NavigatingFrame(benchmark::State& state) { drawNavigatingFrames(state, sampleMap()); }
void BM_NavigatingFrameLabelled(benchmark::State& state) { drawNavigatingFrames(state, labelledMap().map); }
BENCHMARK(BM_VaduzLevel3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountryLevel3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3Labelled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3LabelledMoving)->Unit(benchmark::kMillisecond);
// Each run draws the whole journey once (a frame per iteration).
BENCHMARK(BM_NavigatingFrame)->Unit(benchmark::kMillisecond)->Iterations(journey().size());
BENCHMARK(BM_NavigatingFrameLabelled)->Unit(benchmark::kMillisecond)->Iterations(journey().size());

}  // namespace
