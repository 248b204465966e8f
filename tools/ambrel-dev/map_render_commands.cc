// "map-render": paints map scenes the way the frame core does (the paint
// mode, here), or draws map frames with the frame core (the frame mode,
// map_frame.cc, whenever --paint is not given).
//
//   map-render --paint SCENE --style S --atlas A [--tilted] [--zoom Z]
//              [--level N] [--hit x,y] --out F.png
//
// The paint mode takes a scene in screen pixels (tools/fixtures/
// gen_scene.py): each category's entities go into a draw holder and are
// painted through the paint context with the style's farm of that category
// onto a memory canvas filled with the style's background: the non-text
// categories in scene order, the route arrows, the text categories, then the
// horizon. The view is a bare view base of the frame's size at zoom Z
// (default 1000) and drawing level N (default 3); arrows are given in screen
// pixels and turned into map points through it. --hit prints the entities
// under a point, the topmost category first, one "category C class K sheet
// S entity E" line each (entities are numbered from 1 in scene order).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "map_frame.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/ViewBase.h"
#include "platform/text_codec.h"
#include "render/accessor_arrows.h"
#include "render/accessor_horizon.h"
#include "render/canvas.h"
#include "render/draw_holder.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/renderer_setup.h"
#include "scene_file.h"

namespace ambrel_dev {
namespace {

constexpr char kPaintUsage[] =
    "usage: map-render --paint SCENE --style S --atlas A [--tilted] [--zoom Z] [--level N] [--hit x,y] --out F.png\n";

// A view base that loads nothing: the paint mode hands it no entities.
class BareView : public magma::ViewBase {
 public:
  bool processEntity() override { return true; }
};

struct MapRenderOptions {
  std::string scene;
  std::string style;
  std::string atlas;
  std::string out;
  bool tilted = false;
  std::int32_t zoom = 1000;
  std::int32_t level = 3;
  bool hit = false;
  TmPoint<int> hitPoint{};
};

bool parseOptions(const Arguments& arguments, MapRenderOptions& o) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    bool hasValue = i + 1 < arguments.size();
    if (a == "--tilted") {
      o.tilted = true;
    } else if (!hasValue) {
      return false;
    } else if (a == "--paint") {
      o.scene = arguments[++i];
    } else if (a == "--style") {
      o.style = arguments[++i];
    } else if (a == "--atlas") {
      o.atlas = arguments[++i];
    } else if (a == "--out") {
      o.out = arguments[++i];
    } else if (a == "--zoom") {
      o.zoom = std::atoi(arguments[++i].c_str());
    } else if (a == "--level") {
      o.level = std::atoi(arguments[++i].c_str());
    } else if (a == "--hit") {
      o.hit = std::sscanf(arguments[++i].c_str(), "%d,%d", &o.hitPoint.x, &o.hitPoint.y) == 2;
      if (!o.hit) return false;
    } else {
      return false;
    }
  }
  return !o.scene.empty() && !o.style.empty() && !o.atlas.empty() && !o.out.empty() && o.zoom > 0 &&
         o.level >= 0 && o.level <= 3;
}

// The scene's categories as draw holders, entities numbered in scene order.
std::vector<std::unique_ptr<crust::DrawHolder>> fillHolders(SceneFile& scene) {
  std::vector<std::unique_ptr<crust::DrawHolder>> holders;
  for (SceneCategory& category : scene.categories) {
    auto holder = std::make_unique<crust::DrawHolder>(static_cast<std::uint16_t>(category.id), category.kind);
    addSceneEntities(category, *holder);
    holder->sort();
    holders.push_back(std::move(holder));
  }
  return holders;
}

