// map-render --atlas A --style S [--size WxH] [--recipe R] [--zoom Z]
//            [--centre x,y] [--level N] [--tilted] [--entities SCENE]
//            [--hit x,y [--kind K]] [--tours T] [--no-labels]
//            [--dump-labels F.json] [--dump-geometry F.json] --out F.png
//
// Loads the renderer setup, a category set and a data provider over the
// atlas and style, a memory canvas and a frame core. The projection is R
// (default "[Miller(0)]") over the atlas's bounds; the view shows the whole
// boundary unless Z (scale) or the centre (map coordinates) say otherwise.
// Without a scene the atlas's start-up selection is made and the provider
// refreshed, as the map view does; with one, its categories (points in map
// coordinates) go into in-memory holders of the provider, each drawn with
// the style's farm of its id, and the frame's size defaults to the scene's.
// An active sheet without its data folder or without a block file its
// search data refers to, and a block file that cannot be read whole, are
// warned about and the frame, drawn without them, ends with status 3.
// One draw at level N (default 3) into the canvas; prints "centre X,Y" and
// "scale S", and with --hit the entities under the point, topmost first, as
// "category C class K sheet S plot P entity E", for kind K (0, the default:
// icons, lines, then areas; 2, 3, 4 one kind). With --tours the tour script
// T (tour_script.h) runs over the view's tours before that draw.
// The frame's size is the screen's, which picks the image set as the
// program picks it (frame_screen.h).
// A scene's frame is labelled with the scene's own label texts, the atlas's
// map as the program labels it: through a style resolver bound to the
// atlas's search configuration and database (an atlas without "dbs_config"
// draws unlabelled); --no-labels draws no labels. --dump-labels writes the placed labels' fragments
// (label_dump.h); --dump-geometry writes the frame's projected areas and
// lines with their colours and widths (geometry_dump.h).
#include "map_frame.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "frame_screen.h"
#include "geometry_dump.h"
#include "label_dump.h"
#include "map_documents.h"
#include "map_session.h"
#include "mapdata/EntityHolder.h"
#include "render/accessor_tour.h"
#include "render/canvas.h"
#include "render/draw_holder.h"
#include "render/dynamite.h"
#include "render/eclipse.h"
#include "render/geometry_record.h"
#include "render/label_text_table.h"
#include "render/renderer_setup.h"
#include "render/style_resolver.h"
#include "render/tour_list.h"
#include "render/view_core.h"
#include "scene_file.h"
#include "search_resources.h"
#include "tour_script.h"

namespace ambrel_dev {

const char kMapFrameUsage[] =
    "       map-render --atlas A --style S [--size WxH] [--recipe R] [--zoom Z] [--centre x,y] [--level N]\n"
    "                  [--tilted] [--entities SCENE] [--hit x,y [--kind K]] [--tours T] [--no-labels]\n"
    "                  [--dump-labels F.json] [--dump-geometry F.json] --out F.png\n";

namespace {

struct FrameOptions {
  std::string atlas;
  std::string style;
  std::string out;
  std::string scene;
  std::string tours;
  std::string labelDump;
  std::string geometryDump;
  bool labels = true;
  std::string recipe = "[Miller(0)]";
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<std::int32_t> zoom;
  std::optional<TmPoint<int>> centre;
  std::int32_t level = 3;
  bool tilted = false;
  std::optional<TmPoint<int>> hit;
  std::int32_t kind = 0;
};

// "A,B" (or "AxB" with `separator` 'x') as two whole numbers.
bool parsePair(const std::string& text, char separator, TmPoint<int>& out) {
  char sep = 0;
  char rest = 0;
  return std::sscanf(text.c_str(), "%d%c%d%c", &out.x, &sep, &out.y, &rest) == 3 && sep == separator;
}

bool parseWhole(const std::string& text, std::int32_t& out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool parseFrameOptions(const Arguments& arguments, FrameOptions& o) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--tilted") {
      o.tilted = true;
      continue;
    }
    if (a == "--no-labels") {
      o.labels = false;
      continue;
    }
    if (i + 1 >= arguments.size()) return false;
    const std::string& v = arguments[++i];
    TmPoint<int> pair{};
    std::int32_t number = 0;
    if (a == "--atlas") {
      o.atlas = v;
    } else if (a == "--style") {
      o.style = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--entities") {
      o.scene = v;
    } else if (a == "--dump-labels") {
      o.labelDump = v;
    } else if (a == "--dump-geometry") {
      o.geometryDump = v;
    } else if (a == "--tours") {
      o.tours = v;
    } else if (a == "--recipe") {
      o.recipe = v;
    } else if (a == "--size" && parsePair(v, 'x', pair) && pair.x > 0 && pair.y > 0) {
      o.width = pair.x;
      o.height = pair.y;
    } else if (a == "--zoom" && parseWhole(v, number) && number > 0) {
      o.zoom = number;
    } else if (a == "--centre" && parsePair(v, ',', pair)) {
      o.centre = pair;
    } else if (a == "--level" && parseWhole(v, number) && number >= 1 && number <= 3) {
      o.level = number;
    } else if (a == "--hit" && parsePair(v, ',', pair)) {
      o.hit = pair;
    } else if (a == "--kind" && parseWhole(v, number) && (number == 0 || (number >= 2 && number <= 4))) {
      o.kind = number;
    } else {
      return false;
    }
  }
  return !o.atlas.empty() && !o.style.empty() && !o.out.empty();
}

