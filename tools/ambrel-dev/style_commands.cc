// "style": the map style document as the renderer setup reads it.
//
//   style dump STYLE ATLAS     the drawing order on the first line, then one
//                              line per drawer in drawing order: category,
//                              model class, kind, purpose, status and each
//                              step's [zoom_min, zoom_max)
//   style swatches STYLE ATLAS --zoom Z --out F.png
//                              one 64 x 32 swatch per main drawer with a step
//                              at the zoom, a row per category in drawing
//                              order: lines and areas through the layer
//                              renderer with the farm's colours, outlines
//                              (below the frame zoom), patterns and opacity,
//                              icons from the image set, and a sample text
//                              in each text drawer's face, flags and colours
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/tuple.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/drawer_words.h"
#include "render/embosser.h"
#include "render/font_pool.h"
#include "render/renderer.h"
#include "render/text_atom.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"
#include "render/renderer_setup.h"

namespace ambrel_dev {
namespace {

std::string narrow(const std::u16string& text) { return platform::utf16ToUtf8(text); }

std::string drawerLine(std::uint16_t category, const ptolemaios::Drawer& drawer) {
  using nolt::Tuple;
  namespace words = ptolemaios::drawer_words;
  std::string line = std::to_string(category) + " class " + std::to_string(drawer.modelClass()) + " " +
                     narrow(Tuple::PrintValue(words::kKind, drawer.kind())) + " " +
                     narrow(Tuple::PrintValue(words::kPurpose, drawer.purpose())) + " " +
                     narrow(Tuple::PrintValue(words::kStatus, drawer.status()));
  for (std::int32_t i = 0; i < drawer.stepCount(); ++i) {
    const ptolemaios::DrawerStep& step = drawer.step(i);
    line += " [" + std::to_string(step.slots[0]) + ", " + std::to_string(step.slots[1]) + ")";
  }
  return line;
}

constexpr std::int32_t kSwatchWidth = 64;
constexpr std::int32_t kSwatchHeight = 32;
constexpr char16_t kSampleText[] = u"Abc";

// A sample text of a text drawer, its bottom-left corner in the swatch.
void paintSampleText(ptolemaios::Drawer& drawer, ptolemaios::Canvas& canvas, std::int32_t x, std::int32_t y) {
  std::int32_t face = drawer.resourceId(302);
  if (face < 0) return;
  ptolemaios::TextAtom atom;
  atom.setPool(&drawer.pool().fonts);
  // Left and bottom aligned whatever the drawer asks, so the text stays in
  // its swatch.
  constexpr std::uint32_t kPlacement =
      3u << ptolemaios::text_flags::kHorizontalShift | 3u << ptolemaios::text_flags::kVerticalShift;
  const auto flags = static_cast<std::uint32_t>(drawer.styleValue(108, 0)) & ~kPlacement;
  atom.loadText(face, kSampleText, {x + 6, y + kSwatchHeight - 8}, flags, nullptr);
  atom.draw(canvas, drawer.colour(202, nolt::Colour()), drawer.colour(201, nolt::Colour()));
}

// The swatch of `drawer` (selected by the farm) with its top-left corner at
// (x, y).
void paintSwatch(ptolemaios::DrawerFarm& farm, ptolemaios::Drawer& drawer, ptolemaios::Canvas& canvas,
                 std::int32_t x, std::int32_t y) {
  using ptolemaios::Renderer;
  std::int32_t c = drawer.modelClass();
  std::int32_t kind = drawer.kind();
  if (farm.drawerFor(c, kind, drawer.purpose()) == nullptr) return;
  if (kind == ptolemaios::drawer_kind::kText) {
    paintSampleText(drawer, canvas, x, y);
    return;
  }
  if (kind == ptolemaios::drawer_kind::kIcon) {
    drawer.pool().images.imageAt(drawer.resourceId(300)).blitKeyed(canvas, x + 16, y);
    return;
  }
  if (kind != ptolemaios::drawer_kind::kLine && kind != ptolemaios::drawer_kind::kArea) return;
  bool line = kind == ptolemaios::drawer_kind::kLine;
  Renderer renderer(line ? Renderer::kIndexMode : Renderer::kMaskMode);
  renderer.setSize(canvas.width, canvas.height);
  ptolemaios::VectAtom atom(&renderer);
  atom.setLayer(c);
  const TmPoint<int> from{x + 6, y + kSwatchHeight - 8};
  const TmPoint<int> to{x + kSwatchWidth - 6, y + 8};
  if (line) {
    ptolemaios::ThickSegment segment(canvas.width, canvas.height, 0, 0);
    std::int32_t width = std::min(drawer.styleValue(105, 1), kSwatchHeight / 2);
    if (segment.build(from.x, from.y, to.x, to.y, width)) {
      TmPoint<int> corners[4];
      segment.corners(corners);
      atom.addPolygon(corners, 4);
    }
  } else {
    const TmPoint<int> box[] = {{x + 4, y + 4}, {x + kSwatchWidth - 4, y + 4},
                                {x + kSwatchWidth - 4, y + kSwatchHeight - 4}, {x + 4, y + kSwatchHeight - 4}};
    atom.addPolygon(box, 4);
  }
  atom.flush();
  renderer.addDirtyBox({x, y}, {x + kSwatchWidth, y + kSwatchHeight});
  if (farm.isBelowFrameZoom()) renderer.markSpans();
  const ptolemaios::Embosser& pattern = drawer.pool().stampAt(drawer.resourceId(301));
  const TmPoint<int> run[] = {from, to};
  if (line && pattern.kind() == ptolemaios::Embosser::kVector) pattern.stampAlong(renderer, run, 2);
  if (!line && static_cast<std::size_t>(c) < farm.classPatterns().size() && farm.classPatterns()[c] != nullptr) {
    farm.classPatterns()[c]->tile(renderer, c);
  }
  renderer.compose(canvas, farm.classColours(), static_cast<std::uint32_t>(farm.settings().opacity));
}

int runSwatches(ptolemaios::RendererSetup& setup, std::int32_t zoom, const std::string& out) {
  std::vector<ptolemaios::DrawerFarm*> farms;
  std::int32_t columns = 1;
  for (std::uint16_t id : setup.order()) {
    ptolemaios::DrawerFarm* farm = setup.farmOf(id);
    if (std::find(farms.begin(), farms.end(), farm) != farms.end()) continue;
    farms.push_back(farm);
    columns = std::max<std::int32_t>(columns, static_cast<std::int32_t>(farm->collectDrawers(-1, 1).size()));
  }
  ptolemaios::MemoryCanvas canvas;
  canvas.background = setup.backgroundColour();
  canvas.begin(columns * kSwatchWidth, std::max<std::int32_t>(1, static_cast<std::int32_t>(farms.size())) * kSwatchHeight);
  for (std::size_t row = 0; row < farms.size(); ++row) {
    farms[row]->beginFrame(zoom);
    std::int32_t column = 0;
    for (ptolemaios::Drawer* drawer : farms[row]->collectDrawers(-1, ptolemaios::drawer_purpose::kMain)) {
      paintSwatch(*farms[row], *drawer, canvas, column++ * kSwatchWidth, static_cast<std::int32_t>(row) * kSwatchHeight);
    }
  }
  canvas.end();
  return canvas.writePng(out) ? 0 : 1;
}

int runStyle(const Arguments& arguments) {
  bool dump = arguments.size() == 3 && arguments[0] == "dump";
  bool swatches = arguments.size() == 7 && arguments[0] == "swatches" && arguments[3] == "--zoom" && arguments[5] == "--out";
  if (!dump && !swatches) {
    std::fprintf(stderr, "usage: style dump STYLE ATLAS | style swatches STYLE ATLAS --zoom Z --out F.png\n");
    return 2;
  }
  try {
    auto style = beacon::createDoc(1);
    style->open(platform::utf8ToUtf16(arguments[1]));
    AtlasTree atlas(platform::utf8ToUtf16(arguments[2]));
    ptolemaios::RendererSetup setup;
    setup.load(atlas, atlas, *style, true, 0);
    if (swatches) return runSwatches(setup, std::atoi(arguments[4].c_str()), arguments[6]);
    std::string order;
    for (std::uint16_t id : setup.order()) order += (order.empty() ? "" : " ") + std::to_string(id);
    std::printf("%s\n", order.c_str());
    std::vector<std::uint16_t> seen;
    for (std::uint16_t id : setup.order()) {
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      for (const ptolemaios::Drawer* drawer : setup.farmOf(id)->collectDrawers(-1, 0)) {
        std::printf("%s\n", drawerLine(id, *drawer).c_str());
      }
    }
  } catch (const nolt::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

const Registration kStyle("style", "style dump STYLE ATLAS | style swatches STYLE ATLAS --zoom Z --out F.png", runStyle);

}  // namespace
}  // namespace ambrel_dev
