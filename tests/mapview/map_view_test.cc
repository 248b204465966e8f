// The map view over a small atlas (earth > europe_ta > britain_ta), a style
// without categories and a handwritten settings document on "[Null()]":
// zoom steps and percentages, viewport sizes, the saved view, the per-sheet
// projection and the view-state rules.
#include "mapview/map_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "render/canvas.h"
#include "render/dynamite.h"
#include "render/font_pool.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace mapview {
namespace {

using atlas_fixture::sheet;
using testsupport::shellQuote;

// Passed as the point of zoomTo when a zoom names no centre. setViewState reads the same INT32_MAX
// coordinates as "keep the centre".
constexpr TmPoint<int> kMissingPoint{INT32_MAX, INT32_MAX};
// A diagonal of 9600 units fits a 600-pixel viewport at any rotation at 16
// units a pixel.
constexpr char kBoundary[] = "0,0,7680,5760";

// Each test calls build() first: until then view_ is null, and scale() and core() go through it.
// build() writes the atlas, style and settings files into the test's own folder, opens them and
// creates the view over them. It may be called again in the same test, which rewrites the files
// and replaces the view.
class MapViewTest : public ::testing::Test {
 protected:
  // `mpv` and `app` are the contents of the settings' "MPV" and "APP"
  // elements; `continents` the sheets below the earth sheet.
  void build(const std::string& mpv, const std::string& app = "",
             const std::string& continents = sheet("europe_ta", sheet("britain_ta"))) {
    // The two image set names differ so that a test can tell from the image folder which set the
    // view took.
    folder_.writeAtlas(sheet("earth", "<level>earth</level>" + continents),
                       "<images_small>small_set</images_small><images_large>large_set</images_large>");
    atlas_ = folder_.open();
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    atlas_fixture::writeXml(stylePath(), "<style><grinder><ordered_categories/></grinder></style>");
    // Both arguments go in as raw XML, so a caller can pass several sibling elements, or none for
    // an empty element.
    atlas_fixture::writeXml(settingsPath(), "<settings><MPV>" + mpv + "</MPV><APP>" + app + "</APP></settings>");
    style_ = beacon::createDoc(1);
    // ASSERT_TRUE leaves the function with a plain return, so build() has to stay void.
    ASSERT_TRUE(style_->open(atlas_fixture::wide(stylePath())));
    settings_ = beacon::createDoc(1);
    ASSERT_TRUE(settings_->open(atlas_fixture::wide(settingsPath())));
    view_ = createMapView(*atlas_, *style_, *settings_, nullptr, nullptr, canvas_);
  }

  // Used directly in "MPV" this is the general projection; a sheet's own one is the same pair of
  // elements wrapped in an element named after the sheet. The boundary reads left, top, right,
  // bottom.
  static std::string nullProjection(const std::string& boundary = kBoundary) {
    return "<projection_recipe>[Null()]</projection_recipe><boundary>" + boundary + "</boundary>";
  }

  std::string stylePath() const { return folder_.dir().file("style.xml"); }
  std::string settingsPath() const { return folder_.dir().file("settings.xml"); }

