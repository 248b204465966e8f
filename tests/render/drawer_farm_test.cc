/*
 * Checks how a farm of drawers answers for one category: which classes take part at a zoom, how
 * wide its lines reach, and how settings spread to its drawers. Drawers are handed over by unique
 * pointer, and the farm's zoom range follows from them. Beginning a frame selects steps and marks
 * the matching classes, so the tests begin one before they ask for activity, half widths or the
 * drawer to use. Looking up a drawer then fills in the remaining colour and the pattern of its
 * class. Properties addressed to the whole farm are either its own or go on to its main drawers.
 */
#include "render/drawer_farm.h"

#include <gtest/gtest.h>

#include "font_fixture.h"
#include "render/drawer.h"
#include "render/embosser.h"
#include "render/font_pool.h"

namespace ptolemaios {
namespace {

using drawer_kind::kArea;
using drawer_kind::kLine;
using drawer_purpose::kMain;

// Builds a main line drawer that covers the zooms from zoomMin up to but not including zoomMax.
// Shrinking (102) is set to 0, so the width stays the same at each zoom and the tests can predict
// it.
std::unique_ptr<Drawer> line(FontPool& pool, int modelClass, int width, int zoomMin = 0, int zoomMax = 2147483647) {
  auto d = std::make_unique<Drawer>(pool, kLine, kMain, modelClass);
  d->setStyleValue(103, width);
  d->setStyleValue(102, 0);
  d->setStyleValue(100, zoomMin);
  d->setStyleValue(101, zoomMax);
  return d;
}

TEST(DrawerFarmTest, HalfWidthFollowsTheLinesWithASelectedStep) {
  FontPool pool;
  DrawerFarm farm(1);
  farm.addDrawer(line(pool, 0, 8, 0, 1000));
  farm.addDrawer(line(pool, 3, 5, 0, 2000));
  const struct {
    // At 500 both lines have a step and the wider one counts: 8 gives 4, while 5 gives 3. At 1500
    // the line of class 3 is left, and 5 is rounded up to 3. At 2500 neither has a step, which
    // gives 0.
    std::int32_t zoom, half;
  } cases[] = {{500, 4}, {1500, 3}, {2500, 0}};
  for (const auto& c : cases) {
    farm.beginFrame(c.zoom);
    EXPECT_EQ(farm.halfWidth(kLine), c.half) << c.zoom;
    EXPECT_EQ(farm.halfWidth(kArea), 1);
    EXPECT_EQ(farm.halfWidth(drawer_kind::kText), 0);
  }
}

// The drawer covers 1000 up to but not including 5000, and the frame zoom is 3000. The two answers
// are independent: 999 is below the frame zoom and yet inactive, and 3000 is active but no longer
// below it. The disabled flag then overrules a zoom that lies in the range.
TEST(DrawerFarmTest, ActivityFollowsTheRangeTheDisabledFlagAndTheFrameZoom) {
  FontPool pool;
  FarmSettings settings;
  settings.frameZoom = 3000;
  DrawerFarm farm(2, &settings);
  farm.addDrawer(line(pool, 0, 1, 1000, 5000));
  const struct {
    std::int32_t zoom;
    bool active, outlines;
  } cases[] = {{999, false, true}, {1000, true, true}, {2999, true, true}, {3000, true, false}, {5000, false, false}};
  for (const auto& c : cases) {
    farm.beginFrame(c.zoom);
    EXPECT_EQ(farm.isActive(), c.active) << c.zoom;
    EXPECT_EQ(farm.isBelowFrameZoom(), c.outlines) << c.zoom;
  }
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"disabled", u"yes"));
  for (std::int32_t zoom : {1000, 2000, 4999}) {
    farm.beginFrame(zoom);
    EXPECT_FALSE(farm.isActive()) << zoom;
  }
}

