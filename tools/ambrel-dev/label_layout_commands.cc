// "label": laying a label along a line.
//
//   label layvector "x,y x,y ..." STEP [WIDTH]
//                      the line's lengths from both ends, its horizontal
//                      progress per sample read forward and backward, and
//                      with WIDTH the candidate positions of a text that
//                      wide, one per line: position, direction, quality
//   label fragments --advances A,B,... --height H "x,y ..." [--straight]
//                   --out F.png
//                      builds the candidates of a label of these advances
//                      (26.6) along the line as the label placer does by
//                      default, prints them best first, and paints the line
//                      and every candidate's fragment rectangles, the best
//                      in red, through the layer renderer
//
// The word is registered alone, so that files adding "label <word>"
// subcommands of their own can sit beside this one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/colour.h"
#include "foundation/geometry/box.h"
#include "render/canvas.h"
#include "render/label_candidates.h"
#include "render/label_polyline.h"
#include "render/renderer.h"
#include "render/vect_atom.h"

namespace ambrel_dev {
namespace {

using laytext_engine::fragment;
using laytext_engine::labelCase;
using laytext_engine::layPosition;
using laytext_engine::layVector;

// The label placer's defaults.
constexpr std::int32_t kSampleStep = 5;
constexpr std::int32_t kQualityWeight = 300;
constexpr std::int32_t kDistanceWeight = 100;
constexpr std::int32_t kMaxCandidates = 30;
// Free pixels around the picture's contents.
constexpr std::int32_t kMargin = 20;

bool parseInt(const std::string& text, std::int32_t& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// Numbers separated by `separator`.
bool parseList(const std::string& text, char separator, std::vector<std::int32_t>& values) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    std::int32_t value = 0;
    if (!parseInt(text.substr(start, end == std::string::npos ? std::string::npos : end - start), value)) return false;
    values.push_back(value);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// "x,y x,y ...": at least two points.
bool parsePoints(const std::string& text, std::vector<TmPoint<int>>& points) {
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::int32_t> xy;
    if (!parseList(text.substr(start, end - start), ',', xy) || xy.size() != 2) return false;
    points.push_back({xy[0], xy[1]});
    start = end;
  }
  return points.size() >= 2;
}

std::string joined(const std::vector<std::int32_t>& values) {
  std::string text;
  for (std::int32_t v : values) text += " " + std::to_string(v);
  return text;
}

int runLayVector(const Arguments& args) {
  std::vector<TmPoint<int>> points;
  std::int32_t step = 0, width = 0;
  if ((args.size() != 3 && args.size() != 4) || !parsePoints(args[1], points) || !parseInt(args[2], step) || step < 1 ||
      (args.size() == 4 && !parseInt(args[3], width))) {
    std::fprintf(stderr, "usage: label layvector \"x,y x,y ...\" STEP [WIDTH]\n");
    return 2;
  }
  const layVector line(geometry::VectorC(points), step);
  std::printf("length %d\n", line.length());
  std::printf("forward lengths:%s\n", joined(line.forwardLengths()).c_str());
  std::printf("backward lengths:%s\n", joined(line.backwardLengths()).c_str());
  std::printf("forward samples:%s\n", joined(line.forwardSamples()).c_str());
  std::printf("backward samples:%s\n", joined(line.backwardSamples()).c_str());
  const TmPoint<int> mid = line.midPoint();
  std::printf("middle %d,%d\n", mid.x, mid.y);
  if (args.size() == 4) {
    for (const layPosition& p : line.candidatePositions(width)) {
      std::printf("position %d %s %d\n", p.position, p.reversed ? "reversed" : "forward", p.score);
    }
  }
  return 0;
}

// The rectangle A + n, B + n, B - n, A - n of a fragment, moved by `offset`.
void outline(const fragment& f, TmPoint<int> offset, TmPoint<int> corners[5]) {
  const TmPoint<int> n = f.normal();
  corners[0] = {f.ax + n.x + offset.x, f.ay + n.y + offset.y};
  corners[1] = {f.bx + n.x + offset.x, f.by + n.y + offset.y};
  corners[2] = {f.bx - n.x + offset.x, f.by - n.y + offset.y};
  corners[3] = {f.ax - n.x + offset.x, f.ay - n.y + offset.y};
  corners[4] = corners[0];
}

// The line in grey, every candidate's rectangles in blue, the best one's in
// red on top, on a white canvas that holds them all.
bool paint(const std::vector<TmPoint<int>>& points, const labelCase& label, const std::string& out) {
  geometry::Rect bounds;
  bounds.fromPoints(points.data(), static_cast<std::uint32_t>(points.size()));
  for (const laytext_engine::candidate& c : label.candidates) {
    for (const fragment& f : c.fragments) bounds.uniteBox(f.boundingBox());
  }
  const TmPoint<int> offset{kMargin - bounds.minX, kMargin - bounds.minY};
  ptolemaios::MemoryCanvas canvas;
  canvas.background = nolt::Colour::fromRgb(255, 255, 255);
  canvas.begin(bounds.maxX - bounds.minX + 2 * kMargin, bounds.maxY - bounds.minY + 2 * kMargin);
  ptolemaios::Renderer renderer(ptolemaios::Renderer::kIndexMode);
  renderer.setSize(canvas.width, canvas.height);
  ptolemaios::VectAtom atom(&renderer);
  std::vector<TmPoint<int>> moved;
  for (const TmPoint<int>& p : points) moved.push_back({p.x + offset.x, p.y + offset.y});
  atom.setLayer(0);
  atom.strokePolyline(moved.data(), static_cast<std::int32_t>(moved.size()), 2);
  for (std::size_t i = 0; i < label.candidates.size(); ++i) {
    const bool best = i + 1 == label.candidates.size();
    atom.setLayer(best ? 2 : 1);
    for (const fragment& f : label.candidates[i].fragments) {
      TmPoint<int> corners[5];
      outline(f, offset, corners);
      atom.strokePolyline(corners, 5, best ? 2 : 1);
    }
  }
  renderer.addDirtyBox({0, 0}, {canvas.width, canvas.height});
  const nolt::Colour colours[] = {
      nolt::Colour::fromRgb(128, 128, 128), nolt::Colour::fromRgb(128, 128, 128), nolt::Colour::fromRgb(128, 128, 128),
      nolt::Colour::fromRgb(120, 160, 230), nolt::Colour::fromRgb(120, 160, 230), nolt::Colour::fromRgb(120, 160, 230),
      nolt::Colour::fromRgb(220, 0, 0),     nolt::Colour::fromRgb(220, 0, 0),     nolt::Colour::fromRgb(220, 0, 0)};
  renderer.compose(canvas, colours, 255);
  canvas.end();
  return canvas.writePng(out);
}

int runFragments(const Arguments& args) {
  std::vector<std::int32_t> advances;
  std::vector<TmPoint<int>> points;
  std::int32_t height = -1;
  bool straight = false;
  std::string out;
  bool good = true;
  for (std::size_t i = 1; i < args.size() && good; ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--advances" && hasValue) {
      good = parseList(args[++i], ',', advances);
    } else if (args[i] == "--height" && hasValue) {
      good = parseInt(args[++i], height) && height >= 0;
    } else if (args[i] == "--out" && hasValue) {
      out = args[++i];
    } else if (args[i] == "--straight") {
      straight = true;
    } else {
      good = points.empty() && parsePoints(args[i], points);
    }
  }
  if (!good || advances.empty() || height < 0 || points.empty() || out.empty()) {
    std::fprintf(stderr,
                 "usage: label fragments --advances A,B,... --height H \"x,y ...\" [--straight] --out F.png\n");
    return 2;
  }
  std::int64_t sum = 0;
  for (std::int32_t a : advances) sum += a;
  const auto width = static_cast<std::int32_t>(sum / 64);
  const layVector line(geometry::VectorC(points), kSampleStep);
  labelCase label(std::u16string(advances.size(), u'x'));
  label.buildAlongLine(advances, width, height, line, kQualityWeight, line.length() / 2, kDistanceWeight,
                       kMaxCandidates, straight);
  for (auto c = label.candidates.rbegin(); c != label.candidates.rend(); ++c) {
    std::printf("score %d:", c->score);
    for (const fragment& f : c->fragments) {
      std::printf(" [%d-%d] %d,%d %d,%d", f.firstGlyph, f.lastGlyph, f.ax, f.ay, f.bx, f.by);
    }
    std::printf("\n");
  }
  if (!paint(points, label, out)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int runLabel(const Arguments& args) {
  if (!args.empty() && args[0] == "layvector") return runLayVector(args);
  if (!args.empty() && args[0] == "fragments") return runFragments(args);
  std::fprintf(stderr,
               "usage: label layvector \"x,y x,y ...\" STEP [WIDTH] | label fragments --advances A,B,... --height H "
               "\"x,y ...\" [--straight] --out F.png\n");
  return 2;
}

const Registration kLabel("label",
                          "label layvector \"x,y ...\" STEP [WIDTH] | label fragments --advances A,B,... --height H "
                          "\"x,y ...\" [--straight] --out F.png",
                          runLabel);

}  // namespace
}  // namespace ambrel_dev
