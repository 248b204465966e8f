// The raster core side by side with Cairo and AGG: the polygons (even-odd)
// and the 1-pixel polylines of the frame benchmarks' stress scene (2,000
// areas, 10,000 lines; gen_scene.py bench, fixed seed) at 800 x 480 without
// anti-aliasing. Ours: the vector atom into the layer buffer, composed into
// the frame. Cairo: an ARGB32 image surface, CAIRO_ANTIALIAS_NONE,
// CAIRO_FILL_RULE_EVEN_ODD, the geometry moved down half a pixel (our rows
// are sampled at their upper boundary, Cairo's at pixel centres). AGG:
// rasterizer_scanline_aa with renderer_scanline_bin_solid, even-odd.
// Each iteration draws one frame of ours and one of the peer's in turn
// (side_by_side.h); ratio > 1 means ours is faster.
// Target: no slower than Cairo and within 2 x of AGG. The three frames go to
// the build tree's pictures folder; the report gives the share of pixels
// where our polygon fill and Cairo's agree, and how many differing pixels
// have their sample point farther than 1 pixel from every polygon edge
// (none expected).
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_bin.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/ambrel-dev/scene_file.h"
#include "foundation/colour.h"
#include "png/png_writer.h"
#include "render/pixmap_data.h"
#include "render/renderer.h"
#include "render/vect_atom.h"
#include "side_by_side.h"

namespace {

using P = TmPoint<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr std::uint32_t kBackground = 0xFFFFFFFF;
constexpr std::uint32_t kAreaColour = 0xFF4060C0;
constexpr std::uint32_t kLineColour = 0xFF000000;

struct Shapes {
  std::vector<std::vector<P>> polygons;
  std::vector<std::vector<P>> lines;
};

// The stress scene in frame pixels.
const Shapes& stressShapes() {
  static const Shapes shapes = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "ambrel_raster_vs_peers.json").string();
    const std::string command = "/usr/bin/python3 " + std::string(AMBREL_SOURCE_DIR) +
                                "/tools/fixtures/gen_scene.py bench " + path +
                                " --size 800x480 --lines 10000 --areas 2000 --icons 0 --labels 0";
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ambrel_dev::SceneFile scene;
    std::string error;
    if (!ambrel_dev::readScene(text.str(), scene, error)) std::abort();
    Shapes out;
    for (const ambrel_dev::SceneCategory& category : scene.categories) {
      for (const ambrel_dev::SceneEntity& entity : category.entities) {
        std::vector<P> points;
        for (P p : entity.points) points.push_back({p.x + kWidth / 2, kHeight / 2 - p.y});
        (category.kind == 4 ? out.polygons : out.lines).push_back(std::move(points));
      }
    }
    return out;
  }();
  return shapes;
}

// Our frame: areas in mask mode, lines in index mode, each composed.
class OursFrame {
 public:
  OursFrame() : frame_(kWidth * kHeight, kBackground), target_(kWidth, kHeight, frame_.data()) {
    areas_.setSize(kWidth, kHeight);
    lines_.setSize(kWidth, kHeight);
  }

  void draw(const Shapes& shapes, bool withLines = true) {
    std::fill(frame_.begin(), frame_.end(), kBackground);
    ptolemaios::VectAtom areaAtom(&areas_);
    areaAtom.setLayer(0);
    for (const std::vector<P>& polygon : shapes.polygons) {
      areaAtom.addPolygon(polygon.data(), static_cast<std::int32_t>(polygon.size()));
    }
    areaAtom.flush();
    if (keepMask) mask_.assign(areas_.bytePointer(0, 0), areas_.bytePointer(0, 0) + kWidth * kHeight);
    const nolt::Colour areaColour = nolt::Colour::fromRaw(kAreaColour & 0xFFFFFF);
    areas_.compose(target_, std::span<const nolt::Colour>(&areaColour, 1), 255);
    if (!withLines) return;
    ptolemaios::VectAtom lineAtom(&lines_);
    lineAtom.setLayer(0);
    for (const std::vector<P>& line : shapes.lines) {
      lineAtom.strokePolyline(line.data(), static_cast<std::int32_t>(line.size()), 1);
    }
    const nolt::Colour lineColour = nolt::Colour::fromRaw(kLineColour & 0xFFFFFF);
    lines_.compose(target_, std::span<const nolt::Colour>(&lineColour, 1), 255);
  }