TEST(DrawerFarmTest, HiddenDrawersWidenTheRangeOnlyWhenRecomputed) {
  FontPool pool;
  DrawerFarm farm(3);
  farm.addDrawer(line(pool, 0, 1, 500, 900));
  auto hidden = line(pool, 1, 1, 0, 100);
  // The status has to be set before the drawer is added, because adding is what would widen the
  // range. Recomputing takes the hidden range 0 to 100 in, so the minimum falls from 500 to 0
  // while the maximum stays at 900.
  hidden->setStatus(drawer_status::kHidden);
  farm.addDrawer(std::move(hidden));
  EXPECT_EQ(farm.minZoom(), 500);
  EXPECT_EQ(farm.maxZoom(), 900);
  farm.recomputeZoomRange();
  EXPECT_EQ(farm.minZoom(), 0);
  EXPECT_EQ(farm.maxZoom(), 900);
}

// A zoom limit given to the whole farm reaches every main drawer, and the
// farm's range is that of its drawers afterwards, whatever the name's case.
TEST(DrawerFarmTest, FarmWideZoomLimitsReachEveryDrawerAndTheRange) {
  FontPool pool;
  DrawerFarm farm(5);
  farm.addDrawer(line(pool, 0, 1, 500, 900));
  farm.addDrawer(line(pool, 1, 1, 600, 800));
  ASSERT_EQ(farm.minZoom(), 500);
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"Zoom_Min", u"minimum"));
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"ZOOM_MAX", u"maximum"));
  // Class -1 and purpose 0 ask for drawers of whatever class and purpose. The size is asserted
  // next because the checks below index into the list.
  std::vector<Drawer*> drawers = farm.collectDrawers(-1, 0);
  ASSERT_EQ(drawers.size(), 2u);
  for (Drawer* d : drawers) {
    EXPECT_EQ(d->minZoom(), drawers[0]->minZoom());
    EXPECT_EQ(d->maxZoom(), drawers[0]->maxZoom());
  }
  EXPECT_LT(drawers[0]->minZoom(), 500);
  EXPECT_GT(drawers[0]->maxZoom(), 900);
  EXPECT_EQ(farm.minZoom(), drawers[0]->minZoom());
  EXPECT_EQ(farm.maxZoom(), drawers[0]->maxZoom());
}

// Beginning a frame and looking up a drawer fill different parts of the per-class tables. The
// frame sets the class mask and the first colours, and the lookup adds the third colour and the
// pattern.
TEST(DrawerFarmTest, BeginFrameMarksExactlyTheMatchingClassesAndTheirColours) {
  FontPool pool;
  DrawerFarm farm(4);
  farm.addDrawer(line(pool, 0, 1, 0, 1000));
  farm.addDrawer(line(pool, 2, 1, 0, 5000));
  auto area = std::make_unique<Drawer>(pool, kArea, kMain, 5);
  area->setColour(200, nolt::Colour::fromRgb(1, 2, 3));
  area->setResource(401, u"50percent");
  farm.addDrawer(std::move(area));
  EXPECT_EQ(farm.maxClass(), 5);
  // Three colours are kept for each class from 0 to the highest one, so a highest class of 5 gives
  // 3 * 6 = 18, and class 5 starts at index 15.
  ASSERT_EQ(farm.classColours().size(), 18u);
  EXPECT_EQ(farm.classMask().category, 4);

  farm.beginFrame(2000);
  // The line of class 0 ends at 1000, so at zoom 2000 the mask holds class 2 and class 5, and the
  // classes without a drawer stay clear.
  for (std::uint32_t c = 0; c < 256; ++c) EXPECT_EQ(farm.classMask().hasClass(c), c == 2 || c == 5) << c;
  EXPECT_EQ(farm.classColours()[15].value(), 0x010203u);
  EXPECT_EQ(farm.classColours()[16].value(), 0u);
  EXPECT_EQ(farm.classColours()[17].value(), nolt::Colour::kTransparentKey);
  EXPECT_EQ(farm.classPatterns()[5], nullptr);

  // Class 0 has a line but no step at this zoom, and class 2 has a step but no area. Both lookups
  // give null, so callers have to check the result.
  EXPECT_EQ(farm.drawerFor(0, kLine, kMain), nullptr);
  EXPECT_EQ(farm.drawerFor(2, kArea, kMain), nullptr);
  Drawer* found = farm.drawerFor(5, kArea, kMain);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(farm.classColours()[17].value(), 0x808080u);
  ASSERT_NE(farm.classPatterns()[5], nullptr);
  // The addresses are compared: the farm refers to the pool's own stamp, so the pool must outlive
  // the farm.
  EXPECT_EQ(farm.classPatterns()[5], &pool.stampAt(pool.stampIndex(u"50percent")));
  // The next frame forgets the patterns but keeps the colours.
  farm.beginFrame(2000);
  EXPECT_EQ(farm.classPatterns()[5], nullptr);
  EXPECT_EQ(farm.classColours()[17].value(), 0x808080u);
  EXPECT_EQ(farm.mainDrawerOf(5), found);
  EXPECT_EQ(farm.collectDrawers(-1, 0).size(), 3u);
  EXPECT_EQ(farm.collectDrawers(2, kMain).size(), 1u);
  // No class between those held, none below 0 and none past 16 bits (no
  // alias of class 5).
  for (std::int32_t absent : {3, -2, 0x10005}) {
    EXPECT_EQ(farm.mainDrawerOf(absent), nullptr) << absent;
    EXPECT_TRUE(farm.collectDrawers(absent, 0).empty()) << absent;
  }
}

