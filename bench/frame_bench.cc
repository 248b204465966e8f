// Whole map frames of the sample atlas (build tree's sample/liechtenstein)
// drawn by the frame core, as `ambrel-dev map-render` draws them, warm.
// Targets: Vaduz at 800 x 480 and scale 4,000: level 3 <= 15 ms, level 2
// <= 8 ms; the whole country at 66,000: level 3 <= 30 ms. The Vaduz level-3
// frame labelled as the program labels it (a style resolver over the
// sample's search configuration and database) within 1.5 x the unlabelled
// one of the same run. The Moving pair draws Vaduz with its centre moved
// about two pixels to and fro each frame, so that nothing kept for an
// unchanged view (screen points, placed labels) serves: a scrolling map.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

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
BENCHMARK(BM_VaduzLevel3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountryLevel3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3Labelled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel3LabelledMoving)->Unit(benchmark::kMillisecond);

}  // namespace
