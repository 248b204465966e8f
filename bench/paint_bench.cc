// The paint context's categories and the overlays: a line category of 1,500
// lines of widths 1-10 and an area category of 400 polygons on a 640 x 480
// frame, the horizon at 800 x 480 and one route arrow of 50 points (a
// manoeuvre's arrow, about 250 x 100 pixels), and clearing an 800 x 480
// frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mapdata/ViewBase.h"
#include "render/accessor_arrows.h"
#include "render/accessor_horizon.h"
#include "render/canvas.h"
#include "render/draw_holder.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/font_pool.h"

namespace {

using P = TmPoint<int>;

// A view for the accessors to draw with: they get its state, and its entity callback just answers
// true.
class BareView : public magma::ViewBase {
 public:
  bool processEntity() override { return true; }
};

// paint is built on pool, so pool is declared before it. The canvas gets its size before it is
// attached; attaching with true also clears it, the step that BM_ClearFrame800x480 times by
// itself.
struct Frame {
  Frame(std::int32_t width, std::int32_t height) {
    canvas.begin(width, height);
    paint.attachTarget(canvas, true);
  }
  ptolemaios::FontPool pool;
  ptolemaios::MemoryCanvas canvas;
  ptolemaios::Eclipse paint{pool};
};

// A farm of `classes` classes of `kind`; line class c is c + 1 pixels wide,
// joins and ends alternating.
std::unique_ptr<ptolemaios::DrawerFarm> farmOf(ptolemaios::FontPool& pool, std::int32_t kind, std::int32_t classes) {
  auto farm = std::make_unique<ptolemaios::DrawerFarm>(1);
  for (std::int32_t c = 0; c < classes; ++c) {
    auto drawer = std::make_unique<ptolemaios::Drawer>(pool, kind, ptolemaios::drawer_purpose::kMain, c);
    if (kind == ptolemaios::drawer_kind::kLine) {
      drawer->setStyleValue(103, c + 1);
      drawer->setStyleValue(104, c + 1);
      drawer->setStyleValue(106, c % 2);
      drawer->setStyleValue(107, c % 4);
    }
    // Each class is lighter by 0x10 in each channel. Class 9, the last in the line farm, gets
    // 0xB0D0F0; one more would carry from the blue byte into the green.
    drawer->setColour(200, nolt::Colour::fromRgbValue(0x204060 + 0x101010 * static_cast<std::uint32_t>(c)));
    farm->addDrawer(std::move(drawer));
  }
  farm->beginFrame(1000);
  return farm;
}

void fillHolder(crust::DrawHolder& holder, std::int32_t kind, std::int32_t count, std::int32_t classes,
                std::int32_t minPoints, std::int32_t maxPoints) {
  // The fixed seed gives the same geometry on each call, so timings can be compared between runs.
  std::mt19937 rng(38);
  std::vector<P> points;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t n = std::uniform_int_distribution<std::int32_t>(minPoints, maxPoints)(rng);
    points.clear();
    if (kind == ptolemaios::drawer_kind::kLine) {
      P p{std::uniform_int_distribution<std::int32_t>(0, 639)(rng), std::uniform_int_distribution<std::int32_t>(0, 479)(rng)};
      for (std::int32_t k = 0; k < n; ++k) {
        points.push_back(p);
        // A random walk of at most 40 pixels a step on either axis, held inside the 640 x 480
        // frame. Braced values are evaluated left to right, so the x step is drawn from rng before
        // the y step.
        p = {std::clamp(p.x + std::uniform_int_distribution<std::int32_t>(-40, 40)(rng), 0, 639),
             std::clamp(p.y + std::uniform_int_distribution<std::int32_t>(-40, 40)(rng), 0, 479)};
      }
    } else {
      double cx = std::uniform_int_distribution<std::int32_t>(0, 639)(rng);
      double cy = std::uniform_int_distribution<std::int32_t>(0, 479)(rng);
      for (std::int32_t k = 0; k < n; ++k) {
        // Even angles keep the corners in order round the centre while the radius varies from 10
        // to 40 pixels. Nothing is clamped here: a centre at x = 5 can put a corner at x = -35.
        double a = 6.283185307 * k / n;
        double r = std::uniform_int_distribution<std::int32_t>(10, 40)(rng);
        points.push_back({static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a))});
      }
      // The first corner is repeated to close the ring, so 8 to 16 corners make 9 to 17 points.
      points.push_back(points.front());
    }
    magma::MpvData record;
    record.category = 1;
    record.entity = static_cast<std::uint16_t>(i + 1);
    record.modelClass = static_cast<std::uint8_t>(i % classes);
    record.geometryKind = kind;
    // This points into the vector that the next pass refills, so it is valid only until then.
    record.points = points.data();
    record.pointCount = static_cast<std::int32_t>(points.size());
    holder.addEntity(record, false);
  }
  holder.sort();
}