// The whole file at `path`; false (reported) when it cannot be read.
bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "map-render: cannot read %s\n", path.c_str());
    return false;
  }
  text = content.str();
  return true;
}

bool loadScene(const std::string& path, SceneFile& scene) {
  std::string text;
  if (!readFile(path, text)) return false;
  std::string error;
  if (!readScene(text, scene, error)) {
    std::fprintf(stderr, "map-render: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Writes `text` to the file at `path`; false (reported) when it cannot.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "map-render: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Each scene category becomes an in-memory source of the provider (on the
// scene's sheet numbers, 1 by default: the "user" data set) and a holder of
// the scene's kind in the core.
void putScene(SceneFile& scene, MapSession& map, crust::ViewCore& core, crust::LabelTextTable& labels) {
  for (SceneCategory& category : scene.categories) {
    const auto id = static_cast<std::uint16_t>(category.id);
    map.provider.addUserEntityHolder(id, category.kind);
    core.dropCategory(id);
    core.addCategory(id, category.kind);
    addSceneEntities(category, *map.provider.findProviderByCategory(id), &labels);
  }
}

int renderFrame(const FrameOptions& o) {
  if (!documentsReadable("map-render", o.style, o.atlas)) return 1;
  SceneFile scene;
  if (!o.scene.empty() && !loadScene(o.scene, scene)) return 1;
  std::string tourScript;
  if (!o.tours.empty() && !readFile(o.tours, tourScript)) return 1;
  MapSession map(o.atlas, o.style, o.scene.empty());
  bool complete = dataFoldersPresent(map.atlas);
  complete = blockFilesPresent(map.atlas, *map.style) && complete;
  const std::int32_t width = o.width != 0 ? o.width : (scene.width != 0 ? scene.width : 640);
  const std::int32_t height = o.height != 0 ? o.height : (scene.height != 0 ? scene.height : 480);
  ptolemaios::RendererSetup setup;
  setup.load(map.atlas, map.atlas, *map.style, true, takeFrameAsScreen(width, height));
  ptolemaios::MemoryCanvas canvas;
  ptolemaios::TourList tours(setup.pool());
  ptolemaios::AccessorTour tourPainter(tours);
  crust::LabelTextTable labels;
  // The atlas's texts: both outlive the core, whose label layer uses them.
  std::unique_ptr<SearchResources> search;
  StyleResolver resolver;
  crust::ViewCore core(map.provider, canvas, setup);

  core.setProjection(o.recipe.c_str(), map.atlas.bounds());
  core.setViewportSize(width, height);
  core.setViewState(o.centre, o.zoom.value_or(core.maximumScale()), std::nullopt);
  core.rebuildHolders(false);
  if (!o.scene.empty()) {
    putScene(scene, map, core, labels);
    if (o.labels) core.setLabelLayer(&labels);
  } else if (o.labels) {
    search = openLabelTexts(map.atlas, o.atlas);
    if (search) {
      resolver.bind(map.atlas, &search->base, &search->config);
      core.setLabelLayer(&resolver);
    }
  }
  if (o.tilted) core.setTilted(true);
  if (!o.tours.empty()) {
    core.addAccessor(&tourPainter);
    std::string error;
    if (!runTourScript(tourScript, core, canvas, tours, error)) {
      std::fprintf(stderr, "map-render: %s: %s\n", o.tours.c_str(), error.c_str());
      return 1;
    }
  }
  ptolemaios::GeometryRecord geometry;
  if (!o.geometryDump.empty()) core.paint().setRecord(&geometry);
  core.setRedrawLevel(o.level);
  core.draw();
  core.paint().setRecord(nullptr);
  complete = mapDataDecoded(map.provider) && complete;

  const ViewState& state = core.viewState();
  std::printf("centre %d,%d\nscale %d\n", state.centreX, state.centreY, state.scale);
  if (o.hit) {
    std::vector<magma::MpvIdsEx> hits;
    core.collectVisible(*o.hit, hits, o.kind);
    for (const magma::MpvIdsEx& h : hits) {
      std::printf("category %u class %u sheet %u plot %u entity %u\n", h.category, h.modelClass, h.sheet, h.plot,
                  h.entity);
    }
  }
  if (!o.labelDump.empty()) {
    const auto* layer = dynamic_cast<const crust::Dynamite*>(core.labelLayer());
    const std::string json = layer != nullptr ? labelDumpJson(layer->placer()) : "{\"fragments\": []}\n";
    if (!writeFile(o.labelDump, json)) return 1;
  }
  if (!o.geometryDump.empty() && !writeFile(o.geometryDump, geometryDumpJson(geometry, width, height))) return 1;
  if (!canvas.writePng(o.out)) {
    std::fprintf(stderr, "map-render: cannot write %s\n", o.out.c_str());
    return 1;
  }
  return complete ? 0 : kIncomplete;
}

}  // namespace

int runMapFrame(const Arguments& arguments) {
  FrameOptions options;
  if (!parseFrameOptions(arguments, options)) return 2;
  try {
    return renderFrame(options);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "map-render: %s\n", e.what());
    return 1;
  }
}

}  // namespace ambrel_dev
