// map-view --atlas A --style S --settings F [--size WxH]
//          [--zoom MODE[:PERCENT]]... [--centre x,y] [--save] [--no-labels]
//          --out F.png
//
// Makes the atlas's start-up selection, builds the map view over a memory
// canvas with the settings document F, sets the viewport (default 640 x 480,
// which draws the frame), then applies the steps in the order given:
// --centre centres on a map-plane point, --zoom zooms with a mode of the
// map view (100 takes the percent). Prints "centre X,Y", "scale S",
// "level L" and "percent P", saves the view state into F with --save and
// writes the frame. The size is the screen's, which picks the image set as
// the program picks it (frame_screen.h). The map is labelled as the program
// labels it, from the atlas's search configuration and database (an atlas
// without "dbs_config" draws unlabelled); --no-labels draws no labels. An
// active sheet without its data folder or without a block file its search
// data refers to, and a block file that cannot be read whole, are warned
// about; the view, drawn without them, ends with status 3. A settings
// document that is not well-formed XML is refused before anything is
// drawn: one line "map-view: F: <fault>", no picture, status 3 (the view
// would otherwise start from nothing at 0,0 and save over the file).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "frame_screen.h"
#include "map_documents.h"
#include "mapdata/AtlasTree.h"
#include "mapview/map_view.h"
#include "platform/text_codec.h"
#include "render/canvas.h"
#include "render/view_core.h"
#include "search_resources.h"

namespace ambrel_dev {
namespace {

const char kMapViewUsage[] =
    "map-view --atlas A --style S --settings F [--size WxH] [--zoom MODE[:PERCENT]]... [--centre x,y] [--save] "
    "[--no-labels] --out F.png";

struct Step {
  bool zoom = false;
  std::int32_t a = 0;  // zoom mode, or centre x
  std::int32_t b = 0;  // percent, or centre y
};

struct ViewOptions {
  std::string atlas;
  std::string style;
  std::string settings;
  std::string out;
  std::int32_t width = 640;
  std::int32_t height = 480;
  std::vector<Step> steps;
  bool save = false;
  bool labels = true;
};

// "A<sep>B" as two whole numbers; with `optionalSecond` "A" alone too.
bool parseTwo(const std::string& text, char separator, std::int32_t& a, std::int32_t& b, bool optionalSecond) {
  char sep = 0;
  char rest = 0;
  const int read = std::sscanf(text.c_str(), "%d%c%d%c", &a, &sep, &b, &rest);
  return (read == 3 && sep == separator) || (optionalSecond && read == 1);
}

bool parseViewOptions(const Arguments& arguments, ViewOptions& o) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--save") {
      o.save = true;
      continue;
    }
    if (a == "--no-labels") {
      o.labels = false;
      continue;
    }
    if (i + 1 >= arguments.size()) return false;
    const std::string& v = arguments[++i];
    Step step;
    if (a == "--atlas") {
      o.atlas = v;
    } else if (a == "--style") {
      o.style = v;
    } else if (a == "--settings") {
      o.settings = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--size" && parseTwo(v, 'x', o.width, o.height, false) && o.width > 0 && o.height > 0) {
    } else if (a == "--zoom" && parseTwo(v, ':', step.a, step.b, true)) {
      step.zoom = true;
      o.steps.push_back(step);
    } else if (a == "--centre" && parseTwo(v, ',', step.a, step.b, false)) {
      o.steps.push_back(step);
    } else {
      return false;
    }
  }
  return !o.atlas.empty() && !o.style.empty() && !o.settings.empty() && !o.out.empty();
}

int showView(const ViewOptions& o) {
  if (!documentsReadable("map-view", o.style, o.atlas)) return 1;
  if (const std::string fault = settingsFault(o.settings); !fault.empty()) {
    std::fprintf(stderr, "map-view: %s: %s\n", o.settings.c_str(), fault.c_str());
    return kIncomplete;
  }
  takeFrameAsScreen(o.width, o.height);
  AtlasTree atlas(platform::utf8ToUtf16(o.atlas));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  // The atlas's texts outlive the view, whose label layer uses them.
  std::unique_ptr<SearchResources> search;
  if (o.labels) search = openLabelTexts(atlas, o.atlas);
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  std::unique_ptr<beacon::Doc> settings = beacon::createDoc(1);
  if (!style->open(platform::utf8ToUtf16(o.style)) || !settings->open(platform::utf8ToUtf16(o.settings))) {
    std::fprintf(stderr, "map-view: cannot read %s or %s\n", o.style.c_str(), o.settings.c_str());
    return 1;
  }
  bool complete = dataFoldersPresent(atlas);
  complete = blockFilesPresent(atlas, *style) && complete;
  ptolemaios::MemoryCanvas canvas;
  std::unique_ptr<mapview::MapView> view = mapview::createMapView(
      atlas, *style, *settings, search ? &search->config : nullptr, search ? &search->base : nullptr, canvas);
  view->setViewportSize(o.width, o.height);
  const TmPoint<int> missing{INT32_MAX, INT32_MAX};
  for (const Step& step : o.steps) {
    if (step.zoom) {
      view->zoomTo(step.a, nullptr, nullptr, step.b, missing);
    } else {
      view->centerOn(step.a, step.b);
    }
  }
  view->viewCore().draw();
  complete = mapDataDecoded(view->dataProvider()) && complete;
  const ViewState state = view->viewState();
  std::printf("centre %d,%d\nscale %d\nlevel %d\npercent %d\n", state.centreX, state.centreY, state.scale,
              view->currentLevel(), view->zoomPercent());
  if (o.save) {
    view->saveViewState();
    settings->save();
  }
  const bool written = canvas.writePng(o.out);
  view.reset();
  if (!written) {
    std::fprintf(stderr, "map-view: cannot write %s\n", o.out.c_str());
    return 1;
  }
  return complete ? 0 : kIncomplete;
}

int runMapView(const Arguments& arguments) {
  ViewOptions options;
  if (!parseViewOptions(arguments, options)) {
    std::fprintf(stderr, "usage: %s\n", kMapViewUsage);
    return 2;
  }
  try {
    return showView(options);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "map-view: %s\n", e.what());
    return 1;
  }
}

const Registration kMapView("map-view", kMapViewUsage, runMapView);

}  // namespace
}  // namespace ambrel_dev
