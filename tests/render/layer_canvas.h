// A layer buffer with a vector atom on it, and ways to read what was drawn.
#ifndef AMBREL_TESTS_RENDER_LAYER_CANVAS_H_
#define AMBREL_TESTS_RENDER_LAYER_CANVAS_H_

#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "render/renderer.h"
#include "render/vect_atom.h"

namespace ptolemaios {

struct LayerCanvas {
  LayerCanvas(int width, int height, int mode = Renderer::kIndexMode, int layer = 0) {
    renderer.setSize(width, height);
    renderer.mode = mode;
    atom.setLayer(layer);
  }

  // Read without noting the row as written, so that composition and
  // marking see only what the drawing noted.
  int at(int x, int y) { return renderer.row(y)[x]; }

  // The non-zero pixels, row by row.
  std::vector<TmPoint<int>> setPixels() {
    std::vector<TmPoint<int>> out;
    for (int y = 0; y < renderer.height(); ++y) {
      for (int x = 0; x < renderer.width(); ++x) {
        if (at(x, y) != 0) out.push_back({x, y});
      }
    }
    return out;
  }

  // '1' for a non-zero byte, '0' else, row by row.
  std::string mask() {
    std::string out;
    for (int y = 0; y < renderer.height(); ++y) {
      for (int x = 0; x < renderer.width(); ++x) out += at(x, y) != 0 ? '1' : '0';
    }
    return out;
  }

  // Every byte of the buffer is 0.
  bool blank() { return setPixels().empty(); }

  void polygon(std::vector<TmPoint<int>> points) { atom.addPolygon(points.data(), static_cast<int>(points.size())); }
  void stroke(std::vector<TmPoint<int>> points, int brush) {
    atom.strokePolyline(points.data(), static_cast<int>(points.size()), brush);
  }

  // Every byte, row by row.
  std::vector<int> bytes() {
    std::vector<int> out;
    for (int y = 0; y < renderer.height(); ++y) {
      for (int x = 0; x < renderer.width(); ++x) out.push_back(at(x, y));
    }
    return out;
  }

  Renderer renderer;
  VectAtom atom{&renderer};
};

// "x,y x,y ..." of a pixel list, for readable failures.
inline std::string pixelText(const std::vector<TmPoint<int>>& pixels) {
  std::string out;
  for (const auto& p : pixels) out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

}  // namespace ptolemaios

#endif  // AMBREL_TESTS_RENDER_LAYER_CANVAS_H_