  const std::vector<std::uint32_t>& pixels() const { return frame_; }
  // The layer bytes of the last polygon fill, when asked to keep them.
  bool keepMask = false;
  std::vector<std::uint8_t> mask_;

 private:
  ptolemaios::Renderer areas_{ptolemaios::Renderer::kMaskMode};
  ptolemaios::Renderer lines_{ptolemaios::Renderer::kIndexMode};
  std::vector<std::uint32_t> frame_;
  ptolemaios::PixmapData target_;
};

class CairoFrame {
 public:
  CairoFrame() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)) {}
  ~CairoFrame() { cairo_surface_destroy(surface_); }

  void draw(const Shapes& shapes, bool withLines = true) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 0, 0.5);
    for (const std::vector<P>& polygon : shapes.polygons) {
      cairo_move_to(cr, polygon[0].x, polygon[0].y);
      for (std::size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
      cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 0x40 / 255.0, 0x60 / 255.0, 0xC0 / 255.0);
    cairo_fill(cr);
    if (withLines) {
      // One stroke per polyline, as a map draws its lines.
      cairo_set_line_width(cr, 1);
      cairo_set_source_rgb(cr, 0, 0, 0);
      for (const std::vector<P>& line : shapes.lines) {
        cairo_move_to(cr, line[0].x + 0.5, line[0].y);
        for (std::size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x + 0.5, line[i].y);
        cairo_stroke(cr);
      }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
  }

 private:
  cairo_surface_t* surface_;
};

class AggFrame {
 public:
  AggFrame()
      : pixels_(kWidth * kHeight * 4),
        buffer_(pixels_.data(), kWidth, kHeight, kWidth * 4),
        format_(buffer_),
        base_(format_),
        solid_(base_) {}

  void draw(const Shapes& shapes) {
    base_.clear(agg::rgba8(255, 255, 255));
    agg::rasterizer_scanline_aa<>& rasterizer = rasterizer_;
    agg::scanline_bin& scanline = scanline_;
    rasterizer.reset();
    rasterizer.filling_rule(agg::fill_even_odd);
    for (const std::vector<P>& polygon : shapes.polygons) {
      rasterizer.move_to_d(polygon[0].x, polygon[0].y + 0.5);
      for (std::size_t i = 1; i < polygon.size(); ++i) rasterizer.line_to_d(polygon[i].x, polygon[i].y + 0.5);
      rasterizer.close_polygon();
    }
    solid_.color(agg::rgba8(0x40, 0x60, 0xC0));
    agg::render_scanlines(rasterizer, scanline, solid_);
    // 1-pixel polylines as thin quadrilaterals along each segment, one
    // polyline per pass.
    rasterizer.filling_rule(agg::fill_non_zero);
    solid_.color(agg::rgba8(0, 0, 0));
    for (const std::vector<P>& line : shapes.lines) {
      rasterizer.reset();
      for (std::size_t i = 1; i < line.size(); ++i) {
        const double ax = line[i - 1].x + 0.5, ay = line[i - 1].y + 0.5;
        const double bx = line[i].x + 0.5, by = line[i].y + 0.5;
        const double length = std::hypot(bx - ax, by - ay);
        if (length == 0) continue;
        const double nx = -(by - ay) / length * 0.5, ny = (bx - ax) / length * 0.5;
        rasterizer.move_to_d(ax + nx, ay + ny);
        rasterizer.line_to_d(bx + nx, by + ny);
        rasterizer.line_to_d(bx - nx, by - ny);
        rasterizer.line_to_d(ax - nx, ay - ny);
        rasterizer.close_polygon();
      }
      agg::render_scanlines(rasterizer, scanline, solid_);
    }
  }