  // The saved settings' value at an XPath, through xmllint.
  std::string xpath(const std::string& path) const {
    // Reads the file on disk, so settings_->save() must have run before. string() yields an empty
    // text for a missing element. The expression is quoted twice over: as an XPath call, then for
    // the shell.
    std::string out = testsupport::runCommand("xmllint --xpath " + shellQuote("string(" + path + ")") + " " +
                                   shellQuote(settingsPath()))
        .output;
    // xmllint ends its output with a newline, which would spoil the comparison with the plain
    // value.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // In thousandths of a map unit per pixel: 16 units a pixel reads 16000. A larger scale shows
  // more of the map.
  std::int32_t scale() const { return view_->viewState().scale; }
  crust::ViewCore& core() { return view_->viewCore(); }

  atlas_fixture::Folder folder_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<beacon::Doc> style_;
  std::unique_ptr<beacon::Doc> settings_;
  ptolemaios::MemoryCanvas canvas_;
  // Declared last, so it is destroyed first, while the atlas, the documents and the canvas it was
  // created over still exist.
  std::unique_ptr<MapView> view_;
};

TEST_F(MapViewTest, PercentagesAgreeWithPython) {
  build(nullProjection());
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  ASSERT_EQ(core().minimumScale(), 1000);
  ASSERT_EQ(core().maximumScale(), 16000);
  // The scale runs geometrically from minimum to maximum: 50 percent is 1000 x 16^0.5 = 4000. The
  // second column goes back from the rounded scale: 1 percent is 1028.1, kept as 1028, which gives
  // 0.996 and so 1 again. floor(x + 0.5) is used because Python's round() takes halves to the even
  // neighbour.
  const std::string table = testsupport::runPython(
      "import math\n"
      "for p in range(101):\n"
      "    s = math.floor(1000 ** (1 - p / 100) * 16000 ** (p / 100) + 0.5)\n"
      "    print(s, math.floor(math.log(s / 1000) / math.log(16) * 100 + 0.5))\n");
  std::istringstream lines(table);
  // The view starts at 16000 and the loop at 1000, and neighbouring percentages lie about 2.8
  // percent apart, so each zoomTo really changes the scale.
  for (std::int32_t p = 0; p <= 100; ++p) {
    std::int32_t expectedScale = 0;
    std::int32_t expectedPercent = 0;
    ASSERT_TRUE(lines >> expectedScale >> expectedPercent);
    // The calculation alone and the zoom that applies it have to land on the same scale.
    EXPECT_EQ(view_->scaleForPercent(p), expectedScale) << p;
    ASSERT_TRUE(view_->zoomTo(MapView::kZoomPercent, nullptr, nullptr, p, kMissingPoint));
    EXPECT_EQ(scale(), expectedScale) << p;
    EXPECT_EQ(view_->zoomPercent(), expectedPercent) << p;
  }
}

TEST_F(MapViewTest, ZoomSteps) {
  build(nullProjection());
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  std::int32_t w = -1;
  std::int32_t h = -1;
  // Whole map first: zooming out changes nothing.
  EXPECT_EQ(scale(), 16000);
  EXPECT_EQ(view_->currentLevel(), 0);
  EXPECT_FALSE(view_->zoomTo(MapView::kZoomOut, &w, &h, 0, kMissingPoint));
  EXPECT_FALSE(view_->zoomTo(MapView::kZoomWidest, &w, &h, 0, kMissingPoint));
  EXPECT_FALSE(view_->zoomTo(7, &w, &h, 0, kMissingPoint));
  EXPECT_EQ(w, -1);
  // 16000 x 4 / 7 = 9142.86: rounded to the nearest.
  EXPECT_TRUE(view_->zoomTo(MapView::kZoomIn, &w, &h, 0, kMissingPoint));
  EXPECT_EQ(scale(), 9143);
  EXPECT_EQ(w, 343);  // 9143 x 600 / 16000 = 342.86
  // Levels 0 to 4 belong to the scales at 100, 75, 50, 25 and 0 percent, as the table below shows;
  // 9143 is none of them and answers 5.
  EXPECT_EQ(view_->currentLevel(), 5);

  struct Level {
    std::int32_t mode;
    std::int32_t scale;
    std::int32_t level;
    std::int32_t percent;
  };
  // 50, 75 and 25 are percentages given directly as the mode. With a range of 1000 to 16000 each
  // quarter doubles the scale: 2000, 4000, 8000.
  for (const Level& c : {Level{50, 4000, 2, 50}, Level{75, 8000, 1, 75}, Level{25, 2000, 3, 25},
                         Level{MapView::kZoomWidest, 16000, 0, 100}, Level{MapView::kZoomDetailed, 1000, 4, 0}}) {
    // The extent is measured against the scale before the zoom, so the order of the table matters
    // to the expected widths.
    const std::int32_t before = scale();
    EXPECT_TRUE(view_->zoomTo(c.mode, &w, &h, 0, kMissingPoint)) << c.mode;
    EXPECT_EQ(scale(), c.scale) << c.mode;
    EXPECT_EQ(view_->currentLevel(), c.level) << c.mode;
    EXPECT_EQ(view_->zoomPercent(), c.percent) << c.mode;
    // new scale x 600 / old scale, with halves rounded up. From 9143 to 4000 it is 262.496, so
    // 262; from 16000 to 1000 it is 37.5, so 38.
    EXPECT_EQ(w, static_cast<std::int32_t>((static_cast<std::int64_t>(c.scale) * 600 * 2 + before) / (2 * before)))
        << c.mode;
  }
  // At the minimum: zooming in answers false and leaves the outputs.
  w = h = -1;
  EXPECT_FALSE(view_->zoomTo(MapView::kZoomIn, &w, &h, 0, kMissingPoint));
  EXPECT_FALSE(view_->zoomTo(MapView::kZoomDetailed, &w, &h, 0, kMissingPoint));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  // One step in from just above the minimum lands on it.
  ASSERT_TRUE(view_->setViewState(ViewState{INT32_MAX, INT32_MAX, 1500, 0.0}));
  // 1500 x 4 / 7 = 857 lies below the minimum, so the scale stops at 1000. The extent still comes
  // from 857: the clamped scale would give 1000 x 600 / 1500 = 400.
  EXPECT_TRUE(view_->zoomTo(MapView::kZoomIn, &w, &h, 0, kMissingPoint));
  EXPECT_EQ(scale(), 1000);
  EXPECT_EQ(w, 343);  // the unclamped 857 x 600 / 1500 = 342.8

  // The extent at a percentage changes nothing.
  view_->scaleAtPercent(&w, &h, 50);
  // 50 percent is scale 4000, four times the current 1000, hence 4 x 600.
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(scale(), 1000);
}

TEST_F(MapViewTest, ZoomingOnAPointCentresIt) {
  build(nullProjection());
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  // A real point becomes the new centre as it stands, with no rounding by the scale. The two
  // extent outputs may be null.
  EXPECT_TRUE(view_->zoomTo(MapView::kZoomIn, nullptr, nullptr, 0, TmPoint<int>{2000, 3000}));
  EXPECT_EQ(view_->viewState().centreX, 2000);
  EXPECT_EQ(view_->viewState().centreY, 3000);
  EXPECT_TRUE(view_->centerOn(4000, 5000));
  EXPECT_EQ(view_->viewState().centreX, 4000);
  EXPECT_EQ(view_->viewState().centreY, 5000);
}

TEST_F(MapViewTest, ViewportSizes) {
  build(nullProjection());
  struct Size {
    std::int32_t width;
    std::int32_t height;
    bool changed;
    std::int32_t minimum;
  };
  // The rows build on each other: only a size that differs from the one before counts as a change,
  // so the repeated 600x600 answers false and keeps its minimum.
  for (const Size& c : {Size{640, 480, true, 666}, Size{600, 600, true, 1000}, Size{600, 600, false, 1000},
                        Size{480, 601, true, 666}}) {
    EXPECT_EQ(view_->setViewportSize(c.width, c.height), c.changed) << c.width << "x" << c.height;
    EXPECT_EQ(core().minimumScale(), c.minimum) << c.width << "x" << c.height;
  }
  // The frame was drawn at once.
  EXPECT_EQ(core().redrawLevel(), 0);
}

TEST_F(MapViewTest, TheSavedViewIsRestoredAndSaved) {
  // Without a saved zoom the first view shows the whole boundary.
  build(nullProjection());
  EXPECT_EQ(scale(), core().maximumScale());
  // The middle of the boundary: 7680 / 2.
  EXPECT_EQ(view_->viewState().centreX, 3840);

  build(nullProjection(), "<x>3000</x><y>2000</y><zoom>4000</zoom>");
  EXPECT_EQ(view_->viewState(), (ViewState{3000, 2000, 4000, 0.0}));
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  // Mode 50 is scale 4000 in this viewport, the zoom already in the document, so it is the new x
  // and y below that show the view was saved again.
  ASSERT_TRUE(view_->zoomTo(50, nullptr, nullptr, 0, TmPoint<int>{1000, 5000}));
  // INT32_MAX and scale 0 mean "leave as it is", so this only turns the view; the values saved
  // below are still those of the zoom before it.
  ASSERT_TRUE(view_->setViewState(ViewState{INT32_MAX, INT32_MAX, 0, 0.5}));
  // This only brings the settings document up to date; the file that xpath() reads changes with
  // save().
  view_->saveViewState();
  settings_->save();
  EXPECT_EQ(xpath("/*/APP/zoom"), "4000");
  EXPECT_EQ(xpath("/*/APP/x"), "1000");
  EXPECT_EQ(xpath("/*/APP/y"), "5000");
}

TEST_F(MapViewTest, SavingBuildsTheMissingElements) {
  // The "APP" element is there but empty, so zoom, x and y have to be created.
  build(nullProjection());
  view_->saveViewState();
  settings_->save();
  EXPECT_EQ(xpath("/*/APP/zoom"), std::to_string(scale()));
  EXPECT_EQ(xpath("/*/APP/x"), "3840");
}

TEST_F(MapViewTest, PerSheetProjection) {
  const std::string sheetKeys = "<europe_ta><projection_recipe>[Null()]</projection_recipe>"
                                "<boundary>100,200,300,400</boundary></europe_ta>";
  const std::string withoutBoundary = "<europe_ta><projection_recipe>[Null()]</projection_recipe>"
                                      "<boundary>XXX</boundary></europe_ta>";
  // The sheet's own projection counts only when there is a single continent; with two, the general
  // one is used even though europe_ta has its own elements.
  const std::string twoContinents = sheet("europe_ta", sheet("britain_ta")) + sheet("asia_ta", sheet("japan_ta"));
  struct Case {
    const char* name;
    std::string mpv;
    std::string continents;
    geometry::Box bounds;
  };
  const geometry::Box general{0, 0, 7680, 5760};
  // The recipe is the same everywhere, so the bounds alone tell which boundary was taken. "XXX"
  // holds no numbers and falls back to the general boundary. "1,2,3" lacks the fourth number and
  // has no other boundary to fall back on, which leaves the built-in bounds.
  for (const Case& c : {Case{"one continent", nullProjection() + sheetKeys, sheet("europe_ta", sheet("b")),
                             geometry::Box{100, 200, 300, 400}},
                        Case{"boundary XXX", nullProjection() + withoutBoundary, sheet("europe_ta", sheet("b")),
                             general},
                        Case{"two continents", nullProjection() + sheetKeys, twoContinents, general},
                        Case{"bad boundary", nullProjection("1,2,3"), sheet("europe_ta", sheet("b")),
                             geometry::Box{-648000000, -306000000, 648000000, 306000000}}}) {
    build(c.mpv, "", c.continents);
    EXPECT_EQ(core().projectionBounds(), c.bounds) << c.name;
  }
}

TEST_F(MapViewTest, RotationIsKeptUnlessReset) {
  build(nullProjection());
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  ASSERT_TRUE(view_->setViewState(ViewState{INT32_MAX, INT32_MAX, 0, 1.0}));
  const ViewState turned = view_->viewState();
  EXPECT_DOUBLE_EQ(turned.angle, 1.0);
  // An angle of 0.0 means "keep the rotation", like scale 0 and the INT32_MAX centre, so the state
  // stays as it was. Only resetRotation() turns the view back to zero.
  view_->setViewState(ViewState{INT32_MAX, INT32_MAX, 0, 0.0});
  EXPECT_EQ(view_->viewState(), turned);
  EXPECT_TRUE(view_->resetRotation());
  EXPECT_EQ(view_->viewState().angle, 0.0);
}

// The image folder the renderer setup took.
std::string imageFolder(MapView& view) {
  // Each UTF-16 unit is narrowed to one char, which keeps ASCII names such as large_set
  // searchable.
  const std::u16string folder = view.rendererSetup().pool().images.folder();
  return std::string(folder.begin(), folder.end());
}

TEST_F(MapViewTest, ReloadAtlasAndScrolling) {
  // A large screen gives the large image set; a reload the small one.
  setLargeScreenTest([] { return true; });
  build(nullProjection());
  // The override is not tied to one view, so it is taken back as soon as the view is built; the
  // reload below and later tests must not see it.
  setLargeScreenTest(nullptr);
  EXPECT_NE(imageFolder(*view_).find("large_set"), std::string::npos) << imageFolder(*view_);
  // The view labels its frames through the label placer's layer.
  EXPECT_NE(dynamic_cast<crust::Dynamite*>(core().labelLayer()), nullptr);
  ASSERT_TRUE(view_->setViewportSize(600, 600));
  // At scale 1000 the viewport covers 600 x 600 units of a 7680 x 5760 map, which leaves room to
  // scroll.
  ASSERT_TRUE(view_->zoomTo(MapView::kZoomDetailed, nullptr, nullptr, 0, kMissingPoint));
  // The level returned is the one left pending in the core: the reload does not draw, whereas
  // after a drawn frame redrawLevel() is 0.
  EXPECT_EQ(view_->reloadAtlas(*atlas_, *style_), 3);
  EXPECT_NE(imageFolder(*view_).find("small_set"), std::string::npos) << imageFolder(*view_);
  EXPECT_EQ(core().redrawLevel(), 3);
  const ViewState before = view_->viewState();
  view_->scrollFirstForward();
  view_->scrollSecondForward();
  const ViewState after = view_->viewState();
  EXPECT_NE(after, before);
  view_->scrollFirstBack();
  view_->scrollSecondBack();
  // The steps back only have to move the view; they are not required to land exactly on `before`.
  EXPECT_NE(view_->viewState(), after);
}

}  // namespace
}  // namespace mapview
