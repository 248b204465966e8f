// Label text drawers: measuring with a style text drawer's current step and
// font, growing to smaller fonts, and drawing through the label layer.
#include "render/paver_drawer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "drawer_fixture.h"
#include "font_fixture.h"
#include "recording_label_layer.h"
#include "render/font_pool.h"

namespace crust {
namespace {

using ptolemaios::Drawer;
using ptolemaios::FontPool;

// The tests wrap a style text drawer in a PaverDrawer and check what label placement asks of it:
// widths, halos, line height, growth to smaller fonts and drawing. Most select a step by zoom
// first, since size and face come from the current step; those on a default drawer go without.
// Expected values come from the shared font pool, from FreeType's Python binding or from plain
// arithmetic, and a recording layer stands in for the real label layer.
constexpr std::int32_t kRatio10 = 0x0900000A;

class PaverDrawerTest : public ::testing::Test {
 protected:
  // The faces have to be in the pool before a test builds a drawer, since drawers find their fonts
  // through it.
  void SetUp() override { rendertest::scanFolders(pool_.fonts, {rendertest::fontFolders().dejavu}); }

  // A street-name drawer of DejaVu Sans read from the style snippet `steps`.
  Drawer readDrawer(const std::string& steps) {
    rendertest::StyleSnippet snippet(
        rendertest::drawerXml("<drawer_type>text</drawer_type><purpose>streetname</purpose>" + steps));
    // The snippet ends with this function, so the returned drawer must not depend on it.
    return Drawer(pool_, snippet.at(u"/model/drawer"));
  }
  Drawer defaultDrawer() { return Drawer(pool_, ptolemaios::drawer_kind::kText, ptolemaios::drawer_purpose::kStreetName, 0); }

