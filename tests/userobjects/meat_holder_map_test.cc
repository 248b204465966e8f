// The meat holder over a real map view stack: an atlas and a style document
// read from files, the provider over the atlas's sheets, the renderer setup
// with its image folder, a memory canvas and the frame core on Miller's
// projection. Icons are checked pixel by pixel with PIL, the nearest roads
// of a make_map.py map with cs2cs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"

namespace kanagom {
namespace {

using P = TmPoint<int>;
using testsupport::shellQuote;

// London, in ms of arc.
constexpr P kLondon{-460000, 185000000};

void runFixtureWriter(const std::string &script, const std::string &words) {
  const testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/" + script) + " " + words +
      " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << script << ": " << r.output;
}

// The map view's stack over the atlas and style documents at the paths, in
// the order the map view builds it, at 320 x 240 around `centre` at
// `scale`, drawn once; the meat holder and both map effectors over it.
struct MapStack {
  MapStack(const std::string &atlasPath, const std::string &stylePath, const geometry::Box &boundary, P centre,
           std::int32_t scale)
      : atlas(atlas_fixture::wide(atlasPath)), provider(categories), view(provider, canvas, setup) {
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    style = beacon::createDoc(1);
    EXPECT_TRUE(style->open(atlas_fixture::wide(stylePath)));
    categories.load(atlas, *style, true);
    provider.refresh(atlas, true);
    setup.load(atlas, atlas, *style, true, 0);
    view.setProjection("[Miller(0)]", boundary);
    view.rebuildHolders(false);
    view.setViewportSize(320, 240);
    view.setViewState(centre, scale, 0.0);
    view.draw();
    holder = std::make_unique<PdaMeatHolder>(provider, categories, view, setup);
    meat = std::make_unique<MhEffectorMeat>(*holder);
    find = std::make_unique<MhEffectorFind>(*holder);
  }

  static bool run(effector &e, const std::string &name, const std::vector<attribute> &args, attribute *out) {
    argList list;
    for (const attribute &a : args) list.push_back(&a);
    attribute scratch;
    cursorSlot cursor;
    return e.run(e.opIndex(name), cursor, list, {out != nullptr ? out : &scratch});
  }
  bool meatOp(const std::string &name, const std::vector<attribute> &args) {
    return run(*meat, name, args, nullptr);
  }

  AtlasTree atlas;
  std::unique_ptr<beacon::Doc> style;
  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  crust::ViewCore view;
  std::unique_ptr<PdaMeatHolder> holder;
  std::unique_ptr<MhEffectorMeat> meat;
  std::unique_ptr<MhEffectorFind> find;
};

// The centroids of the connected groups of pixels that differ from the
// top-left one, with their pixel counts, ordered by x.
const char kCentroids[] = R"PY(
import sys
from PIL import Image
image = Image.open(sys.stdin.read().strip()).convert("RGB")
width, height = image.size
px = image.load()
ground = px[0, 0]
seen = set()
groups = []
for y in range(height):
    for x in range(width):
        if (x, y) in seen or px[x, y] == ground:
            continue
        stack, members = [(x, y)], []
        seen.add((x, y))
        while stack:
            cx, cy = stack.pop()
            members.append((cx, cy))
            for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                if 0 <= nx < width and 0 <= ny < height and (nx, ny) not in seen and px[nx, ny] != ground:
                    seen.add((nx, ny))
                    stack.append((nx, ny))
        n = len(members)
        groups.append((sum(m[0] for m in members) / n, sum(m[1] for m in members) / n, n))
for cx, cy, n in sorted(groups):
    print("%.3f %.3f %d" % (cx, cy, n))
)PY";

// An icon category whose drawer shows gen_png.py's 9 x 9 square from the
// sign/ folder of "images_small", over the renderer setup's minimal style.
TEST(MeatHolderMapTest, IconsAppearWhereTheProjectionPutsTheirPoints) {
  atlas_fixture::Folder folder;
  const std::string png = folder.folder("png");
  runFixtureWriter("gen_png.py", shellQuote(png));
  ASSERT_EQ(testsupport::runCommand("cp " + shellQuote(png + "icon9.png") + " " + shellQuote(folder.folder("small/sign")))
                .exitCode,
            0);
  folder.writeAtlas(atlas_fixture::sheet("europe_ta"), "<images_small>" + folder.folder("small") + "</images_small>");
  MapStack map(folder.atlasPath(), std::string(AMBREL_SOURCE_DIR) + "/tests/render/styles/minimal.xml",
               {-660000, 184800000, -260000, 185200000}, kLondon, 1000);

  ASSERT_TRUE(map.meatOp("add_category", {attribute::fromUint(4096), attribute::fromUint(2)}));
  ASSERT_TRUE(map.meatOp("set_model_param", {attribute::fromUint(4096), attribute::fromUint(0),
                                             attribute::fromString("filename"),
                                             attribute::fromWstringTyped(u"icon9.png", 9)}));
  const std::vector<P> points = {
      {kLondon.x - 2000, kLondon.y + 1500}, {kLondon.x + 300, kLondon.y - 700}, {kLondon.x + 2500, kLondon.y + 100}};
  const int before = map.canvas.endCount();
  map.holder->blockRedraw(true);
  for (std::uint32_t entity = 0; entity < points.size(); ++entity) {
    ASSERT_TRUE(map.meatOp("add_entity_pict", {attribute::fromUint(4096), attribute::fromUint(entity + 1),
                                               attribute::fromCoord(points[entity])}));
  }
  map.holder->blockRedraw(false);
  EXPECT_EQ(map.canvas.endCount(), before + 1);

  std::vector<P> expected = points;
  for (P &p : expected) {
    map.view.projectionQuery(p, magma::ViewBase::kMapToScreen);
    ASSERT_TRUE(p.x >= 10 && p.x < 310 && p.y >= 10 && p.y < 230) << p.x << "," << p.y;
  }
  std::sort(expected.begin(), expected.end(), [](P a, P b) { return a.x < b.x; });
  const std::string path = std::string(AMBREL_TEST_PICTURE_DIR) + "/meat_holder_icons.png";
  ASSERT_TRUE(map.canvas.writePng(path));
  std::istringstream found(testsupport::runPython(kCentroids, path));
  for (const P &p : expected) {
    double x = 0, y = 0;
    int count = 0;
    ASSERT_TRUE(found >> x >> y >> count) << "fewer icons than points";
    EXPECT_LE(std::abs(x - p.x), 1.0) << p.x << "," << p.y;
    EXPECT_LE(std::abs(y - p.y), 1.0) << p.x << "," << p.y;
    EXPECT_EQ(count, 81);
  }
  double extra = 0;
  EXPECT_FALSE(found >> extra) << "more icons than points";
}

}  // namespace
}  // namespace kanagom
