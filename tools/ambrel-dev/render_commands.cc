// "raster": draws a text scene through the layer renderer and the vector
// atom into a frame and writes it as a PNG or prints it, so that scripts can
// compare the renderer with other rasterisers.
//
// A scene is one command per line, in buffer pixels ('#' starts a comment):
//   background RRGGBB|WORD       fill the whole frame (a word of 8 digits
//                                may carry flags or be the key 80000000)
//   mode index|mask              the layer buffer's mode for what follows
//   layer K                      draw into layer K
//   fill|frame|style K RRGGBB    colours of layer K
//   opacity A                    the opacity of the next composition
//   poly X Y X Y ...             a polygon, filled at the next flush
//   flush                        fill the polygons collected so far
//   stroke BRUSH X Y X Y ...     a thin polyline, brush 1..3
//   thick W X0 Y0 X1 Y1 [tilted] the quadrilateral of a wide segment
//   disc X Y D | ellipse X Y W H
//   outline                      mark the outlines of what is drawn
//   compose                      compose the layer buffer onto the frame
//   blit X Y A W H WORD...       copy an image (hexadecimal words) at
//                                opacity A with its top-left pixel at (X, Y)
//   turn X Y A RADIANS W H WORD... copy it centred on (X, Y), turned
// What is drawn but not composed is composed at the end.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/colour.h"
#include "render/pixmap_data.h"
#include "png/png_writer.h"
#include "render/renderer.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"

