// How the layer draws a sprite: opacity (words from surface_oracle.py's
// blending rules), rotated boxes (a python3 reading of the rotation with
// MulDiv rounding) and the second copy.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AdvancedButton.h"
#include "app/layer_fixture.h"
#include "app/recording_application.h"
#include "support/test_support.h"

namespace {

using korvane::Sprite;

// The drawn box (exclusive right and bottom) of a w x h sprite anchored at
// (ax, ay) with hot spot (hx, hy) turned by `angle`.
platform::Rect oracleBox(int w, int h, int hx, int hy, int angle, int ax, int ay) {
  // Angles are hundredths of a degree: 5729.578 of them make a radian. Sine and cosine are rounded
  // to 16.16 fixed point, and each product is rounded on its own before the sum. A 40 x 20 sprite
  // with hot spot (20, 10) at 4500 has corners up to 14 + 7 = 21 from the anchor, so at (100, 80)
  // the box is 79, 59, 121, 101.
  std::ostringstream script;
  script << "import math\n"
            "def muldiv(a, b, c):\n"
            "    p = a * b\n"
            "    q = (abs(p) + abs(c) // 2) // abs(c)\n"
            "    return q if (p >= 0) == (c > 0) else -q\n"
            "r = " << angle << " / 5729.578\n"
            "c = math.floor(math.cos(r) * 65536 + 0.5)\n"
            "s = math.floor(math.sin(r) * 65536 + 0.5)\n"
            "xs, ys = [0], [0]\n"
            "for x, y in ((-" << hx << ", -" << hy << "), (-" << hx << ", " << h << " - " << hy << "), (" << w
         << " - " << hx << ", -" << hy << "), (" << w << " - " << hx << ", " << h << " - " << hy << ")):\n"
            "    xs.append(muldiv(x, c, 65536) - muldiv(y, s, 65536))\n"
            "    ys.append(muldiv(y, c, 65536) + muldiv(x, s, 65536))\n"
            "print(min(xs) + " << ax << ", min(ys) + " << ay << ", max(xs) + " << ax << ", max(ys) + " << ay << ")\n";
  // Python's print puts blanks between the four numbers, which is what the stream extraction
  // splits on.
  std::istringstream out(testsupport::runPython(script.str()));
  platform::Rect box;
  out >> box.left >> box.top >> box.right >> box.bottom;
  return box;
}

class SpriteDrawingTest : public apptest::LayerTest {
 protected:
  // The box of the pixels that are not black, over the whole back buffer.
  platform::Rect drawnBox() {
    // The box starts inside out, so the first coloured pixel sets all four sides; if the whole
    // buffer is black it stays that way.
    platform::Rect box{800, 480, 0, 0};
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (pixel(x, y) == 0) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box;
  }
  // Right and bottom are exclusive, as in drawnBox. A single black pixel inside is enough to fail.
  bool filled(const platform::Rect& box) {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        if (pixel(x, y) == 0) return false;
      }
    }
    return true;
  }
};

