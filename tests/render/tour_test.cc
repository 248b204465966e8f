// Tours and the tour list: rings of positions, properties by name, the
// images they hold and the trail dots.
#include "render/tour_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <numbers>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "render/font_fixture.h"
#include "render/paint_fixture.h"
#include "render/pixmap.h"
#include "render/tour_images.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using rendertest::P;
using rendertest::PaintRig;

// The x of the newest to the oldest position.
std::vector<int> xs(const Tour& tour) {
  std::vector<int> out;
  // Index 0 is the newest position and higher indices are older, whichever slot of the ring holds
  // them.
  for (int i = 0; i < tour.count(); ++i) out.push_back(tour.position(i).x);
  return out;
}

// Copies the pixels so that two images compare by content rather than by pointer. An empty image
// gives an empty vector, and its pixel pointer is never read.
std::vector<std::uint32_t> wordsOf(const PixmapData& image) {
  if (image.isEmpty()) return {};
  return {image.pixels, image.pixels + static_cast<std::size_t>(image.width) * image.height};
}

class TourListTest : public testing::Test {
 protected:
  void SetUp() override { rendertest::scanFolders(pool_.fonts, {rendertest::fontFolders().dejavu}); }

  // Must stay declared before list_, which is constructed on it. Members are destroyed in reverse
  // order, so the list also goes first.
  FontPool pool_;
  TourList list_{pool_};
};

TEST_F(TourListTest, RingsKeepTheNewestPositions) {
  Tour& ring = list_.addTour(1, 3);
  // With room for three, positions 4 and 5 overwrite 1 and 2.
  for (int x = 1; x <= 5; ++x) list_.addPosition(1, {x, 0}, 0, 0, 1);
  EXPECT_EQ(xs(ring), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(ring.count(), 3);
  ring.resizeRing(2);
  EXPECT_EQ(xs(ring), (std::vector<int>{5, 4}));
  // newest() is a storage slot, not an age. Shrinking lays the kept positions out from slot 0,
  // oldest first, so the newest of two sits in slot 1.
  EXPECT_EQ(ring.newest(), 1);  // p4 first, then p5
  // Capacity 0 means unbounded: the two positions survive, and storage is allocated in blocks
  // instead of to the exact size.
  ring.resizeRing(0);
  EXPECT_EQ(xs(ring), (std::vector<int>{5, 4}));
  EXPECT_EQ(ring.allocated(), 1024);
  EXPECT_EQ(ring.ringCapacity(), 0);

  // Unbounded arrays grow by 1024 and keep everything; a ring filled after
  // a resize overwrites its oldest position.
  for (int x = 6; x <= 1100; ++x) ring.addPosition({x, 0}, 0, 0, 1);
  // The 2 kept positions and the 1095 added ones (6 to 1100) make 1097, which no longer fits one
  // block of 1024, so a second is added. The oldest, at index 1096, is still 4.
  EXPECT_EQ(ring.count(), 1097);
  EXPECT_EQ(ring.allocated(), 2048);
  EXPECT_EQ(ring.position(1096).x, 4);
  ring.resizeRing(2);
  // The resize kept 1099 and 1100 and left the ring full, so this position replaces 1099.
  ring.addPosition({7, 7}, 0, 0, 1);
  EXPECT_EQ(xs(ring), (std::vector<int>{7, 1100}));

  list_.clearTourPositions(1);
  EXPECT_EQ(ring.count(), 0);
  EXPECT_EQ(ring.newest(), -1);
}

// Ids need not be unique. A position goes to the first tour added under the id, while visibility
// and removal apply to both tours that share it.
TEST_F(TourListTest, SharedIdsAndRemoval) {
  EXPECT_TRUE(list_.empty());
  Tour& first = list_.addTour(7, 0);
  Tour& second = list_.addTour(7, 0);
  Tour& other = list_.addTour(8, 0);
  EXPECT_FALSE(list_.empty());
  list_.addPosition(7, {1, 2}, 3, 4, 5);
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 0);
  EXPECT_EQ(first.position(0).value, 3);
  EXPECT_EQ(first.position(0).extra, 4);
  EXPECT_EQ(first.position(0).imageIndex, 5);
  list_.addPosition(9, {1, 2}, 0, 0, 1);  // no such tour
  list_.setTourVisible(7, false);
  EXPECT_FALSE(first.visible);
  EXPECT_FALSE(second.visible);
  EXPECT_TRUE(other.visible);
  list_.removeTour(7);
  ASSERT_EQ(list_.tours().size(), 1u);
  EXPECT_EQ(list_.tours()[0]->id(), 8);
  list_.removeTour(8);
  EXPECT_TRUE(list_.empty());
}