namespace ambrel_dev {
namespace {

constexpr char kRenderUsage[] = "usage: raster SCENE|- --size WxH [--out F.png] [--print corners|pixels]\n";

bool parseInt(const std::string& word, long long low, long long high, int& value) {
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

bool parseHex(const std::string& word, std::size_t digits, std::uint32_t& value) {
  if (word.size() != digits || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  value = static_cast<std::uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
  return true;
}

class Scene {
 public:
  Scene(int width, int height, bool printCorners)
      : words_(static_cast<std::size_t>(width) * height, 0xFFFFFF),
        frame_(width, height, words_.data()),
        atom_(&renderer_),
        printCorners_(printCorners) {
    renderer_.setSize(width, height);
  }

  const std::vector<std::uint32_t>& words() const { return words_; }

  // Runs one command; false with `error` set when it is malformed.
  bool run(const std::vector<std::string>& w, std::string& error) {
    const std::string& name = w[0];
    std::vector<int> n;
    // The numbers from word `first` on; false unless there are `count` (or
    // at least `count` when `atLeast`).
    auto numbers = [&](std::size_t first, std::size_t count, bool atLeast) {
      if (w.size() < first + count || (!atLeast && w.size() != first + count)) return false;
      n.assign(w.size() - first, 0);
      for (std::size_t i = first; i < w.size(); ++i) {
        if (!parseInt(w[i], -1000000000, 1000000000, n[i - first])) return false;
      }
      return true;
    };
    error = "bad arguments";
    if (name == "background") {
      std::uint32_t word;
      if (w.size() != 2 || !(parseHex(w[1], 6, word) || parseHex(w[1], 8, word))) return false;
      std::fill(words_.begin(), words_.end(), word);
    } else if (name == "mode") {
      if (w.size() != 2 || (w[1] != "index" && w[1] != "mask")) return false;
      composePending();
      renderer_.mode = w[1] == "index" ? ptolemaios::Renderer::kIndexMode : ptolemaios::Renderer::kMaskMode;
    } else if (name == "layer") {
      if (!numbers(1, 1, false)) return false;
      atom_.setLayer(n[0]);
    } else if (name == "fill" || name == "frame" || name == "style") {
      std::uint32_t rgb;
      if (w.size() != 3 || !parseInt(w[1], 0, 255, layer_) || !parseHex(w[2], 6, rgb)) return false;
      std::size_t index = static_cast<std::size_t>(layer_) * 3 + (name == "fill" ? 0 : name == "frame" ? 1 : 2);
      if (colours_.size() <= index) colours_.resize(static_cast<std::size_t>(layer_) * 3 + 3, nolt::Colour::fromRaw(0));
      colours_[index] = nolt::Colour::fromRgbValue(rgb);
    } else if (name == "opacity") {
      if (!numbers(1, 1, false) || n[0] < 0 || n[0] > 255) return false;
      opacity_ = static_cast<std::uint32_t>(n[0]);
    } else if (name == "poly") {
      if (!numbers(1, 2, true) || n.size() % 2 != 0) return false;
      touch();
      std::vector<TmPoint<int>> points = pairs(n, 0);
      atom_.addPolygon(points.data(), static_cast<std::int32_t>(points.size()));
    } else if (name == "flush") {
      atom_.flush();
    } else if (name == "stroke") {
      if (!numbers(1, 3, true) || n.size() % 2 != 1) return false;
      touch();
      std::vector<TmPoint<int>> points = pairs(n, 1);
      atom_.strokePolyline(points.data(), static_cast<std::int32_t>(points.size()), n[0]);
    } else if (name == "thick") {
      bool tilted = w.size() == 7 && w[6] == "tilted";
      std::vector<std::string> plain(w.begin(), w.end() - (tilted ? 1 : 0));
      if (!numbersOf(plain, n) || n.size() != 5) return false;
      thick(n, tilted);
    } else if (name == "disc") {
      if (!numbers(1, 3, false)) return false;
      touch();
      atom_.fillDisc({n[0], n[1]}, n[2]);
    } else if (name == "ellipse") {
      if (!numbers(1, 4, false)) return false;
      touch();
      atom_.fillEllipse({n[0], n[1]}, {n[2], n[3]});
    } else if (name == "outline") {
      atom_.flush();
      renderer_.markSpans();
    } else if (name == "compose") {
      composePending();
    } else if (name == "blit" || name == "turn") {
      return blit(w, name == "turn", error);
    } else {
      error = "unknown command " + name;
      return false;
    }
    return true;
  }

  // Fills the polygons still collected and composes what is drawn.
  void composePending() {
    atom_.flush();
    renderer_.compose(frame_, colours_, opacity_);
  }

 private:
  static bool numbersOf(const std::vector<std::string>& w, std::vector<int>& n) {
    n.assign(w.size() - 1, 0);
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (!parseInt(w[i], -1000000000, 1000000000, n[i - 1])) return false;
    }
    return true;
  }

  static std::vector<TmPoint<int>> pairs(const std::vector<int>& n, std::size_t first) {
    std::vector<TmPoint<int>> points;
    for (std::size_t i = first; i + 1 < n.size(); i += 2) points.push_back({n[i], n[i + 1]});
    return points;
  }

  // Everything drawn is declared over the whole frame.
  void touch() { renderer_.addDirtyBox({0, 0}, {renderer_.width(), renderer_.height()}); }

  void thick(const std::vector<int>& n, bool tilted) {
    ptolemaios::ThickSegment segment(renderer_.width(), renderer_.height(), tilted ? ptolemaios::ThickSegment::kTiltedDepth : 0,
                                     ptolemaios::ThickSegment::kTiltedScale);
    bool built = segment.build(n[1], n[2], n[3], n[4], n[0]);
    TmPoint<int> corners[4];
    segment.corners(corners);
    if (printCorners_) {
      if (built) {
        for (const auto& c : corners) std::printf("%d %d ", c.x, c.y);
        std::printf("width %d\n", segment.width());
      } else {
        std::printf("none\n");
      }
    }
    if (!built) return;
    touch();
    atom_.addPolygon(corners, 4);
    atom_.flush();
  }

  bool blit(const std::vector<std::string>& w, bool turned, std::string& error) {
    std::size_t head = turned ? 7 : 6;
    int x, y, opacity, width, height;
    if (w.size() < head || !parseInt(w[1], -1000000, 1000000, x) || !parseInt(w[2], -1000000, 1000000, y) ||
        !parseInt(w[3], 0, 255, opacity) || !parseInt(w[head - 2], 1, 4096, width) ||
        !parseInt(w[head - 1], 1, 4096, height) ||
        w.size() != head + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
      return false;
    }
    double angle = 0;
    if (turned) {
      char* end = nullptr;
      angle = std::strtod(w[4].c_str(), &end);
      if (w[4].empty() || *end != '\0') return false;
    }
    std::vector<std::uint32_t> image(w.size() - head);
    for (std::size_t i = 0; i < image.size(); ++i) {
      if (!parseHex(w[head + i], 8, image[i])) {
        error = "bad image word " + w[head + i];
        return false;
      }
    }
    composePending();
    ptolemaios::PixmapData source(width, height, image.data());
    if (turned) {
      source.blitRotated(frame_, x, y, static_cast<std::uint32_t>(opacity), angle);
    } else {
      source.blitAlpha(frame_, x, y, static_cast<std::uint32_t>(opacity));
    }
    return true;
  }

  std::vector<std::uint32_t> words_;
  ptolemaios::PixmapData frame_;
  ptolemaios::Renderer renderer_;
  ptolemaios::VectAtom atom_;
  std::vector<nolt::Colour> colours_;
  std::uint32_t opacity_ = 255;
  int layer_ = 0;
  bool printCorners_;
};

int runRaster(const Arguments& args) {
  std::string scenePath, out, print;
  int width = 0, height = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    if (a == "--size" && hasValue) {
      const std::string& v = args[++i];
      std::size_t cross = v.find('x');
      if (cross == std::string::npos || !parseInt(v.substr(0, cross), 1, 16384, width) ||
          !parseInt(v.substr(cross + 1), 1, 16384, height)) {
        std::fprintf(stderr, "bad size %s\n", v.c_str());
        return 2;
      }
    } else if (a == "--out" && hasValue) {
      out = args[++i];
    } else if (a == "--print" && hasValue && (args[i + 1] == "corners" || args[i + 1] == "pixels")) {
      print = args[++i];
    } else if (scenePath.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      scenePath = a;
    } else {
      std::fputs(kRenderUsage, stderr);
      return 2;
    }
  }
  if (scenePath.empty() || width == 0) {
    std::fputs(kRenderUsage, stderr);
    return 2;
  }
  std::ifstream file;
  if (scenePath != "-") {
    file.open(scenePath);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", scenePath.c_str());
      return 1;
    }
  }
  std::istream& in = scenePath == "-" ? std::cin : file;
  Scene scene(width, height, print == "corners");
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    std::string error;
    if (!scene.run(w, error)) {
      std::fprintf(stderr, "line %d: %s\n", number, error.c_str());
      return 1;
    }
  }
  scene.composePending();
  if (print == "pixels") {
    const auto& words = scene.words();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) std::printf(x == 0 ? "%08X" : " %08X", words[static_cast<std::size_t>(y) * width + x]);
      std::printf("\n");
    }
  }
  if (!out.empty() && !png::writePngFile(out, width, height, scene.words().data())) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

const Registration kRaster("raster", "raster SCENE|- --size WxH [--out F.png] [--print corners|pixels]   draw a scene",
                           runRaster);

}  // namespace
}  // namespace ambrel_dev