void BM_PaintLineCategory(benchmark::State& state) {
  Frame frame(640, 480);
  auto farm = farmOf(frame.pool, ptolemaios::drawer_kind::kLine, 10);
  crust::DrawHolder holder(1, ptolemaios::drawer_kind::kLine);
  fillHolder(holder, ptolemaios::drawer_kind::kLine, 1500, 10, 8, 8);
  // Each iteration paints over the last one's pixels without clearing, so only the category's
  // drawing is timed.
  for (auto _ : state) holder.draw(*farm, frame.paint);
}
BENCHMARK(BM_PaintLineCategory)->Unit(benchmark::kMillisecond);

void BM_PaintAreaCategory(benchmark::State& state) {
  Frame frame(640, 480);
  auto farm = farmOf(frame.pool, ptolemaios::drawer_kind::kArea, 6);
  crust::DrawHolder holder(1, ptolemaios::drawer_kind::kArea);
  fillHolder(holder, ptolemaios::drawer_kind::kArea, 400, 6, 8, 16);
  for (auto _ : state) holder.draw(*farm, frame.paint);
}
BENCHMARK(BM_PaintAreaCategory)->Unit(benchmark::kMillisecond);

void BM_Horizon(benchmark::State& state) {
  Frame frame(800, 480);
  BareView view;
  view.setTiltedView(true);
  view.setRedrawLevel(2);
  ptolemaios::AccessorHorizon horizon;
  for (auto _ : state) horizon.draw(frame.paint, frame.paint.renderer(), view);
}
BENCHMARK(BM_Horizon)->Unit(benchmark::kMicrosecond);

void BM_Arrow50Points(benchmark::State& state) {
  Frame frame(640, 480);
  BareView view;
  // The projection, viewport and state are set before projectionQuery, which needs them to turn
  // screen points into map points.
  view.setProjection("[Null()]", {-1000000, -1000000, 1000000, 1000000});
  view.setViewportSize(640, 480);
  view.setViewState(P{0, 0}, 1000, 0.0);
  view.setRedrawLevel(2);
  std::vector<P> map;
  for (std::int32_t i = 0; i < 50; ++i) {
    // The wave runs over x 200 to 445 and y 191 to 289. projectionQuery converts the point in
    // place, so what is pushed is a map position despite the variable's name.
    P screen{200 + i * 5, 240 + static_cast<int>(50 * std::sin(i * 0.12))};
    view.projectionQuery(screen, magma::ViewBase::kScreenToMap);
    map.push_back(screen);
  }
  ptolemaios::AccessorArrows arrows;
  arrows.addArrow(geometry::VectorC(map), 20, nolt::Colour::fromRgb(192, 96, 0), 120);
  for (auto _ : state) arrows.draw(frame.paint, frame.paint.renderer(), view);
}
BENCHMARK(BM_Arrow50Points)->Unit(benchmark::kMicrosecond);

// A full repaint's clearing of the frame to the background, after a pass
// over 8 MB of other memory (the rest of a navigating frame's work) has
// pushed the frame out of the core's own cache. The pass is timed apart.
void BM_ClearFrame800x480(benchmark::State& state) {
  Frame frame(800, 480);
  std::vector<std::uint32_t> other(std::size_t{2} << 20);
  for (auto _ : state) {
    state.PauseTiming();
    // Steps of 16 four-byte words touch one word in each 64 bytes, a common cache line size, which
    // is enough to bring in the whole line.
    for (std::size_t i = 0; i < other.size(); i += 16) other[i] += frame.canvas.pixels[i % 4096];
    state.ResumeTiming();
    frame.paint.attachTarget(frame.canvas, true);
    // Makes the compiler assume that the pixels are read here, so it cannot drop the clearing as
    // unused writes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearFrame800x480)->Unit(benchmark::kMicrosecond);

}  // namespace
