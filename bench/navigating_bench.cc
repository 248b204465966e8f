// The navigating frame over the sample journey as the program draws it
// (bench/navigating_journey.h): the route highlighted, the car's track and
// symbol, the POIs and the labels, in a view that follows the car
// heading-up with automatic zoom. One run replays the whole journey, a fix
// a second on the manual clock, and times each map refresh on this thread
// (the map screen rendered, then composed and presented). Targets: frame_med_ms
// <= 2 and frame_p90_ms <= 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "navigating_journey.h"

namespace {

// The value below which `share` of the sorted samples lie (nearest rank).
double rank(std::vector<double> samples, double share) {
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(at, 1, samples.size()) - 1];
}

void BM_NavigatingJourney(benchmark::State& state) {
  static benchsupport::NavigatingJourney journey;
  benchsupport::NavigatingJourney::Program& program = journey.program();
  const int fixes = benchsupport::NavigatingJourney::fixCount();
  for (auto _ : state) {
    // The first fixes warm the holders, fonts and caches.
    constexpr int kWarm = 20;
    for (int second = 0; second < kWarm; ++second) journey.nextSecond();
    program.timing = true;
    for (int second = kWarm; second < fixes - 1; ++second) journey.nextSecond();
    program.timing = false;
  }
  const std::vector<double>& frames = program.frameSeconds;
  if (frames.empty()) return state.SkipWithError("no frame drawn");
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["frame_med_ms"] = rank(frames, 0.5) * 1e3;
  state.counters["frame_p90_ms"] = rank(frames, 0.9) * 1e3;
}
// The journey is replayed once per process.
BENCHMARK(BM_NavigatingJourney)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
