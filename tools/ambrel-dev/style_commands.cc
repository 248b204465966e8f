// "style": the map style document as the renderer setup reads it.
//
//   style dump STYLE ATLAS     the drawing order on the first line, then one
//                              line per drawer in drawing order: category,
//                              model class, kind, purpose, status and each
//                              step's [zoom_min, zoom_max)
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/tuple.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/drawer_words.h"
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

int runStyle(const Arguments& arguments) {
  if (arguments.size() != 3 || arguments[0] != "dump") {
    std::fprintf(stderr, "usage: style dump STYLE ATLAS\n");
    return 2;
  }
  try {
    auto style = beacon::createDoc(1);
    style->open(platform::utf8ToUtf16(arguments[1]));
    AtlasTree atlas(platform::utf8ToUtf16(arguments[2]));
    ptolemaios::RendererSetup setup;
    setup.load(atlas, atlas, *style, true, 0);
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

const Registration kStyle("style", "style dump STYLE ATLAS", runStyle);

}  // namespace
}  // namespace ambrel_dev