// A line of class 62 passes silently and 63 is reported, while an area is already reported at
// class 6. The searched text "class 6 in" cannot match the message about class 63, because a space
// follows the 6.
TEST(DrawerFarmTest, ClassesPastTheLayerBufferAreReported) {
  FontPool pool;
  rendertest::LogCapture log;
  DrawerFarm farm(5);
  farm.addDrawer(line(pool, 62, 1));
  EXPECT_EQ(log.text().find("WRN"), std::string::npos);
  farm.addDrawer(line(pool, 63, 1));
  farm.addDrawer(std::make_unique<Drawer>(pool, kArea, kMain, 6));
  EXPECT_NE(log.text().find("class 63 in category 5"), std::string::npos);
  EXPECT_NE(log.text().find("class 6 in category 5"), std::string::npos);
}

TEST(DrawerFarmTest, FarmPropertiesAndPropertiesOfEveryMainDrawer) {
  FontPool pool;
  DrawerFarm farm(77);
  farm.addDrawer(line(pool, 0, 1));
  farm.addDrawer(line(pool, 1, 2));
  auto street = std::make_unique<Drawer>(pool, kLine, drawer_purpose::kStreetName, 1);
  // The reference is taken before ownership moves to the farm. It stays valid because the drawer
  // remains in the same place on the heap.
  Drawer& streetName = *street;
  farm.addDrawer(std::move(street));
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"line_width", u"5"));
  for (Drawer* d : farm.collectDrawers(-1, 0)) {
    EXPECT_EQ(d->propertyText(u"line_width"), d->purpose() == kMain ? u"5" : u"1");
  }
  EXPECT_FALSE(farm.setProperty(DrawerFarm::kFarmClass, u"font_face", u"x"));
  EXPECT_EQ(farm.propertyText(DrawerFarm::kFarmClass, u"data_meaning"), u"line");
  EXPECT_EQ(farm.propertyText(DrawerFarm::kFarmClass, u"NUM_ID"), u"77");
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"frame_zoom", u"maximum"));
  EXPECT_EQ(farm.propertyText(DrawerFarm::kFarmClass, u"frame_zoom"), u"maximum");
  EXPECT_TRUE(farm.setProperty(DrawerFarm::kFarmClass, u"opacity", u"160"));
  EXPECT_EQ(farm.settings().opacity, 160);
  EXPECT_EQ(farm.propertyText(DrawerFarm::kFarmClass, u"disabled"), u"no");
  EXPECT_EQ(farm.propertyText(1, u"line_width"), u"5");
  EXPECT_EQ(farm.propertyText(9, u"line_width"), u"");
  EXPECT_FALSE(farm.setProperty(9, u"line_width", u"3"));
  // Zoom limits are given in thousands. With class 1 ending at 4000 the line of class 0 still
  // reaches the largest value, so the farm's maximum does not move. Once class 0 ends at 3000, the
  // largest remaining end is 4000.
  EXPECT_TRUE(farm.setDrawerProperty(streetName, u"zoom_max", u"2"));
  EXPECT_TRUE(farm.setProperty(1, u"zoom_max", u"4"));
  EXPECT_EQ(farm.maxZoom(), 2147483647);
  EXPECT_TRUE(farm.setProperty(0, u"zoom_max", u"3"));
  EXPECT_EQ(farm.maxZoom(), 4000);
}

