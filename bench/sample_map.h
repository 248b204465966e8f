// The sample atlas of the build tree (sample/liechtenstein) after the
// start-up selection, with a frame core of 800 x 480 on the map view's
// default projection, as `ambrel-dev map-render` sets it up; made once per
// run and shared by the frame benchmarks.
#ifndef AMBREL_BENCH_SAMPLE_MAP_H_
#define AMBREL_BENCH_SAMPLE_MAP_H_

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

namespace benchsupport {

struct SampleMap {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 480;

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
    core.setViewportSize(kWidth, kHeight);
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

inline SampleMap& sampleMap() {
  static SampleMap map;
  return map;
}

// Vaduz at scale 4,000.
inline const TmPoint<int> kVaduz{34282066, 169701430};
constexpr std::int32_t kVaduzScale = 4000;

}  // namespace benchsupport

#endif  // AMBREL_BENCH_SAMPLE_MAP_H_
