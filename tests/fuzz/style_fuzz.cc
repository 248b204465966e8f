// The map style document as a map view takes it, with an icon image that
// its icon drawers may name ("icon.png"): the categories and every drawer's
// properties read, then frames drawn over entities of each category held in
// memory as the sheets would hold them (per model class one entity of the
// category's kind: a line, an area, an icon's point or a text) at several
// scales, turned, and in the tilted view.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "fuzz_files.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/MpvData.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"

namespace {

constexpr std::int32_t kWidth = 96, kHeight = 64;
// More classes than any style here draws; a class past a category's models
// has no drawer.
constexpr std::int32_t kMostClasses = 12;

// An atlas without sheets whose fonts are the system's and whose images are
// the input's.
void writeAtlas(const std::string& folder) {
  std::ofstream(folder + "atlas.xml")
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?><map><atlas/><app>"
         "<font_path>/usr/share/fonts/truetype/dejavu</font_path><images_small>"
      << folder << "</images_small><images_large>" << folder << "</images_large></app></map>";
}

// The entity of `modelClass` that a category of `meaning` holds, its points
// given on the screen.
void addEntity(magma::EntityHolder& holder, crust::ViewCore& core, std::uint16_t category, std::int32_t meaning,
               std::int32_t modelClass) {
  std::vector<TmPoint<int>> points;
  const int x = 4 + 7 * modelClass, y = 4 + 5 * modelClass;
  switch (meaning) {
    case magma::kKindLine: points = {{x, y}, {x + 40, y + 3}, {x + 20, y + 30}, {x + 120, y + 50}}; break;
    case magma::kKindArea: points = {{x, y}, {x + 50, y}, {x + 50, y + 30}, {x, y + 30}, {x, y}}; break;
    default: points = {{x + 10, y + 10}}; break;
  }
  for (TmPoint<int>& p : points) core.projectionQuery(p, magma::ViewBase::kScreenToMap);
  magma::MpvData entity;
  entity.category = category;
  entity.sheet = magma::EntityHolder::kUserSheet;
  entity.entity = static_cast<std::uint16_t>(holder.count() + 1);
  entity.modelClass = static_cast<std::uint8_t>(modelClass);
  entity.geometryKind = meaning;
  entity.points = points.data();
  entity.pointCount = static_cast<std::int32_t>(points.size());
  entity.text = meaning == magma::kKindText ? u"Vaduz \u00C5lesund" : nullptr;
  holder.addEntity(entity, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  writeAtlas(fuzzfiles::writeParts(parts, {"style.xml", "icon.png"}));
  fuzzfiles::expectCleanRead([&] {
    AtlasTree atlas(fuzzfiles::pathOf("atlas.xml"));
    std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
    style->open(fuzzfiles::pathOf("style.xml"));
    magma::CategorySet categories;
    categories.load(atlas, *style, true);
    magma::DataProvider provider(categories);
    ptolemaios::RendererSetup setup;
    setup.load(atlas, atlas, *style, true, 0);
    ptolemaios::MemoryCanvas canvas;
    crust::ViewCore core(provider, canvas, setup);
    core.setProjection("[Null()]", {-1000000, -1000000, 1000000, 1000000});
    core.setViewportSize(kWidth, kHeight);
    core.setViewState(TmPoint<int>{0, 0}, 1000, 0.0);
    for (const auto& [id, record] : categories.records()) {
      if (record.dataMeaning < magma::kKindText || record.dataMeaning > magma::kKindArea) continue;
      provider.addUserEntityHolder(id, record.dataMeaning);
      magma::EntityHolder* holder = provider.findProviderByCategory(id);
      for (std::int32_t modelClass = 0; modelClass < kMostClasses; ++modelClass) {
        addEntity(*holder, core, id, record.dataMeaning, modelClass);
      }
    }
    core.rebuildHolders(false);
    for (const std::int32_t scale : {1000, 20, 100000}) {
      core.setViewState(std::nullopt, scale, 0.0);
      core.draw();
    }
    core.setViewState(std::nullopt, 1000, 0.7);
    core.draw();
    core.setTilted(true);
    core.draw();
  });
  return 0;
}
