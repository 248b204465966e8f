// A frame with a paint context on it, drawer farms built in code, and ways
// to read the frame, for the paint context, holder and accessor tests.
#ifndef AMBREL_TESTS_RENDER_PAINT_FIXTURE_H_
#define AMBREL_TESTS_RENDER_PAINT_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/font_pool.h"

namespace rendertest {

using P = TmPoint<int>;
using Points = std::vector<P>;

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct LineStyle {
  std::int32_t width = 1;
  std::int32_t join = 0;  // 0 round, 1 bevel, 2 miter
  std::int32_t end = 0;   // 0 round, 1 square, 2 trapezium, 3 flat
  std::int32_t shrinking = 50;
  std::uint32_t fill = 0x404040;
  std::uint32_t frame = 0x000000;
};

// A drawer of `kind` for class `modelClass` added to `farm`; with a line
// style its width, join, end, shrinking and colours are set.
inline ptolemaios::Drawer& addDrawer(ptolemaios::FontPool& pool, ptolemaios::DrawerFarm& farm, std::int32_t kind,
                                     std::int32_t modelClass, const LineStyle& style = {}) {
  auto drawer = std::make_unique<ptolemaios::Drawer>(pool, kind, ptolemaios::drawer_purpose::kMain, modelClass);
  if (kind == ptolemaios::drawer_kind::kLine) {
    drawer->setStyleValue(102, style.shrinking);
    drawer->setStyleValue(103, style.width);
    drawer->setStyleValue(104, style.width);
    drawer->setStyleValue(106, style.join);
    drawer->setStyleValue(107, style.end);
  }
  if (kind == ptolemaios::drawer_kind::kLine || kind == ptolemaios::drawer_kind::kArea) {
    drawer->setColour(200, nolt::Colour::fromRgbValue(style.fill));
    drawer->setColour(201, nolt::Colour::fromRgbValue(style.frame));
  }
  ptolemaios::Drawer& added = *drawer;
  farm.addDrawer(std::move(drawer));
  return added;
}

// A canvas of the given size and background with the paint context
// attached (and cleared).
struct PaintRig {
  PaintRig(std::int32_t width, std::int32_t height, std::uint32_t background = kWhite) {
    canvas.background = nolt::Colour::fromRgbValue(background);
    canvas.begin(width, height);
    paint.attachTarget(canvas, true);
  }

  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x];
  }
  // The pixels that differ from the background.
  std::set<std::pair<int, int>> covered() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        if (at(x, y) != canvas.background.value()) out.insert({x, y});
      }
    }
    return out;
  }
  std::vector<std::uint32_t> words() const {
    return {canvas.pixels, canvas.pixels + static_cast<std::size_t>(canvas.width) * canvas.height};
  }

  // Draws the lines as one category of one class in `style`.
  void lines(const std::vector<Points>& lines, const LineStyle& style, std::int32_t zoom = 1000) {
    ptolemaios::DrawerFarm farm(1);
    ptolemaios::Drawer& drawer = addDrawer(pool, farm, ptolemaios::drawer_kind::kLine, 0, style);
    farm.beginFrame(zoom);
    paint.setFarm(ptolemaios::drawer_kind::kLine, &farm);
    paint.setDrawer(&drawer);
    for (const Points& line : lines) paint.drawLine(line.data(), static_cast<std::int32_t>(line.size()));
    paint.flush();
  }

  ptolemaios::FontPool pool;
  ptolemaios::MemoryCanvas canvas;
  ptolemaios::Eclipse paint{pool};
};

}  // namespace rendertest

#endif  // AMBREL_TESTS_RENDER_PAINT_FIXTURE_H_
