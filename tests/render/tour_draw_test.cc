// Drawing tours against a bare view base on "[Null()]", and the tour
// accessor's saved frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "mapdata/test_view.h"
#include "render/accessor_tour.h"
#include "render/font_fixture.h"
#include "render/paint_fixture.h"
#include "render/pixmap.h"
#include "render/tour_images.h"
#include "render/tour_list.h"

namespace ptolemaios {
namespace {

using mapdata_test::TestView;
using rendertest::P;
using rendertest::PaintRig;
using rendertest::Points;

constexpr std::uint32_t kCarOutline = 0x101010;   // the default head's darkest grey
constexpr std::uint32_t kButtonFace = 0x868686;
constexpr std::uint32_t kDotDark = 0x404040;
constexpr std::uint32_t kDotLight = 0xC0C0C0;

// A 200 x 100 view at one map unit per pixel around the origin, a frame of
// that size and a tour list on its pool.
class TourDrawTest : public testing::Test {
 public:
  void SetUp() override {
    rendertest::scanFolders(rig_.pool.fonts, {rendertest::fontFolders().dejavu});
    view_.setProjection("[Null()]", {-1000000, -1000000, 1000000, 1000000});
    ASSERT_TRUE(view_.setViewportSize(200, 100));
    ASSERT_TRUE(view_.setViewState(P{0, 0}, 1000, 0.0));
  }
  // A tour through the screen points, oldest first.
  Tour& tour(const Points& screen, std::int16_t imageIndex, std::int32_t id = 1) {
    Tour& made = list_.addTour(id, 0);
    for (const P& p : screen) list_.addPosition(id, view_.mapAt(p), 0, 0, imageIndex);
    return made;
  }
  void draw() {
    list_.setClip(view_);
    list_.drawTours(rig_.paint, view_);
  }
  int countOf(std::uint32_t word) const {
    const std::vector<std::uint32_t> words = rig_.words();
    return static_cast<int>(std::count(words.begin(), words.end(), word));
  }
  // Whether the non-key pixels of `image` lie in the frame at (x, y).
  bool shows(const PixmapData& image, int x, int y) const {
    for (int j = 0; j < image.height; ++j) {
      for (int i = 0; i < image.width; ++i) {
        const std::uint32_t word = image.pixels[j * image.width + i];
        if (word != PixmapData::kKey && rig_.at(x + i, y + j) != word) return false;
      }
    }
    return true;
  }

  TestView view_;
  PaintRig rig_{200, 100};
  TourList list_{rig_.pool};
};

TEST_F(TourDrawTest, TheLabelFacesTheMiddleOfTheView) {
  struct Case {
    P head;
    bool right, below;
  };
  for (const Case& c : {Case{{50, 30}, false, false}, Case{{150, 30}, true, false}, Case{{50, 70}, false, true},
                        Case{{150, 70}, true, true}}) {
    Tour& t = tour({c.head}, 0);
    list_.setTourProperty(1, "tourlabel", u"Car");
    list_.setTourProperty(1, "tourlabelcolour", u"NOCOLOR");
    list_.setTourProperty(1, "tourlabelopacity", u"255");
    std::fill(rig_.canvas.pixels, rig_.canvas.pixels + 200 * 100, rendertest::kWhite);
    draw();
    const PixmapData& label = t.labelImages().at(0);
    ASSERT_FALSE(label.isEmpty());
    const int x = c.right ? c.head.x - label.width - 16 : c.head.x + 16;
    const int y = c.below ? c.head.y - label.height - 16 : c.head.y + 16;
    EXPECT_TRUE(shows(label, x, y)) << c.head.x << "," << c.head.y;
    EXPECT_TRUE(shows(tour_images::defaultHead(), c.head.x - 15, c.head.y - 14)) << c.head.x << "," << c.head.y;
    list_.removeTour(1);
  }
}

TEST_F(TourDrawTest, ANewestPositionOutsideTheClipDrawsNoHeadOrLabel) {
  // The clip rectangle is the frame grown by 16 pixels.
  struct Case {
    int newestX;
    bool head;
  };
  for (const Case& c : {Case{226, false}, Case{210, true}}) {
    std::fill(rig_.canvas.pixels, rig_.canvas.pixels + 200 * 100, rendertest::kWhite);
    Tour& t = tour({{20, 50}, {60, 50}, {100, 50}, {c.newestX, 50}}, 0);
    list_.setTourProperty(1, "label", u"Far");
    list_.setTourProperty(1, "tourlabelopacity", u"255");
    draw();
    EXPECT_EQ(rig_.at(20, 50), kDotLight) << c.newestX;
    EXPECT_EQ(rig_.at(100, 50), kDotLight) << c.newestX;
    EXPECT_EQ(rig_.at(110, 50), kDotLight) << c.newestX;  // a trail dot on the way out
    EXPECT_EQ(countOf(kCarOutline) > 0, c.head) << c.newestX;
    EXPECT_EQ(countOf(t.labelImages().at(0).pixels[0]) > 0, c.head) << c.newestX;
    list_.removeTour(1);
  }
}

TEST_F(TourDrawTest, ASinglePositionDrawsHeadAndLabelOnly) {
  Tour& t = tour({{100, 50}}, 2);
  list_.setTourProperty(1, "label", u"One");
  list_.setTourProperty(1, "tourlabelopacity", u"255");
  draw();
  EXPECT_EQ(countOf(kButtonFace), 0);
  EXPECT_GT(countOf(kCarOutline), 0);
  EXPECT_GT(countOf(t.labelImages().at(0).pixels[0]), 0);

  // Without a head image the position shows its own tail image.
  std::fill(rig_.canvas.pixels, rig_.canvas.pixels + 200 * 100, rendertest::kWhite);
  list_.setTourProperty(1, "tourheadindex", u"5");
  list_.setTourProperty(1, "label", u"");
  draw();
  EXPECT_EQ(rig_.at(100, 50), kButtonFace);
  EXPECT_EQ(countOf(kCarOutline), 0);
}

TEST_F(TourDrawTest, PositionMarksOnlyAtDotSpacing) {
  Points course;
  for (int x = 20; x <= 80; x += 3) course.push_back({x, 50});
  Tour& t = tour(course, 1);
  t.headIndex = 9;  // no head: the newest position shows its mark
  draw();
  std::set<int> marks;
  for (int x = 0; x + 1 < 200; ++x) {
    if (rig_.at(x, 50) == kDotDark && rig_.at(x + 1, 50) == kDotLight) marks.insert(x + 3);
  }
  EXPECT_EQ(marks, (std::set<int>{20, 32, 44, 56, 68, 80}));

  // Hidden tours and tours without positions draw nothing.
  std::fill(rig_.canvas.pixels, rig_.canvas.pixels + 200 * 100, rendertest::kWhite);
  list_.setTourVisible(1, false);
  list_.addTour(2, 0);
  draw();
  EXPECT_TRUE(rig_.covered().empty());
}

// The "map" under the tours: a pattern no tour image has.
void paintMap(PaintRig& rig, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(rig.canvas.width) * rig.canvas.height;
  for (std::size_t i = 0; i < n; ++i) rig.canvas.pixels[i] = static_cast<std::uint32_t>((i + seed) * 2654435761u) & 0xFFFFFF;
}

class AccessorTourTest : public TourDrawTest {
 public:
  void paintAt(std::int32_t level, PaintRig& rig) {
    view_.setRedrawLevel(level);
    accessor_.draw(rig.paint, rig.paint.renderer(), view_);
  }
  // Whether the rows y0..y1 of columns x0..x1 equal the map of `seed`.
  static bool mapShows(const PaintRig& rig, std::uint32_t seed, int x0, int x1, int y0, int y1) {
    PaintRig map(rig.canvas.width, rig.canvas.height);
    paintMap(map, seed);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (rig.at(x, y) != map.at(x, y)) return false;
      }
    }
    return true;
  }

