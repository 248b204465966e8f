// The horizon and the route arrows, drawn against a bare view base.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mapdata/test_view.h"
#include "render/accessor_arrows.h"
#include "render/accessor_horizon.h"
#include "render/paint_fixture.h"
#include "render/renderer.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using mapdata_test::TestView;
using rendertest::P;
using rendertest::PaintRig;
using rendertest::Points;

// Paints the horizon and route arrows into small frames and compares the pixels with the output of
// a script, with worked numbers or with the untouched background. A PaintRig supplies the frame,
// paint and renderer, and a TestView supplies the tilt and redraw level that decide whether
// anything is painted. The helper below passes one request to the script and returns its text.
// Arrow storage is tested apart from drawing, through slot numbers and buffer counts.
// ArrowDrawTest keeps one view and one frame for a whole test, so successive draws share them.
std::string oracle(const std::string& input) {
  return testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/paint_oracle.py"), input);
}

TEST(AccessorHorizonTest, BandRowsAgainstTheBlendFormula) {
  AccessorHorizon horizon;
  EXPECT_STREQ(horizon.name(), "Horizon");
  EXPECT_EQ(horizon.layer, 2);
  horizon.colour = nolt::Colour::fromRgbValue(0x000000);
  for (int h : {100, 20, 11}) {
    PaintRig rig(6, h, 0x808080);
    TestView view;
    view.setTiltedView(true);
    view.setRedrawLevel(2);
    horizon.draw(rig.paint, rig.paint.renderer(), view);
    // Starts as plain background; only rows the script lists are replaced, so rows outside the
    // band are checked to be unchanged as well.
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(h), 0x808080);
    std::istringstream rows(oracle("horizon " + std::to_string(h) + " 808080 000000\n"));
    // The script answers in pairs, a decimal row number and a hexadecimal colour.
    for (std::string row, word; rows >> row >> word;) expected[std::stoul(row)] = std::stoul(word, nullptr, 16);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(rig.at(x, y), expected[y]) << h << " row " << y;
    }
  }
  // The weights of H = 100 are 255, 204, 153, 102, 51 below three solid rows.
  PaintRig rig(2, 100, 0xFFFFFF);
  TestView view;
  view.setTiltedView(true);
  view.setRedrawLevel(3);
  horizon.draw(rig.paint, rig.paint.renderer(), view);
  // Black over white leaves 255 minus the weight: row 3 with weight 255 gives 0, row 4 with 204
  // gives 51, and row 7 with 51 gives 204. Row 8 lies below the band and stays 255.
  std::vector<std::uint32_t> blue;
  for (int y = 0; y < 9; ++y) blue.push_back(rig.at(0, y) & 0xFF);
  EXPECT_EQ(blue, (std::vector<std::uint32_t>{0, 0, 0, 0, 51, 102, 153, 204, 255}));
}

TEST(AccessorHorizonTest, FlatViewLevelOneAndDisabledLeaveTheFrame) {
  AccessorHorizon horizon;
  struct Case {
    bool tilted;
    std::int32_t level;
    bool enabled;
  };
  // Each case breaks one condition only. The horizon needs a tilted view, a redraw level above 1
  // and the enabled flag together.
  for (const Case& c : {Case{false, 3, true}, Case{true, 1, true}, Case{true, 0, true}, Case{true, 3, false}}) {
    PaintRig rig(4, 100, 0x808080);
    TestView view;
    view.setTiltedView(c.tilted);
    view.setRedrawLevel(c.level);
    horizon.enabled = c.enabled;
    horizon.draw(rig.paint, rig.paint.renderer(), view);
    EXPECT_TRUE(rig.covered().empty()) << c.tilted << " " << c.level << " " << c.enabled;
  }
}

TEST(ArrowSetTest, SlotsAreReusedAndTheBufferRepacks) {
  AccessorArrows arrows;
  EXPECT_STREQ(arrows.name(), "Arrows");
  EXPECT_EQ(arrows.layer, 1);
  EXPECT_EQ(arrows.arrows().capacity(), 512);
  const Points line{{0, 0}, {10, 0}, {20, 5}};
  const geometry::VectorC view(line);
  const nolt::Colour orange = nolt::Colour::fromRgb(192, 96, 0);
  EXPECT_EQ(arrows.addArrow(view, 26, orange, 120), 0);
  EXPECT_EQ(arrows.addArrow(view, 26, orange, 120), 1);
  arrows.removeArrow(0);
  // The freed slot 0 is handed out again before a new one. The checks that follow make sure it
  // holds the new width and opacity, not those of the removed arrow.
  EXPECT_EQ(arrows.addArrow(view, 30, orange, 200), 0);
  EXPECT_EQ(arrows.arrows().view(0).width, 30);
  EXPECT_EQ(arrows.arrows().view(0).opacity, 200);
  // The second colour is derived from the given one by halving each channel: 192, 96, 0 becomes
  // 96, 48, 0.
  EXPECT_EQ(arrows.arrows().view(0).colours[1], nolt::Colour::fromRgb(96, 48, 0));
  EXPECT_EQ(arrows.arrows().active(), 2);
  // An arrow without points gets no slot and reports -1. Removing a slot that is not in use, or a
  // negative one, changes nothing.
  EXPECT_EQ(arrows.addArrow(geometry::VectorC(), 26, orange, 120), -1);
  arrows.removeArrow(7);
  arrows.removeArrow(-1);
  EXPECT_EQ(arrows.arrows().active(), 2);

  AccessorArrows single;
  single.addArrow(view, 26, orange, 120);
  single.removeArrow(0);
  // used counts the points of live arrows, top marks how far the buffer is filled. After this
  // small removal used is 0 while top stays at 3, so the buffer was not repacked.
  EXPECT_EQ(single.arrows().used(), 0);
  EXPECT_EQ(single.arrows().top(), 3);
  EXPECT_EQ(single.arrows().capacity(), 512);

  // 600 points grow the buffer to 1024; removing most of them repacks it.
  Points many(600, P{1, 1});
  AccessorArrows big;
  big.addArrow(view, 26, orange, 120);
  big.addArrow(geometry::VectorC(many), 26, orange, 120);
  // 3 + 600 points exceed the capacity of 512, which doubles. Once the 600 are gone, top drops
  // from 603 to 3 along with used.
  EXPECT_EQ(big.arrows().capacity(), 1024);
  big.removeArrow(1);
  EXPECT_EQ(big.arrows().used(), 3);
  EXPECT_EQ(big.arrows().top(), 3);
  big.clearArrows();
  EXPECT_EQ(big.arrows().active(), 0);
}

