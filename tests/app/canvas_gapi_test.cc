// The map canvas: even widths, 32-bit words into RGB565 at end, the frame
// kept across begins of one size, and the sprite copy of its surface.
#include <gtest/gtest.h>

#include "app/CanvasGapi.h"
#include "app/layer_fixture.h"

namespace {

class CanvasGapiTest : public apptest::LayerTest {};

TEST_F(CanvasGapiTest, FrameBecomesRgb565AndIsKeptForTheSameSize) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(101, 50);
  ASSERT_NE(canvas->pixels, nullptr);
  EXPECT_EQ(canvas->width, 102);
  EXPECT_EQ(canvas->height, 50);
  EXPECT_EQ(canvas->surface().width(), 102);
  EXPECT_EQ(canvas->surface().height(), 50);
  std::fill(canvas->pixels, canvas->pixels + 102 * 50, 0x00FFFFFFu);
  canvas->pixels[0] = 0x00FF8040;
  canvas->pixels[102 + 1] = 0x80123456;
  canvas->pixels[102 * 49 + 101] = 0x80000000;
  canvas->end();
  EXPECT_EQ(canvas->surface().pixel(0, 0), 0xFC08);
  EXPECT_EQ(canvas->surface().pixel(1, 1), 0x11AA);
  EXPECT_EQ(canvas->surface().pixel(101, 49), 0x0000);
  EXPECT_EQ(canvas->surface().pixel(2, 2), 0xFFFF);

  const uint32_t* frame = canvas->pixels;
  canvas->begin(101, 50);
  EXPECT_EQ(canvas->pixels, frame);
  EXPECT_EQ(canvas->pixels[0], 0x00FF8040u);
  canvas->begin(200, 50);
  EXPECT_EQ(canvas->width, 200);
  EXPECT_EQ(canvas->surface().width(), 200);

  canvas->begin(101, 50);
  for (int i = 0; i < 102 * 50; ++i) canvas->pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  canvas->end();
  korvane::Sprite& sprite = **layer_->createSprite(102, 50, 0);
  sprite.copyFrom(*canvas);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 102; ++x) ASSERT_EQ(sprite.surface().pixel(x, y), canvas->surface().pixel(x, y));
  }
}

TEST_F(CanvasGapiTest, NoSizeGivesNoFrame) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(0, 50);
  EXPECT_EQ(canvas->pixels, nullptr);
  canvas->end();
}

}  // namespace
