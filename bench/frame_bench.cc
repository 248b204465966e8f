// Whole map frames of the sample atlas (build tree's sample/liechtenstein)
// drawn by the frame core, as `ambrel-dev map-render` draws them, warm.
// Targets: Vaduz at 800 x 480 and scale 4,000: level 3 <= 15 ms, level 2
// <= 8 ms; the whole country at 66,000: level 3 <= 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "platform/text_codec.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"

namespace {

// The sample atlas after the start-up selection, with a frame core of
// 800 x 480 on the map view's default projection.
struct SampleMap {
  SampleMap()
      : atlas(platform::utf8ToUtf16(std::string(AMBREL_SAMPLE_DIR) + "/atlas.xml")),
        style(beacon::createDoc(1)),
        provider(categories),
        core(provider, canvas, setup) {
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    style->open(platform::utf8ToUtf16(std::string(AMBREL_SAMPLE_DIR) + "/style.xml"));
    categories.load(atlas, *style, true);
    provider.refresh(atlas, true);
    setup.load(atlas, atlas, *style, true, 0);
    core.setProjection("[Miller(0)]", atlas.bounds());
    core.setViewportSize(800, 480);
    core.rebuildHolders(false);
  }

  AtlasTree atlas;
  std::unique_ptr<beacon::Doc> style;
  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  crust::ViewCore core;
};

SampleMap& sampleMap() {
  static SampleMap map;
  return map;
}

void drawFrames(benchmark::State& state, TmPoint<int> centre, std::int32_t scale,
                std::int32_t level) {
  SampleMap& map = sampleMap();
  map.core.setViewState(centre, scale, 0.0);
  map.core.setRedrawLevel(3);
  map.core.draw();  // warm: loaded holders and caches
  for (auto _ : state) {
    map.core.setRedrawLevel(level);
    map.core.draw();
  }
}

const TmPoint<int> kVaduz{34282066, 169701430};
// The middle of the country (about 9.5535 E, 47.159 N).
const TmPoint<int> kCountry{34392600, 169772400};

void BM_VaduzLevel3(benchmark::State& state) { drawFrames(state, kVaduz, 4000, 3); }
void BM_VaduzLevel2(benchmark::State& state) { drawFrames(state, kVaduz, 4000, 2); }
void BM_CountryLevel3(benchmark::State& state) { drawFrames(state, kCountry, 66000, 3); }
BENCHMARK(BM_VaduzLevel3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaduzLevel2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountryLevel3)->Unit(benchmark::kMillisecond);

}  // namespace