int paintScene(const MapRenderOptions& o, SceneFile& scene) {
  auto style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(o.style));
  AtlasTree atlas(platform::utf8ToUtf16(o.atlas));
  ptolemaios::RendererSetup setup;
  setup.load(atlas, atlas, *style, true, 0);

  BareView view;
  const std::int32_t far = 10000000;
  view.setProjection("[Null()]", {-far, -far, far, far});
  view.setViewportSize(scene.width, scene.height);
  view.setViewState(TmPoint<int>{0, 0}, o.zoom, 0.0);
  view.setTiltedView(o.tilted);
  view.setRedrawLevel(o.level);

  ptolemaios::MemoryCanvas canvas;
  canvas.background = setup.backgroundColour();
  canvas.begin(scene.width, scene.height);
  ptolemaios::Eclipse paint(setup.pool());
  paint.attachTarget(canvas, o.level >= 2);
  std::int32_t depth = 0, scale = 0;
  view.tiltInfo(&depth, &scale);
  paint.setViewState(depth, scale);

  ptolemaios::AccessorArrows arrows;
  for (const SceneArrow& a : scene.arrows) {
    std::vector<TmPoint<int>> map;
    for (TmPoint<int> p : a.points) {
      view.projectionQuery(p, magma::ViewBase::kScreenToMap);
      map.push_back(p);
    }
    arrows.addArrow(geometry::VectorC(map), a.width, nolt::Colour::fromRgbValue(a.colour), a.opacity);
  }
  ptolemaios::AccessorHorizon horizon;
  horizon.colour = setup.horizonColour();

  std::vector<std::unique_ptr<crust::DrawHolder>> holders = fillHolders(scene);
  auto paintHolders = [&](bool text) {
    if (o.level < 2) return;
    for (auto& holder : holders) {
      ptolemaios::DrawerFarm* farm = setup.farmOf(holder->category());
      if (farm == nullptr || (holder->kind() == magma::kKindText) != text) continue;
      farm->beginFrame(o.zoom);
      holder->draw(*farm, paint);
    }
  };
  paintHolders(false);
  arrows.draw(paint, paint.renderer(), view);
  paintHolders(true);
  horizon.draw(paint, paint.renderer(), view);
  canvas.end();

  if (o.hit) {
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
      ptolemaios::DrawerFarm* farm = setup.farmOf((*it)->category());
      if (farm == nullptr) continue;
      farm->beginFrame(o.zoom);
      std::vector<magma::MpvIdsEx> hits;
      (*it)->hitTest(*farm, o.hitPoint, hits);
      for (const magma::MpvIdsEx& h : hits) {
        std::printf("category %u class %u sheet %u entity %u\n", h.category, h.modelClass, h.sheet, h.entity);
      }
    }
  }
  if (!canvas.writePng(o.out)) {
    std::fprintf(stderr, "map-render: cannot write %s\n", o.out.c_str());
    return 1;
  }
  return 0;
}

void printUsage() {
  std::fputs(kPaintUsage, stderr);
  std::fputs(kMapFrameUsage, stderr);
}

int runMapRender(const Arguments& arguments) {
  if (std::find(arguments.begin(), arguments.end(), "--paint") == arguments.end()) {
    int result = runMapFrame(arguments);
    if (result == 2) printUsage();
    return result;
  }
  MapRenderOptions options;
  if (!parseOptions(arguments, options)) {
    printUsage();
    return 2;
  }
  std::ifstream in(options.scene, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "map-render: cannot read %s\n", options.scene.c_str());
    return 1;
  }
  SceneFile scene;
  std::string error;
  if (!readScene(text.str(), scene, error)) {
    std::fprintf(stderr, "map-render: %s: %s\n", options.scene.c_str(), error.c_str());
    return 1;
  }
  try {
    return paintScene(options, scene);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "map-render: %s\n", e.what());
    return 1;
  }
}

const Registration kMapRender("map-render",
                               "map-render --paint SCENE ... | --atlas A --style S ... --out F.png   paint a scene "
                               "or draw a map frame into a PNG",
                               runMapRender);

}  // namespace
}  // namespace ambrel_dev