  // The pool and the layer belong to the fixture and so outlive the drawers, which are locals of
  // the test bodies.
  FontPool pool_;
  rendertest::RecordingLabelLayer layer_;
};

TEST_F(PaverDrawerTest, FixedRatioMeasuresEveryUnitAlike) {
  Drawer style = defaultDrawer();
  ASSERT_TRUE(style.setStyleValue(108, kRatio10));
  PaverDrawer d(layer_, style);
  ASSERT_EQ(d.styleValue(105, 0), 12);
  // Ten times the size of 12 checked above, for a narrow and a wide letter alike; three units then
  // make 360.
  EXPECT_EQ(d.charWidth(u'i'), 120);
  EXPECT_EQ(d.charWidth(u'W'), 120);
  EXPECT_EQ(d.textWidth(u"abc"), 360);
  EXPECT_EQ(d.textWidth(u""), 0);
  // Starts with a stale entry to show that charWidths replaces the contents and does not append.
  std::vector<std::int32_t> advances{7};
  d.charWidths(u"iW", advances);
  EXPECT_EQ(advances, (std::vector<std::int32_t>{120, 120}));
  EXPECT_EQ(d.zoom(), 0);
}

TEST_F(PaverDrawerTest, GlyphAdvancesWithoutRatio) {
  PaverDrawer d(layer_, defaultDrawer());
  std::int32_t face = d.resourceId(302);
  ASSERT_GE(face, 0);
  EXPECT_EQ(d.charWidth(u'W'), pool_.fonts.charAdvance(face, u'W'));
  EXPECT_NE(d.charWidth(u'W'), d.charWidth(u'i'));
  // The width is the plain sum of the advances, without kerning.
  EXPECT_EQ(d.textWidth(u"Wi"), d.charWidth(u'W') + d.charWidth(u'i'));
  std::vector<std::int32_t> advances(5, 0);
  d.charWidths(u"Wi", advances);
  EXPECT_EQ(advances, (std::vector<std::int32_t>{d.charWidth(u'W'), d.charWidth(u'i')}));
  d.charWidths(u"", advances);
  EXPECT_TRUE(advances.empty());
  // The first unit is always measured: an empty text measures as unit 0.
  EXPECT_EQ(d.textWidth(u""), d.charWidth(u'\0'));
  // Keeps the equality above from holding merely because both sides are 0.
  EXPECT_GT(d.textWidth(u""), 0);
}

TEST_F(PaverDrawerTest, BoxSurroundWidensTheHalos) {
  struct Case {
    const char* surround;
    std::int32_t haloX;
    std::int32_t haloY;
  };
  // Widths count 64 units to the pixel, so a box adds 3 pixels across and 1 down to the style's
  // own differences; the other surrounds add nothing.
  const Case cases[] = {{"none", 5, 7}, {"outline", 5, 7}, {"bubble3D", 5, 7}, {"box", 5 + 192, 7 + 64}};
  for (const Case& c : cases) {
    Drawer style = readDrawer(std::string("<text_drawer><surround>") + c.surround +
                              "</surround><difference_x>5</difference_x><difference_y>7</difference_y></text_drawer>");
    PaverDrawer d(layer_, style);
    ASSERT_TRUE(d.selectStep(1000));
    EXPECT_EQ(d.haloX(), c.haloX) << c.surround;
    EXPECT_EQ(d.haloY(), c.haloY) << c.surround;
    EXPECT_EQ(d.textGap(), 0);
  }
}

// Steps [6, 7), [7, 8.167), [8.167, max) of sizes 20, 16 and 12 (the
// minimum), without shrinking.
const std::string kThreeSteps =
    "<text_drawer><zoom_min>6</zoom_min><zoom_max>7</zoom_max><font_face>DejaVu Sans</font_face>"
    "<font_size>20</font_size><font_size_min>12</font_size_min><size_shrinking>0</size_shrinking></text_drawer>"
    "<text_drawer><zoom_min>7</zoom_min><zoom_max>8.167</zoom_max><font_face>DejaVu Sans</font_face>"
    "<font_size>16</font_size><font_size_min>12</font_size_min><size_shrinking>0</size_shrinking></text_drawer>"
    "<text_drawer><zoom_min>8.167</zoom_min><font_face>DejaVu Sans</font_face>"
    "<font_size>12</font_size><font_size_min>12</font_size_min><size_shrinking>0</size_shrinking></text_drawer>";

TEST_F(PaverDrawerTest, GrowingMovesTheZoomOutBySevenSixths) {
  PaverDrawer d(layer_, readDrawer(kThreeSteps));
  EXPECT_FALSE(d.canGrow());  // no current step: both sizes fall back to 12
  // Zooms are given in thousandths of the style's values: 6000 is the start of the step from 6 to
  // 7.
  ASSERT_TRUE(d.selectStep(6000));
  EXPECT_EQ(d.styleValue(105, 0), 20);
  EXPECT_TRUE(d.canGrow());
  d.grow();
  EXPECT_EQ(d.zoom(), 7000);
  EXPECT_EQ(d.currentStep(), 1);
  EXPECT_EQ(d.styleValue(105, 0), 16);
  // 7000 x 7 / 6 is 8166.67 and has to round up to 8167. Cut down to 8166 it would still lie in
  // the second step, and the size would stay 16.
  d.grow();
  EXPECT_EQ(d.zoom(), 8167);
  EXPECT_EQ(d.currentStep(), 2);
  EXPECT_EQ(d.styleValue(105, 0), 12);
  EXPECT_EQ(pool_.fonts.faceSize(d.resourceId(302)), 12);
  EXPECT_FALSE(d.canGrow());  // at the minimum size
}

TEST_F(PaverDrawerTest, CloneGrownOnceEqualsTheOriginalGrownOnce) {
  PaverDrawer d(layer_, readDrawer(kThreeSteps));
  ASSERT_TRUE(d.selectStep(6000));
  std::unique_ptr<laytext::category> copy = d.clone();
  // copy keeps the ownership; the cast only gives access to methods that the category interface
  // lacks.
  auto* clone = dynamic_cast<PaverDrawer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->zoom(), 6000);
  clone->grow();
  d.grow();
  EXPECT_EQ(clone->zoom(), d.zoom());
  EXPECT_EQ(clone->currentStep(), d.currentStep());
  EXPECT_EQ(clone->styleValue(105, 0), d.styleValue(105, 0));
  EXPECT_EQ(clone->resourceId(302), d.resourceId(302));
  EXPECT_EQ(clone->lineHeight(), d.lineHeight());
  EXPECT_EQ(clone->textWidth(u"Bahnhof"), d.textWidth(u"Bahnhof"));
  // The clone draws through the same owner.
  clone->place(geometry::Box{0, 0, 10, 10});
  EXPECT_EQ(layer_.selected, clone);
}

// The face's ascent - descent at each size, from FreeType's Python binding.
TEST_F(PaverDrawerTest, LineHeightIsTheFacesAscentMinusDescent) {
  std::istringstream oracle(rendertest::ftOracle("metrics " + testsupport::shellQuote(rendertest::fontFolders().sans)));
  std::string word;
  int checked = 0;
  while (oracle >> word) {
    // Only lines that begin with "size" carry metrics. The rest of any other line is read into
    // word and thrown away.
    if (word != "size") {
      std::getline(oracle, word);
      continue;
    }
    int size = 0, descent = 0, ascent = 0;
    oracle >> size >> descent >> ascent;
    // The three sizes tested, each of which must turn up once for the count at the end.
    if (size != 12 && size != 16 && size != 20) continue;
    Drawer style = readDrawer("<text_drawer><font_face>DejaVu Sans</font_face><font_style>Book</font_style><font_size>" + std::to_string(size) +
                              "</font_size><size_shrinking>0</size_shrinking></text_drawer>");
    PaverDrawer d(layer_, style);
    ASSERT_TRUE(d.selectStep(1000));
    // The style names the face as Book; another face of the family could have other metrics than
    // the file the oracle measured.
    ASSERT_EQ(pool_.fonts.faceStyle(d.resourceId(302)), u"Book");
    // FreeType gives the descent as a negative number, so the subtraction adds the two parts: 12
    // and -3 would make 15.
    EXPECT_EQ(d.lineHeight(), ascent - descent) << size;
    ++checked;
  }
  // Fails when the oracle printed nothing, in which case the loop would have compared nothing.
  EXPECT_EQ(checked, 3);
  // Without a step there is no face: 1.
  EXPECT_EQ(PaverDrawer(layer_, readDrawer(kThreeSteps)).lineHeight(), 1);
}

TEST_F(PaverDrawerTest, DrawsThroughItsOwner) {
  PaverDrawer d(layer_, defaultDrawer());
  d.place(geometry::Box{0, 0, 640, 480});
  d.drawText(u"Elm Road", TmPoint<int>{10, 20}, TmPoint<int>{40, 60});
  d.touch();
  // The layer gets the second point relative to the first: (40, 60) less (10, 20) is 30,40.
  // touch() adds no call of its own.
  EXPECT_EQ(layer_.calls, (std::vector<std::string>{"selectDrawer", "drawText Elm Road 10,20 30,40"}));
  EXPECT_EQ(layer_.selected, &d);
}

}  // namespace
}  // namespace crust
