// The Vaduz frame of the sample atlas (800 x 480, scale 4,000) side by side
// with Cairo drawing the same frame's geometry, both from the projected
// geometry to the frame's pixels. Ours: the frame core's level-2 draw, the
// repaint from its loaded holders, whose points are already projected: the
// frame cleared to the background, then every category's areas, lines
// (wide strokes with joins and caps, stamps, outlines), icons and texts
// drawn and composed with its colours and opacity. Cairo: the background
// painted, then the areas and lines that frame's paint context received
// (the geometry `ambrel-dev map-render --dump-geometry` writes) onto an
// ARGB32 image surface without anti-aliasing (our renderer has none): runs
// of areas of one colour filled together even-odd, each line stroked alone
// with its width, round joins and caps, each with its category's opacity.
// Ours thus does a little more (icons and texts). Loading, decoding and
// projecting the plot data, which only ours has to do, are timed by
// frame_bench (BM_VaduzLevel3).
// Each iteration draws one frame of ours and one of Cairo's in turn
// (side_by_side.h); ratio > 1 means ours is faster. Target: ours >= 3 x.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstddef>

#include "render/eclipse.h"
#include "render/geometry_record.h"
#include "sample_map.h"
#include "side_by_side.h"

namespace {

using benchsupport::SampleMap;
using ptolemaios::GeometryRecord;
using ptolemaios::RecordedShape;

// The Vaduz frame drawn once, warm, and its geometry recorded.
const GeometryRecord& vaduzGeometry() {
  static const GeometryRecord record = [] {
    SampleMap& map = benchsupport::sampleMap();
    map.core.setViewState(benchsupport::kVaduz, benchsupport::kVaduzScale, 0.0);
    map.core.setRedrawLevel(3);
    map.core.draw();
    GeometryRecord out;
    map.core.paint().setRecord(&out);
    map.core.setRedrawLevel(3);
    map.core.draw();
    map.core.paint().setRecord(nullptr);
    return out;
  }();
  return record;
}

void setSource(cairo_t* cr, const RecordedShape& shape) {
  cairo_set_source_rgba(cr, shape.colour.red() / 255.0, shape.colour.green() / 255.0, shape.colour.blue() / 255.0,
                        shape.opacity / 255.0);
}

void addPath(cairo_t* cr, const RecordedShape& shape, double dx) {
  cairo_move_to(cr, shape.points[0].x + dx, shape.points[0].y);
  for (std::size_t i = 1; i < shape.points.size(); ++i) cairo_line_to(cr, shape.points[i].x + dx, shape.points[i].y);
}

bool sameFill(const RecordedShape& a, const RecordedShape& b) {
  return b.area && a.colour.value() == b.colour.value() && a.opacity == b.opacity;
}

class CairoFrame {
 public:
  CairoFrame()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SampleMap::kWidth, SampleMap::kHeight)) {}
  ~CairoFrame() { cairo_surface_destroy(surface_); }

  void draw(const GeometryRecord& record) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Our rows are sampled at their upper boundary, Cairo's at pixel centres.
    cairo_translate(cr, 0, 0.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const std::vector<RecordedShape>& shapes = record.shapes;
    for (std::size_t i = 0; i < shapes.size();) {
      const RecordedShape& shape = shapes[i];
      setSource(cr, shape);
      if (shape.area) {
        for (; i < shapes.size() && sameFill(shape, shapes[i]); ++i) {
          addPath(cr, shapes[i], 0);
          cairo_close_path(cr);
        }
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, shape.width);
        addPath(cr, shape, 0.5);
        cairo_stroke(cr);
        ++i;
      }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

 private:
  cairo_surface_t* surface_;
};

void BM_VaduzVsCairo(benchmark::State& state) {
  const GeometryRecord& geometry = vaduzGeometry();
  SampleMap& map = benchsupport::sampleMap();
  CairoFrame cairo;
  std::size_t points = 0;
  for (const RecordedShape& shape : geometry.shapes) points += shape.points.size();
  side_by_side::compare(
      state,
      [&] {
        return side_by_side::secondsOf([&] {
          map.core.setRedrawLevel(2);
          map.core.draw();
        });
      },
      [&] { return side_by_side::secondsOf([&] { cairo.draw(geometry); }); });
  state.counters["shapes"] = static_cast<double>(geometry.shapes.size());
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_VaduzVsCairo)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