TEST_F(SpriteDrawingTest, ButtonStatesBlendOverTheSpriteBelow) {
  Sprite& below = add(300, 200, 0, 150, 50);
  below.fillRect(0x336699);
  apptest::ButtonContext context(*layer_, *skin_);
  korvane::AdvancedButton button(context.context, 200, 100, 40, 30, 0, u"");
  layer_->redraw();
  // The sprite below is 0x3333 in 565, channels 6, 25 and 19. White at 96 over it gives red (31 *
  // 96 + 6 * 159 + 127) / 255 = 15, green 39 and blue 24, together 0x7CF8.
  EXPECT_EQ(pixel(202, 102), 0x7CF8) << "the white outline at 96";
  EXPECT_EQ(pixel(210, 110), 0x220C) << "black at 96";
  button.setState(korvane::AdvancedButton::kPressed);
  button.applyState();
  layer_->redraw();
  // Black adds nothing, so what remains is the part from below: red (6 * 127 + 127) / 255 = 3,
  // green 12, blue 9.
  EXPECT_EQ(pixel(210, 110), 0x1989) << "black at 128";
  button.setState(korvane::AdvancedButton::kDisabled);
  button.applyState();
  layer_->redraw();
  EXPECT_EQ(pixel(210, 110), 0x3333) << "not drawn";

  struct Taps : korvane::ASprite::ASpriteEvent {
    void onPointer(int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
  } taps;
  // The point (210, 110) lies within both the button and the sprite below, so the recorded tap
  // shows which of them took it.
  below.setListener(&taps);
  layer_->dispatchPointer(210, 110, korvane::kPointerDown);
  EXPECT_EQ(taps.kinds, std::vector<int>{korvane::kPointerDown}) << "a disabled button lets the tap through";
}

TEST_F(SpriteDrawingTest, RotationFillsTheBoxOfTheTurnedCorners) {
  struct Case {
    int angle;
    platform::Rect box;
  };
  // The hot spot is left alone here, and the boxes turn about the top left corner at (100, 80).
  // Positive angles turn clockwise on the screen: at 9000 the 40 pixel side points down and the 20
  // pixel side left, which gives x 80 to 100 and y 80 to 120.
  const Case quarterTurns[] = {
      {9000, {80, 80, 100, 120}},  {18000, {60, 60, 100, 80}},  {27000, {100, 40, 120, 80}},
      {-9000, {100, 40, 120, 80}}, {36000, {100, 80, 140, 100}}, {0, {100, 80, 140, 100}},
  };
  for (const Case& c : quarterTurns) {
    SCOPED_TRACE(c.angle);
    // Setting up again for each angle keeps the previous sprite out of the measured box.
    SetUp();
    Sprite& sprite = add(40, 20, 0, 100, 80);
    sprite.fillRect(0x00FF00);
    sprite.setRotation(c.angle);
    layer_->redraw();
    EXPECT_EQ(drawnBox(), c.box);
    EXPECT_TRUE(filled(c.box));
  }
  struct Oblique {
    int angle;
    int hotX, hotY;
  };
  for (const Oblique& c : {Oblique{4500, 20, 10}, Oblique{3000, 10, 5}}) {
    SCOPED_TRACE(c.angle);
    SetUp();
    Sprite& sprite = add(40, 20, 0, 100, 80);
    sprite.fillRect(0x00FF00);
    sprite.setHotSpot(c.hotX, c.hotY);
    sprite.setRotation(c.angle);
    layer_->redraw();
    const platform::Rect box = oracleBox(40, 20, c.hotX, c.hotY, c.angle, 100, 80);
    const platform::Rect drawn = drawnBox();
    // At oblique angles the corner box is only an outer bound, so the drawing has to stay inside
    // it and need not touch its sides; the last check rules out that nothing was drawn.
    EXPECT_GE(drawn.left, box.left);
    EXPECT_GE(drawn.top, box.top);
    EXPECT_LE(drawn.right, box.right);
    EXPECT_LE(drawn.bottom, box.bottom);
    EXPECT_FALSE(drawn.empty());
  }
}

TEST_F(SpriteDrawingTest, SecondCopyIsHalfOpaqueAndOnlyUnrotated) {
  Sprite& sprite = add(40, 20, 0, 100, 80);
  sprite.fillRect(0xFFFFFF);
  sprite.setSecondCopy(300, 200);
  layer_->redraw();
  // White over black at 128: each channel (max * 128 + 127) / 255.
  EXPECT_EQ(pixel(300, 200), (16 << 11) | (32 << 5) | 16);
  // The copy is as large as the sprite: 339, 219 is its last pixel and column 340 is already
  // outside.
  EXPECT_EQ(pixel(339, 219), (16 << 11) | (32 << 5) | 16);
  EXPECT_EQ(pixel(340, 219), 0);
  sprite.setRotation(9000);
  layer_->redraw();
  // The turned sprite itself covers only x 80 to 100 and y 80 to 120, so a pixel here could come
  // only from the second copy.
  EXPECT_EQ(pixel(300, 200), 0);
}

}  // namespace