class ArrowDrawTest : public testing::Test {
 protected:
  // A 200 x 100 view at `zoom` centred on the origin.
  void SetUp() override {
    view_.setProjection("[Null()]", {-1000000, -1000000, 1000000, 1000000});
    ASSERT_TRUE(view_.setViewportSize(200, 100));
  }
  // Draws one arrow given in screen points; returns the frame.
  PaintRig& draw(Points screen, std::int32_t zoom, std::int32_t level, std::int32_t width = 25) {
    // The view state must be set before mapAt, which turns the screen points into map points. That
    // way an arrow keeps its place on screen whatever the zoom.
    EXPECT_TRUE(view_.setViewState(P{0, 0}, zoom, 0.0));
    view_.setRedrawLevel(level);
    Points map;
    for (const P& p : screen) map.push_back(view_.mapAt(p));
    AccessorArrows arrows;
    arrows.addArrow(geometry::VectorC(map), width, nolt::Colour::fromRgbValue(0xC06000), 255);
    arrows.draw(rig_.paint, rig_.paint.renderer(), view_);
    return rig_;
  }
  // Counts the painted pixels of one column, which is the body's thickness where the arrow runs
  // horizontally.
  int columnCount(int x) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += rig_.at(x, y) != rendertest::kWhite;
    return n;
  }

  TestView view_;
  // Same size as the viewport set in SetUp, so screen points and frame pixels coincide.
  PaintRig rig_{200, 100};
};

TEST_F(ArrowDrawTest, BodyWidthColoursAndHead) {
  draw({{20, 50}, {120, 50}}, 1000, 2);
  EXPECT_EQ(columnCount(70), 25);
  std::set<std::uint32_t> colours;
  for (std::uint32_t word : rig_.words()) colours.insert(word);
  // Just the background, the arrow's colour and its half-bright version: no mixed shades appear at
  // opacity 255.
  EXPECT_EQ(colours, (std::set<std::uint32_t>{rendertest::kWhite, 0xC06000, 0x603000}));
  EXPECT_EQ(rig_.at(70, 50), 0xC06000u);
  // The head reaches two widths beyond the end.
  EXPECT_NE(rig_.at(140, 50), rendertest::kWhite);
  EXPECT_NE(rig_.at(160, 50), rendertest::kWhite);
  EXPECT_EQ(rig_.at(180, 50), rendertest::kWhite);
  // Nothing is left in the layer buffer.
  EXPECT_TRUE(rig_.paint.renderer().dirty().empty);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(*rig_.paint.renderer().bytePointer(x, y), 0) << x << "," << y;
  }
}

TEST_F(ArrowDrawTest, FarOutTheBodyVanishes) {
  // A hundred times the zoom at which width 25 covers 25 pixels. Only a pixel of the body is
  // checked, not the head.
  draw({{20, 50}, {120, 50}}, 100000, 3);
  EXPECT_EQ(rig_.at(70, 50), rendertest::kWhite);
}

TEST_F(ArrowDrawTest, OnlyFullRedrawsDrawArrows) {
  for (std::int32_t level : {0, 1}) {
    draw({{20, 50}, {120, 50}}, 1000, level);
    EXPECT_TRUE(rig_.covered().empty()) << level;
  }
  // Comes last because draw does not reset the shared frame, and the checks above need it still
  // empty.
  draw({{20, 50}, {120, 50}}, 1000, 3);
  EXPECT_FALSE(rig_.covered().empty());
}

TEST_F(ArrowDrawTest, CoincidingPointsAndZeroWidthDrawNothing) {
  // Two equal points give a line without length and so no direction for a body or head.
  draw({{50, 50}, {50, 50}}, 1000, 2);
  EXPECT_TRUE(rig_.covered().empty());
  draw({{20, 50}, {120, 50}}, 1000, 2, 0);
  EXPECT_TRUE(rig_.covered().empty());
}

TEST_F(ArrowDrawTest, TiltedArrowLeavesNoBytesBehind) {
  view_.setTiltedView(true);
  // The bent line of three points gives the tilted view two segments of different slope; the whole
  // layer buffer must be zero again afterwards.
  draw({{20, 20}, {100, 90}, {180, 95}}, 1000, 2, 12);
  EXPECT_FALSE(rig_.covered().empty());
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(*rig_.paint.renderer().bytePointer(x, y), 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace ptolemaios
