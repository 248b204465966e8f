// Tours over a map frame: one tour of 500 positions drawn, the level-1
// repaint of an 800 x 480 frame (saved frame restored, two tours of 500
// positions with turned heads and labels), and the full repaint's part (the
// frame kept as the saved one, the tours drawn), on the Miller view of a box
// around London. The label fonts are the system's DejaVu files
// (fonts-dejavu-core), found with fc-match.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "mapdata/ViewBase.h"
#include "font_folder.h"
#include "platform/text_codec.h"
#include "render/accessor_tour.h"
#include "render/canvas.h"
#include "render/eclipse.h"
#include "render/font_pool.h"
#include "render/tour_list.h"

namespace {

using P = TmPoint<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kPositions = 500;

class BareView : public magma::ViewBase {
 public:
  bool processEntity() override { return true; }
};

// A frame with the map view, the tour list and its accessor; tour i winds
// across the frame with 500 positions about 1.5 pixels apart, marked every
// dot spacing, its head turned by 30 degrees and labelled.
struct Scene {
  explicit Scene(int tours) {
    pool.fonts.addFontFolder(platform::utf8ToUtf16(benchfonts::dejaVuFolder()));
    pool.fonts.discoverFonts();
    canvas.begin(kWidth, kHeight);
    paint.attachTarget(canvas, true);
    view.setProjection("[Miller(0)]", {-1800000, 184680000, 1080000, 186120000});
    view.setViewportSize(kWidth, kHeight);
    view.setViewState();
    for (int t = 0; t < tours; ++t) {
      list.addTour(42 + t, 0);
      for (int i = 0; i < kPositions; ++i) {
        P p{40 + i * 3 / 2, 140 + 180 * t + static_cast<int>(60 * std::sin(i / 40.0))};
        view.projectionQuery(p, magma::ViewBase::kScreenToMap);
        list.addPosition(42 + t, p, 0, 0, 1);
      }
      list.setTourProperty(42 + t, "tourheadangle", u"30");
      list.setTourProperty(42 + t, "tourlabel", t == 0 ? u"Vehicle 42" : u"Vehicle 43");
    }
    list.setClip(view);
  }
  ptolemaios::FontPool pool;
  ptolemaios::MemoryCanvas canvas;
  ptolemaios::Eclipse paint{pool};
  BareView view;
  ptolemaios::TourList list{pool};
};

void BM_TourDraw500(benchmark::State& state) {
  Scene scene(1);
  ptolemaios::Tour& tour = *scene.list.tours()[0];
  for (auto _ : state) {
    tour.draw(scene.paint, scene.view);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TourDraw500)->Unit(benchmark::kMicrosecond);

void BM_LevelOneRepaint800x480(benchmark::State& state) {
  Scene scene(2);
  ptolemaios::AccessorTour accessor(scene.list);
  scene.view.setRedrawLevel(2);
  accessor.draw(scene.paint, scene.paint.renderer(), scene.view);
  for (auto _ : state) {
    scene.view.setRedrawLevel(1);
    accessor.draw(scene.paint, scene.paint.renderer(), scene.view);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LevelOneRepaint800x480)->Unit(benchmark::kMicrosecond);

// What the accessor adds to each full repaint, as while navigating: the map
// frame taken as the saved one and the tours drawn over it.
void BM_FullRepaint800x480(benchmark::State& state) {
  Scene scene(2);
  ptolemaios::AccessorTour accessor(scene.list);
  for (auto _ : state) {
    scene.view.setRedrawLevel(2);
    accessor.draw(scene.paint, scene.paint.renderer(), scene.view);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRepaint800x480)->Unit(benchmark::kMicrosecond);

}  // namespace
