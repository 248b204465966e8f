// Skin images copied into a DC: placement, the plain copy that keeps
// magenta, and the failure for a missing id.
#include <gtest/gtest.h>

#include "app/layer_fixture.h"
#include "platform/gui/surface.h"

namespace {

using korvane::Aurora;

class AuroraSkinsTest : public apptest::LayerTest {};

TEST_F(AuroraSkinsTest, NarrowRectangleKeepsTheImageAtItsLeftWithMagenta) {
  // A glyph strip: its background is the magenta key.
  const platform::Size size = Aurora::loadSkinSize(142, *skin_);
  platform::Bitmap bitmap(size.cx + 20, size.cy + 20);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  const platform::Rect narrow{5, 3, 15, 3 + size.cy + 10};
  platform::Rect placed;
  EXPECT_EQ(Aurora::loadSkin(dc, &narrow, 142, *skin_, korvane::kAlignCentre, &placed).cx, size.cx);
  EXPECT_EQ(placed, (platform::Rect{5, 8, 5 + size.cx, 8 + size.cy})) << "centred only down";
  int magenta = 0;
  for (int x = 5; x < 5 + size.cx; ++x) magenta += dc.getPixel(x, 8) == 0xFF00FF;
  EXPECT_GT(magenta, 0);
  EXPECT_EQ(dc.getPixel(4, 8), 0u);
}

TEST_F(AuroraSkinsTest, MissingSkinFails) {
  try {
    Aurora::loadSkinSize(79999, *skin_);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: cannot load skin from resource: 79999");
  }
}

}  // namespace