// A farm's own property is known by its whole name in any ASCII case; a
// name one letter longer or shorter, or with a letter that is not ASCII, is
// none of them and goes to the drawers, which know no such property either.
TEST(DrawerFarmTest, FarmPropertyNamesMatchWholeAndInAnyCase) {
  FontPool pool;
  const struct {
    std::u16string_view name;
    bool known;
  } cases[] = {{u"opacity", true},   {u"OPACITY", true},   {u"OpAcItY", true},
               {u"opacit", false},   {u"opacity_", false}, {u"opacityy", false},
               {u"\u00d6pacity", false}, {u"", false}};
  for (const auto& c : cases) {
    // Each name gets a new farm, so an opacity of 160 set by one case cannot make a later one
    // pass. An unknown name has to leave the default of 255.
    DrawerFarm farm(3);
    farm.addDrawer(line(pool, 0, 1));
    EXPECT_EQ(farm.setProperty(DrawerFarm::kFarmClass, c.name, u"160"), c.known) << "case " << &c - cases;
    EXPECT_EQ(farm.settings().opacity, c.known ? 160 : 255) << "case " << &c - cases;
    EXPECT_EQ(farm.propertyText(DrawerFarm::kFarmClass, c.name), c.known ? u"160" : u"") << "case " << &c - cases;
  }
}

TEST(DrawerFarmTest, CopyTakesSettingsAndTheOtherFarmsDrawers) {
  FontPool pool;
  FarmSettings settings;
  settings.opacity = 10;
  settings.name = u"other";
  DrawerFarm other(1, &settings);
  other.addDrawer(std::make_unique<Drawer>(pool, kArea, kMain, 0));
  // The frame gives the source a zoom that the target has not been given, so 1500 in the target
  // can only have come from the copy.
  other.beginFrame(1500);
  DrawerFarm farm(2);
  farm.addDrawer(line(pool, 0, 3));
  farm.addDrawer(line(pool, 1, 3));
  farm.copyFrom(other);
  EXPECT_EQ(farm.settings().name, u"other");
  EXPECT_EQ(farm.zoom(), 1500);
  std::vector<Drawer*> drawers = farm.collectDrawers(-1, 0);
  // The source's area comes first in the list. The source holds no line, so the one after it is
  // the target's own: copying does not empty the target beforehand.
  EXPECT_EQ(drawers[0]->kind(), kArea);
  EXPECT_EQ(drawers[1]->kind(), kLine);
}

// Both drawers share kind, purpose and class. The second takes the place of the first, as the
// count of 1 and the width of 4 show.
TEST(DrawerFarmTest, ReplacingADrawerUnderItsKeyKeepsOne) {
  FontPool pool;
  DrawerFarm farm(1);
  farm.addDrawer(line(pool, 0, 3));
  farm.addDrawer(line(pool, 0, 4));
  ASSERT_EQ(farm.drawerCount(), 1);
  EXPECT_EQ(farm.mainDrawerOf(0)->propertyText(u"line_width"), u"4");
}

}  // namespace
}  // namespace ptolemaios