// Names match in any letter case, and several names may set one field, as "tourheadindex" and
// "iconindex" do.
TEST_F(TourListTest, PropertiesByName) {
  Tour& tour = list_.addTour(3, 0);
  EXPECT_EQ(tour.labelOffsetX, 16);
  EXPECT_EQ(tour.labelOpacity, 223);
  struct Case {
    const char* name;
    const char16_t* text;
    // A pointer to member, so that one loop can check a different field in each row.
    std::int32_t Tour::*field;
    std::int32_t expected;
  };
  // The rows run in order on one tour, so each starts from what the earlier ones left. "x"
  // therefore shows that text without a number stores 0 over the earlier 2, and the unknown name
  // must leave the 255 of the row before it. Opacities are clamped to 0..255, offsets may be
  // negative, and text after a leading number is ignored, so "9 pixels" gives 9.
  const Case cases[] = {
      {"tourheadopacity", u"300", &Tour::headOpacity, 255},
      {"tourheadopacity", u"-5", &Tour::headOpacity, 0},
      {"TourHeadIndex", u"2", &Tour::headIndex, 2},
      {"iconindex", u"x", &Tour::headIndex, 0},
      {"TOURLABELOPACITY", u"17", &Tour::labelOpacity, 17},
      {"labeldifferencex", u"-4", &Tour::labelOffsetX, -4},
      {"tourlabeldifferencey", u"9 pixels", &Tour::labelOffsetY, 9},
      {"tourtailopacity", u"256", &Tour::tailOpacity, 255},
      {"no such property", u"1", &Tour::tailOpacity, 255},
  };
  for (const Case& c : cases) {
    list_.setTourProperty(3, c.name, c.text);
    EXPECT_EQ(tour.*c.field, c.expected) << c.name;
  }
  // Another id is left alone.
  list_.setTourProperty(4, "tourheadindex", u"5");
  EXPECT_EQ(tour.headIndex, 0);

  // Angles are given in degrees and stored in radians, wrapped into one positive turn: -90 becomes
  // 270, 450 becomes 90, and -1000 plus three turns of 360 becomes 80.
  struct AngleCase {
    const char16_t* text;
    double radians;
  };
  for (const AngleCase& c : {AngleCase{u"-90", 4.712389}, AngleCase{u"450", std::numbers::pi / 2},
                             AngleCase{u"30", std::numbers::pi / 6}, AngleCase{u"-1000", 80 * std::numbers::pi / 180}}) {
    list_.setTourProperty(3, "tourheadangle", c.text);
    EXPECT_NEAR(tour.headAngle, c.radians, 1e-6) << std::string(c.text, c.text + 4).c_str();
  }

  // A bounded ring allocates exactly its capacity. "INFINITE", set below through another name for
  // the same property, returns it to the unbounded form with capacity 0.
  list_.setTourProperty(3, "tourmaxpositions", u"5");
  EXPECT_EQ(tour.ringCapacity(), 5);
  EXPECT_EQ(tour.allocated(), 5);
  list_.setTourProperty(3, "PositionBuffer", u"INFINITE");
  EXPECT_EQ(tour.ringCapacity(), 0);
  EXPECT_EQ(tour.allocated(), 1024);

  // The dot spacing is the list's; 0 or less would divide by zero.
  for (const char16_t* bad : {u"0", u"-3", u"none"}) {
    list_.setTourProperty(99, "traildifference", bad);
    EXPECT_EQ(list_.dotSpacing(), 10);
  }
  // No tour has id 99, yet the value is stored, because this property does not depend on finding a
  // tour.
  list_.setTourProperty(99, "buffersymboldifference", u"25");
  EXPECT_EQ(list_.dotSpacing(), 25);
}

