// The layer's GDI side: skin images copied into a DC (placement, the plain
// copy that keeps magenta, the failure for a missing id), the gradient's
// short rectangles, presenting the back buffer, resizing and cursors.
#include <gtest/gtest.h>

#include "app/layer_fixture.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface.h"
#include "support/test_support.h"

namespace {

using korvane::Aurora;

class AuroraGdiTest : public apptest::LayerTest {};

TEST_F(AuroraGdiTest, NarrowRectangleKeepsTheImageAtItsLeftWithMagenta) {
  // A glyph strip: its background is the magenta key.
  const platform::Size size = Aurora::loadSkinSize(142, *skin_);
  platform::Bitmap bitmap(size.cx + 20, size.cy + 20);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  // Ten pixels wide and ten taller than the image. The spare height is halved, so the top is 3 + 5
  // = 8, while an image wider than the rectangle stays at left 5 instead of moving to a negative
  // offset.
  const platform::Rect narrow{5, 3, 15, 3 + size.cy + 10};
  platform::Rect placed;
  EXPECT_EQ(Aurora::loadSkin(dc, &narrow, 142, *skin_, korvane::kAlignCentre, &placed).cx, size.cx);
  EXPECT_EQ(placed, (platform::Rect{5, 8, 5 + size.cx, 8 + size.cy})) << "centred only down";
  int magenta = 0;
  // Counts along the image's top row only. 0xFF00FF reads the same with red at either end, so the
  // DC's channel order does not matter here.
  for (int x = 5; x < 5 + size.cx; ++x) magenta += dc.getPixel(x, 8) == 0xFF00FF;
  EXPECT_GT(magenta, 0);
  EXPECT_EQ(dc.getPixel(4, 8), 0u);
}

// Doubled, a ratio at which every nearest-pixel rule picks the same pixels.
TEST_F(AuroraGdiTest, StretchedSkinSamplesLikeImageMagick) {
  testsupport::TempDir dir;
  const std::string sampled = dir.file("s.png");
  // Needs ImageMagick's convert on the machine. The ! forces 96x96 whatever the picture's
  // proportions.
  ASSERT_EQ(testsupport::runCommand("convert " + testsupport::shellQuote(std::string(AMBREL_PROGRAM_DIR) +
                                                                         "/gfxVGA/png/150.png") +
                                    " -sample 96x96! " + testsupport::shellQuote(sampled))
                .exitCode,
            0);
  const std::optional<platform::SkinImage> expected = platform::decodeSkinImage(testsupport::readFile(sampled));
  ASSERT_TRUE(expected.has_value());
  platform::Bitmap bitmap(110, 110);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  const platform::Rect area{0, 0, 110, 110};
  EXPECT_EQ(Aurora::drawSkinStretched(dc, &area, 96, 96, 150, *skin_, korvane::kAlignCentre).cx, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      const uint8_t* p = &expected->rgba[(y * 96 + x) * 4];
      // The expected colour loses its low bits through RGB565 and is widened again before the
      // comparison. The image starts at 7 because (110 - 96) / 2 = 7 on both axes.
      const uint32_t rgb = platform::unpack565(platform::pack565(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]));
      ASSERT_EQ(dc.getPixel(7 + x, 7 + y), platform::gdiRgb(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF)) << x << "," << y;
    }
  }
  EXPECT_EQ(dc.getPixel(6, 7), 0u);
}

TEST_F(AuroraGdiTest, MissingSkinFails) {
  try {
    Aurora::loadSkinSize(79999, *skin_);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: cannot load skin from resource: 79999");
  }
}

TEST_F(AuroraGdiTest, GradientOfOneRowIsTheTopColourAndAnInvertedOneDrawsNothing) {
  platform::Bitmap bitmap(4, 8);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  // The bottom edge is exclusive, so 5 to 6 is the single row 5. It has no second row to
  // interpolate towards, a case that a division by rows - 1 would break on.
  Aurora::gradientFill(dc, platform::Rect{0, 5, 4, 6}, 0x123456, 0xABCDEF);
  EXPECT_EQ(dc.getPixel(2, 5), 0x123456u);
  Aurora::gradientFill(dc, platform::Rect{0, 3, 4, 2}, 0x123456, 0xABCDEF);
  EXPECT_EQ(dc.getPixel(2, 2), 0u);
  // Three rows put the middle one halfway: 0xFF / 2 is 127.5, expected rounded up to 0x80.
  Aurora::gradientFill(dc, platform::Rect{0, 0, 4, 3}, 0x000000, 0x0000FF);
  EXPECT_EQ(dc.getPixel(0, 0), 0x000000u);
  EXPECT_EQ(dc.getPixel(0, 1), 0x000080u);
  EXPECT_EQ(dc.getPixel(0, 2), 0x0000FFu);
}

TEST_F(AuroraGdiTest, PresentCopiesTheBackBufferAndResizeFollowsTheWorkArea) {
  korvane::Sprite& sprite = add(10, 10, 0, 5, 5);
  sprite.fillRect(0x336699);
  layer_->redraw();
  platform::Bitmap bitmap(800, 480);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  layer_->present(dc);
  // The sprite's 0x336699 has been through RGB565: red 0x33 keeps its top five bits, 6, which
  // widen to 0x31; likewise 0x66 becomes 0x65 and 0x99 becomes 0x9C.
  EXPECT_EQ(dc.getPixel(6, 6), platform::gdiRgb(0x31, 0x65, 0x9C));
  EXPECT_EQ(dc.getPixel(20, 20), 0u);

  // Set before resize(), which takes its dimensions from the work area.
  korvane::setWorkAreaSize(640, 400);
  layer_->resize();
  EXPECT_EQ(layer_->backBuffer().width(), 640);
  EXPECT_EQ(layer_->backBuffer().height(), 400);
}

TEST_F(AuroraGdiTest, CursorsAreTheSystemsWaitAndArrow) {
  // The wait cursor comes first, so the arrow seen afterwards cannot be just the starting state.
  layer_->showWaitCursor();
  EXPECT_EQ(platform::currentCursor(), platform::Cursor::kWait);
  layer_->showArrowCursor();
  EXPECT_EQ(platform::currentCursor(), platform::Cursor::kArrow);
}

}  // namespace