  const std::vector<unsigned char>& pixels() const { return pixels_; }

 private:
  using Format = agg::pixfmt_bgra32;
  std::vector<unsigned char> pixels_;
  agg::rendering_buffer buffer_;
  Format format_;
  agg::renderer_base<Format> base_;
  agg::renderer_scanline_bin_solid<agg::renderer_base<Format>> solid_;
  // Kept from frame to frame, as its cell blocks are.
  agg::rasterizer_scanline_aa<> rasterizer_;
  agg::scanline_bin scanline_;
};

double distanceToSegment(double px, double py, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// Writes the three frames and prints how our polygon fill agrees with
// Cairo's; once per run.
void reportOnce() {
  static const bool done = [] {
    const Shapes& shapes = stressShapes();
    const std::string folder = AMBREL_PICTURE_DIR;
    std::filesystem::create_directories(folder);
    OursFrame ours;
    CairoFrame cairo;
    AggFrame agg;
    ours.draw(shapes);
    cairo.draw(shapes);
    agg.draw(shapes);
    std::vector<std::uint32_t> words(kWidth * kHeight);
    png::writePngFile(folder + "/raster-ours.png", kWidth, kHeight, ours.pixels().data());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) words[static_cast<std::size_t>(y) * kWidth + x] = cairo.at(x, y) | 0xFF000000;
    }
    png::writePngFile(folder + "/raster-cairo.png", kWidth, kHeight, words.data());
    std::memcpy(words.data(), agg.pixels().data(), words.size() * 4);
    png::writePngFile(folder + "/raster-agg.png", kWidth, kHeight, words.data());

    // The polygon fills alone: ours by the layer bytes, Cairo's by colour.
    ours.keepMask = true;
    ours.draw(shapes, false);
    cairo.draw(shapes, false);
    std::int64_t agree = 0;
    std::int64_t far = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool ourFill = ours.mask_[static_cast<std::size_t>(y) * kWidth + x] != 0;
        const bool cairoFill = (cairo.at(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (ourFill == cairoFill) {
          ++agree;
          continue;
        }
        double nearest = 1e9;
        for (const std::vector<P>& polygon : shapes.polygons) {
          for (std::size_t i = 0; i + 1 < polygon.size() && nearest > 1; ++i) {
            nearest = std::min(nearest, distanceToSegment(x + 0.5, y, polygon[i], polygon[i + 1]));
          }
        }
        if (nearest > 1) ++far;
      }
    }
    std::printf("polygon fills of ours and Cairo agree on %.3f%% of %d pixels; %lld differing pixels lie more than "
                "1 pixel from every edge\n",
                100.0 * static_cast<double>(agree) / (kWidth * kHeight), kWidth * kHeight,
                static_cast<long long>(far));
    return true;
  }();
  (void)done;
}

void BM_OursVsCairo(benchmark::State& state) {
  reportOnce();
  const Shapes& shapes = stressShapes();
  OursFrame ours;
  CairoFrame cairo;
  side_by_side::compare(
      state, [&] { return side_by_side::secondsOf([&] { ours.draw(shapes); }); },
      [&] { return side_by_side::secondsOf([&] { cairo.draw(shapes); }); });
}
BENCHMARK(BM_OursVsCairo)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OursVsAgg(benchmark::State& state) {
  const Shapes& shapes = stressShapes();
  OursFrame ours;
  AggFrame agg;
  side_by_side::compare(
      state, [&] { return side_by_side::secondsOf([&] { ours.draw(shapes); }); },
      [&] { return side_by_side::secondsOf([&] { agg.draw(shapes); }); });
}
BENCHMARK(BM_OursVsAgg)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