TEST_F(TourListTest, BuiltInImagesAndTints) {
  const ImageList& trail = list_.images();
  ASSERT_EQ(trail.count(), 10);
  const std::pair<int, int> sizes[] = {{4, 4}, {6, 6}, {20, 20}, {20, 20}, {20, 20},
                                       {20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}};
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(trail.at(slot).width, sizes[slot].first) << slot;
    EXPECT_EQ(trail.at(slot).height, sizes[slot].second) << slot;
    // Round shapes: transparent corners, the button face in the middle.
    EXPECT_EQ(trail.at(slot).pixels[0], PixmapData::kKey) << slot;
  }
  // Slot 0 is 4 pixels wide, so index 5 is row 1, column 1, inside the light middle, and index 1
  // lies on the dark rim of the top row.
  EXPECT_EQ(trail.at(0).pixels[5], 0xC0C0C0u);
  EXPECT_EQ(trail.at(0).pixels[1], 0x404040u);
  EXPECT_EQ(trail.at(2).pixels[2 * 20 + 10], 0x868686u);
  // Each pair of the eight large images is compared, so no two slots may look the same.
  for (int slot = 2; slot < 10; ++slot) {
    for (int other = slot + 1; other < 10; ++other) EXPECT_NE(wordsOf(trail.at(slot)), wordsOf(trail.at(other)));
  }

  Tour& tour = list_.addTour(1, 0);
  // The built-in car, twice, both untinted while the head colour is none.
  ASSERT_EQ(tour.headImages().count(), 2);
  EXPECT_EQ(tour.headImages().at(0).width, 31);
  EXPECT_EQ(tour.headImages().at(0).height, 29);
  EXPECT_EQ(wordsOf(tour.headImages().at(0)), wordsOf(tour_images::defaultHead()));
  list_.setTourProperty(1, "tourheadcolour", u"FF0000");
  // Image 0 carries the tint and image 1 stays plain. The expected pixels come from tinting the
  // built-in head the same way.
  EXPECT_EQ(wordsOf(tour.headImages().at(0)), wordsOf(Pixmap(tour_images::defaultHead(), tour.headColour(), 128)));
  EXPECT_NE(wordsOf(tour.headImages().at(0)), wordsOf(tour.headImages().at(1)));
  EXPECT_EQ(wordsOf(tour.headImages().at(1)), wordsOf(tour_images::defaultHead()));
  // Removing the colour must give back the plain image, so a tint may not be applied on top of an
  // already tinted copy.
  list_.setTourProperty(1, "iconcolor", u"NOCOLOR");
  EXPECT_EQ(wordsOf(tour.headImages().at(0)), wordsOf(tour.headImages().at(1)));

  // The label: none at first; a text gives a boxed, bordered image whose
  // first copy is tinted unless the colour is "NOCOLOR".
  EXPECT_TRUE(tour.labelImages().at(0).isEmpty());
  list_.setTourProperty(1, "TourLabel", u"Car 43");
  const PixmapData& untinted = tour.labelImages().at(1);
  ASSERT_FALSE(untinted.isEmpty());
  // The corner belongs to the one-pixel border; width + 1 is row 1, column 1, the first pixel of
  // the box inside it.
  EXPECT_EQ(untinted.pixels[0], 0x686868u);
  EXPECT_EQ(untinted.pixels[untinted.width + 1], 0xE0E0E0u);
  // No label colour has been set here, so a new tour already has one that tints, unlike its head
  // colour.
  EXPECT_NE(wordsOf(tour.labelImages().at(0)), wordsOf(untinted));
  // Five digits or letters that are not hexadecimal must not bring a tint back after "NOCOLOR".
  for (const char16_t* none : {u"NOCOLOR", u"12345", u"GGGGGG"}) {
    list_.setTourProperty(1, "tourlabelcolour", none);
    EXPECT_EQ(wordsOf(tour.labelImages().at(0)), wordsOf(untinted));
  }
  list_.setTourProperty(1, "label", u"");
  EXPECT_TRUE(tour.labelImages().at(0).isEmpty());

  // The tail colour tints all ten tail images from the list's.
  list_.setTourProperty(1, "trailposcolor", u"0000FF");
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(wordsOf(tour.tailImages().at(slot)), wordsOf(Pixmap(trail.at(slot), tour.tailColour(), 128)));
  }
}