  AccessorTour accessor_{list_};
};

TEST_F(AccessorTourTest, LevelOneRestoresTheSavedFrame) {
  EXPECT_STREQ(accessor_.name(), "Tour");
  EXPECT_EQ(accessor_.layer, 2);
  tour({{60, 50}}, 1);
  paintMap(rig_, 1);
  paintAt(2, rig_);
  EXPECT_FALSE(mapShows(rig_, 1, 45, 75, 36, 45));  // the head
  // The tour moves on: the old head place shows the map again.
  list_.addPosition(1, view_.mapAt({140, 50}), 0, 0, 1);
  paintAt(1, rig_);
  EXPECT_TRUE(mapShows(rig_, 1, 45, 75, 36, 45));
  EXPECT_TRUE(mapShows(rig_, 1, 45, 75, 55, 64));
  EXPECT_FALSE(mapShows(rig_, 1, 125, 155, 36, 45));
}

TEST_F(AccessorTourTest, SavedFramesFollowFullRepaintsAndSizes) {
  struct Case {
    const char* name;
    // Draws after a level-2 frame of map 1 with a tour; the result should
    // show map `expectedSeed` away from the tour.
    void (*after)(AccessorTourTest&, PaintRig&);
    std::uint32_t expectedSeed;
  };
  const Case cases[] = {
      {"a level-2 frame of a new map is saved",
       [](AccessorTourTest& t, PaintRig& rig) {
         paintMap(rig, 2);
         t.paintAt(2, rig);
         // The head moves on: its old place shows the new map, not the first.
         t.list_.addPosition(1, t.view_.mapAt({140, 50}), 0, 0, 1);
         t.paintAt(1, rig);
         EXPECT_TRUE(mapShows(rig, 2, 45, 75, 36, 45));
       },
       2},
      {"a full repaint without tours drops the saved frame",
       [](AccessorTourTest& t, PaintRig& rig) {
         t.list_.removeTour(1);
         paintMap(rig, 2);
         t.paintAt(2, rig);
         t.tour({{60, 50}}, 1);
         t.paintAt(1, rig);
       },
       2},
      {"level 0 and a disabled accessor draw nothing",
       [](AccessorTourTest& t, PaintRig& rig) {
         paintMap(rig, 2);
         t.paintAt(0, rig);
         t.accessor_.enabled = false;
         t.paintAt(1, rig);
         t.accessor_.enabled = true;
       },
       2},
  };
  for (const Case& c : cases) {
    list_.removeTour(1);
    tour({{60, 50}}, 1);
    paintMap(rig_, 1);
    paintAt(2, rig_);
    c.after(*this, rig_);
    EXPECT_TRUE(mapShows(rig_, c.expectedSeed, 0, 199, 0, 30)) << c.name;
  }

  // After a resize, level 1 draws over the current frame without restoring.
  PaintRig small(120, 80);
  paintMap(small, 5);
  paintAt(1, small);
  EXPECT_TRUE(mapShows(small, 5, 0, 119, 0, 30));
  const std::vector<std::uint32_t> words = small.words();
  EXPECT_GT(std::count(words.begin(), words.end(), kCarOutline), 0);
}

}  // namespace
}  // namespace ptolemaios
