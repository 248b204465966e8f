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

  // Draws the map's next frame, which shows what the holder was given;
  // answers the frames drawn so far.
  int nextFrame() {
    view.draw();
    return canvas.endCount();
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
  const std::string sign = folder.folder("small/sign");
  ASSERT_EQ(testsupport::runCommand("cp " + shellQuote(png + "icon9.png") + " " + shellQuote(sign)).exitCode, 0);
  // The style's label category asks for DejaVu Sans.
  std::string font = testsupport::runCommand("fc-match -f '%{file}' 'DejaVu Sans'").output;
  font = font.substr(0, font.rfind('/'));
  folder.writeAtlas(atlas_fixture::sheet("europe_ta"), "<font_path>" + font + "</font_path><images_small>" +
                                                           folder.folder("small") + "</images_small>");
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
  EXPECT_EQ(map.nextFrame(), before + 1);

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

// A make_map.py map: sheet britain_ta (map id 10) with one plot of roads
// (category 1) around London, road 0 of class 0 485 ms of arc north of it
// and road 1 of class 1 1294 ms of arc south; the style's main drawers of
// classes 0 and 1 are 4 and 6 wide.
const std::string &roadMap() {
  static testsupport::TempDir dir;
  static const bool written = [] {
    const auto road = [](int cls, int y) {
      return "{\"class\": " + std::to_string(cls) + ", \"flags\": 0, \"points\": [[" +
             std::to_string(kLondon.x - 3000) + ", " + std::to_string(y) + "], [" + std::to_string(kLondon.x + 3000) +
             ", " + std::to_string(y) + "]]}";
    };
    const auto model = [](int index, int width) {
      return "{\"index\": " + std::to_string(index) +
             ", \"drawers\": [{\"drawer_type\": \"line\", \"purpose\": \"main\", \"steps\": [{\"line_width\": " +
             std::to_string(width) + "}]}]}";
    };
    const std::string truth =
        "{\"sheets\": [{\"id\": \"europe_ta\", \"boundary\": [-600000, 184900000, -360000, 185100000], "
        "\"sheets\": [{\"id\": \"britain_ta\", \"map_id\": 10, \"folder\": \"britain\", \"files\": {\"cat001.mef\": "
        "{\"kind\": 3, \"plots\": [{\"box\": [-30, 9245, -18, 9255], \"level\": 0, \"data\": {\"origin\": [-15, "
        "5645], \"shift\": 0, \"groups\": [{\"first\": 7, \"delta\": 7, \"extra\": 0, \"entities\": [" +
        road(0, kLondon.y + 485) + ", " + road(1, kLondon.y - 1294) +
        "]}]}}]}}}]}], \"categories\": [{\"num_id\": 1, \"data_meaning\": \"line\", \"models\": [" + model(0, 4) +
        ", " + model(1, 6) + "]}]}";
    testsupport::writeFile(dir.file("map.json"), truth);
    runFixtureWriter("make_map.py", shellQuote(dir.file("map.json")) + " " + shellQuote(dir.path()));
    return !::testing::Test::HasFailure();
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

// The plot's box is the view's projection boundary, so also the finder's
// search area.
constexpr geometry::Box kRoadArea{-600000, 184900000, -360000, 185100000};

struct RoadStack : MapStack {
  RoadStack() : MapStack(roadMap() + "/atlas.xml", roadMap() + "/style.xml", kRoadArea, kLondon, 1000) {}

  // "find_nearest" of category 1 over every sheet; `found` gets the list.
  bool nearest(P point, std::uint32_t count, std::uint32_t maximum, std::vector<std::uint32_t> &found) {
    attribute out = attribute::fromUintArray({7, 7, 7});
    const bool ok = run(*find, "find_nearest",
                        {attribute::fromUint(1), attribute(), attribute::fromCoord(point), attribute::fromUint(count),
                         attribute::fromUint(maximum)},
                        &out);
    found = out.uintArray();
    return ok;
  }
};

// Floor distances in metres from "point X Y" to each "line X1 Y1 X2 Y2"
// (ms of arc) on the finder's sphere: cs2cs's equidistant cylindrical
// projection true to scale at the point's latitude, measured with shapely.
const char kRoadDistances[] = R"PY(
import math, subprocess, sys
from shapely.geometry import LineString, Point
rows = [l.split() for l in sys.stdin.read().split("\n") if l.strip()]
px, py = int(rows[0][1]), int(rows[0][2])
coords = [(px, py)] + [(int(r[i]), int(r[i + 1])) for r in rows[1:] for i in (1, 3)]
text = "".join("%.9f %.9f\n" % (x / 3600000.0, y / 3600000.0) for x, y in coords)
out = subprocess.run(["cs2cs", "-f", "%.6f", "+proj=longlat", "+R=6380935.276", "+to", "+proj=eqc",
                      "+lat_ts=%.9f" % (py / 3600000.0), "+R=6380935.276"],
                     input=text, capture_output=True, text=True, check=True).stdout.split("\n")
xy = [tuple(float(v) for v in l.split()[:2]) for l in out if l.strip()]
for i in range(1, len(xy), 2):
    print(math.floor(Point(xy[0]).distance(LineString([xy[i], xy[i + 1]]))))
)PY";

std::vector<long> oracleDistances(P point, const std::vector<std::pair<P, P>> &lines) {
  std::string input = "point " + std::to_string(point.x) + " " + std::to_string(point.y) + "\n";
  for (const auto &[a, b] : lines) {
    input += "line " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) + " " +
             std::to_string(b.y) + "\n";
  }
  std::istringstream words(testsupport::runPython(kRoadDistances, input));
  std::vector<long> out;
  for (long d = 0; words >> d;) out.push_back(d);
  return out;
}

TEST(MeatHolderMapTest, FindNearestListsTheNearerRoadFirstInCs2csMetres) {
  RoadStack map;
  const auto road = [](int y) { return std::pair<P, P>{{kLondon.x - 3000, y}, {kLondon.x + 3000, y}}; };
  const std::vector<long> metres = oracleDistances(kLondon, {road(kLondon.y + 485), road(kLondon.y - 1294)});
  ASSERT_EQ(metres, (std::vector<long>{15, 40}));

  std::vector<std::uint32_t> found;
  ASSERT_TRUE(map.nearest(kLondon, 5, 0, found));
  ASSERT_EQ(found.size(), 12u);
  // Sheet (map id), plot, entity, class, flags, distance per hit.
  EXPECT_EQ(std::vector<std::uint32_t>(found.begin(), found.begin() + 4), (std::vector<std::uint32_t>{10, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint32_t>(found.begin() + 6, found.begin() + 10),
            (std::vector<std::uint32_t>{10, 0, 1, 1}));
  EXPECT_EQ(found[5], static_cast<std::uint32_t>(metres[0]));
  EXPECT_EQ(found[11], static_cast<std::uint32_t>(metres[1]));
  EXPECT_LE(found[5], found[11]);

  // One hit asked: only the nearer road.
  ASSERT_TRUE(map.nearest(kLondon, 1, 0, found));
  EXPECT_EQ(found.size(), 6u);
  // Inside the area but no road within 300 m: an empty list.
  const P east{kLondon.x + 100000, kLondon.y};
  ASSERT_TRUE(map.nearest(east, 5, 300, found));
  EXPECT_TRUE(found.empty());
}

TEST(MeatHolderMapTest, FindNearestRefusesAPointFartherOutsideTheAreaThanTheMaximum) {
  RoadStack map;
  // 16163 ms of arc north of the area's edge.
  const P edge{kLondon.x, kRoadArea.maxY};
  const P outside{kLondon.x, kRoadArea.maxY + 16163};
  ASSERT_EQ(oracleDistances(outside, {{edge, {edge.x + 1, edge.y}}}), (std::vector<long>{500}));
  std::vector<std::uint32_t> found;
  EXPECT_FALSE(map.nearest(outside, 5, 300, found));
  EXPECT_TRUE(found.empty());
  // Without a maximum the search goes on from the edge.
  EXPECT_TRUE(map.nearest(outside, 5, 0, found));
}

// "set_highlight_entity" with a road of the map: the highlight category is a
// wider, blinking copy of the road category's farm and holds the road.
TEST(MeatHolderMapTest, AHighlightOfMapRoadsIsAWiderBlinkingCopy) {
  RoadStack map;
  ASSERT_EQ(map.categories.kindOf(1), magma::CategoryRecord::kMapCategory);
  magma::MpvIds road;
  road.category = 1;
  road.sheet = 10;
  attribute ids;
  ids.setMpvArray({road});
  EXPECT_FALSE(map.meatOp("set_highlight_entity", {attribute::fromUint(1), ids}));
  const int before = map.canvas.endCount();
  ASSERT_TRUE(map.meatOp("set_highlight_entity", {attribute::fromUint(4300), ids}));
  EXPECT_EQ(map.nextFrame(), before + 1);

  const auto property = [&](std::uint16_t cls, const char16_t *name) {
    return map.setup.categoryProperty(4300, cls, name);
  };
  for (std::uint16_t cls : {0, 1}) {
    SCOPED_TRACE(cls);
    EXPECT_EQ(property(cls, u"drawer_status"), u"blinking");
    EXPECT_EQ(property(cls, u"zoom_min"), u"minimum");
    EXPECT_EQ(property(cls, u"zoom_max"), u"maximum");
    EXPECT_EQ(property(cls, u"line_width"), cls == 0 ? u"14" : u"16");
    EXPECT_EQ(property(cls, u"line_width_min"), u"7");
  }
  EXPECT_EQ(property(0xFFFF, u"frame_zoom"), u"maximum");
  EXPECT_EQ(property(0xFFFF, u"opacity"), u"160");
  const std::vector<ptolemaios::Drawer *> drawers = map.setup.farmOf(4300)->collectDrawers(-1, 0);
  EXPECT_EQ(drawers.size(), 2u);
  for (ptolemaios::Drawer *drawer : drawers) {
    ASSERT_GT(drawer->stepCount(), 0);
    EXPECT_NE(drawer->step(0).slots[9] & 0x40000000, 0);
    EXPECT_NE(drawer->step(0).slots[10] & 0x40000000, 0);
  }
  // The source keeps its widths.
  EXPECT_EQ(map.setup.categoryProperty(1, 0, u"line_width"), u"4");

  // The highlight holds the road with its map id and points.
  magma::EntityHolder *highlight = map.provider.findProviderByCategory(4300);
  ASSERT_NE(highlight, nullptr);
  ASSERT_EQ(highlight->count(), 1u);
  EXPECT_EQ(highlight->itemAt(0).sheet, 10);
  EXPECT_EQ(highlight->itemAt(0).entity, 0);
  ASSERT_EQ(highlight->itemAt(0).pointCount, 2);
  EXPECT_EQ(highlight->itemAt(0).points[0], (P{kLondon.x - 3000, kLondon.y + 485}));

  // A second call adds the other road only.
  road.entity = 1;
  ids.setMpvArray({road});
  map.setup.setCategoryProperty(4300, 0, u"line_width", u"9");
  ASSERT_TRUE(map.meatOp("set_highlight_entity", {attribute::fromUint(4300), ids}));
  EXPECT_EQ(highlight->count(), 2u);
  EXPECT_EQ(property(0, u"line_width"), u"9");
}

}  // namespace
}  // namespace kanagom