// Image files: names without a separator are looked for in <images>/sign/.
TEST_F(TourListTest, ImageFilesFromTheSignFolder) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/sign");
  // The script takes the folder from its argument or from standard input. The "WxHxC" text entry
  // declares the 5 x 15 strip to be three frames of 5 x 5.
  testsupport::runPython(
      "import sys\n"
      "from PIL import Image, PngImagePlugin\n"
      "d = sys.argv[1] if len(sys.argv) > 1 else sys.stdin.read().strip()\n"
      "Image.new('RGBA', (3, 2), (255, 0, 0, 255)).save(d + '/sign/red.png')\n"
      "strip = Image.new('RGBA', (5, 15), (0, 0, 255, 255))\n"
      "info = PngImagePlugin.PngInfo()\n"
      "info.add_text('WxHxC', '5x5x3')\n"
      "strip.save(d + '/strips.png', pnginfo=info)\n",
      dir.path());
  pool_.images.setFolder(platform::utf8ToUtf16(dir.path() + "/"));
  Tour& tour = list_.addTour(1, 0);
  list_.setTourProperty(1, "tourheadfile", u"red.png");
  ASSERT_EQ(tour.headImages().count(), 2);
  // Image 1 is the untinted copy, so its pixels can be compared with the file's pure red.
  EXPECT_EQ(tour.headImages().at(1).width, 3);
  EXPECT_EQ(tour.headImages().at(1).pixels[0], 0xFF0000u);
  list_.setTourProperty(1, "iconfile", platform::utf8ToUtf16(dir.path() + "/strips.png"));
  // Three frames, each with a tinted and an untinted copy, make six images. The path contains
  // separators, so it is used as given and not looked up in the sign folder.
  EXPECT_EQ(tour.headImages().count(), 6);
  // A head file that cannot be loaded, or an empty name, leaves two empty images and does not
  // bring back the built-in car, unlike the trail images below.
  for (const char16_t* nothing : {u"missing.png", u""}) {
    list_.setTourProperty(1, "tourheadfile", nothing);
    ASSERT_EQ(tour.headImages().count(), 2);
    EXPECT_TRUE(tour.headImages().at(0).isEmpty());
  }

  // Trail image files replace the list's slot for every tour; a file that
  // does not load brings back the built-in image.
  Tour& other = list_.addTour(2, 0);
  // Id 5 has no tour; the image still changes, and both tours see it in their own tail images.
  list_.setTourProperty(5, "traildotfile", u"red.png");
  EXPECT_EQ(list_.images().at(0).width, 3);
  EXPECT_EQ(tour.tailImages().at(0).width, 3);
  EXPECT_EQ(other.tailImages().at(0).width, 3);
  list_.setTourProperty(5, "bufferpositionfile", u"red.png");
  EXPECT_EQ(other.tailImages().at(1).width, 3);
  list_.setTourProperty(5, "trailposfile", u"missing.png");
  EXPECT_EQ(wordsOf(other.tailImages().at(1)), wordsOf(tour_images::trailImage(1)));
}

// The line between two points is cut into n equal parts and a dot is drawn at each inner division,
// never at the ends. With the default spacing of 10, a distance of 35 gives n = 4 and steps of
// 8.75: 18.75, 27.5 and 36.25 round to 19, 28 and 36. The slanted case is 50 long, so its five
// steps are (-6, 8).
TEST_F(TourListTest, TrailDotsEverySpacing) {
  Tour& tour = list_.addTour(1, 0);
  // A dot of one pixel makes the covered pixels equal to the dot positions.
  Pixmap dot;
  dot.resize(1, 1);
  dot.fill(nolt::Colour::fromRgbValue(0xFF0000));
  struct Case {
    P from, to;
    // False when the second point is missing or nearer than one spacing. True does not promise
    // dots: a distance of exactly 10, or a missing first point, gives true and draws none.
    bool answer;
    std::set<std::pair<int, int>> dots;
  };
  const Case cases[] = {
      {{10, 20}, {45, 20}, true, {{19, 20}, {28, 20}, {36, 20}}},  // 35 apart: n = 4
      {{10, 20}, {19, 20}, false, {}},                             // too close
      {{10, 20}, {35, 20}, true, {{18, 20}, {27, 20}}},            // 25 apart: thirds
      {{40, 10}, {10, 50}, true, {{34, 18}, {28, 26}, {22, 34}, {16, 42}}},
      {{10, 20}, {20, 20}, true, {}},  // exactly one spacing: n = 1
      {kMissingPoint, {20, 20}, true, {}},
      {{20, 20}, kMissingPoint, false, {}},
  };
  for (const Case& c : cases) {
    // A new frame for each case, so that covered() holds only that case's dots.
    PaintRig rig(60, 60);
    EXPECT_EQ(tour.drawTrailDots(rig.paint, dot, c.from, c.to), c.answer) << c.to.x;
    EXPECT_EQ(rig.covered(), c.dots) << c.to.x;
  }
}

}  // namespace
}  // namespace ptolemaios
