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

// Each channel's top bits, taken one channel at a time: the conversion of
// whole rows must give every pixel this, whatever the row's length and the
// flag bits.
uint16_t channelsTo565(uint32_t word) {
  const uint32_t red = word >> 16 & 0xFF, green = word >> 8 & 0xFF, blue = word & 0xFF;
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

TEST_F(CanvasGapiTest, EveryWordOfAnyRowBecomesItsChannelsTopBits) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  uint32_t word = 1;
  for (int width : {2, 16, 30, 102, 800}) {
    SCOPED_TRACE(width);
    canvas->begin(width, 7);
    for (int i = 0; i < width * 7; ++i) canvas->pixels[i] = word = word * 1664525u + 1013904223u;
    canvas->end();
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < width; ++x) ASSERT_EQ(canvas->surface().pixel(x, y), channelsTo565(canvas->pixels[y * width + x]));
    }
  }
}

TEST_F(CanvasGapiTest, NoSizeGivesNoFrame) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(0, 50);
  EXPECT_EQ(canvas->pixels, nullptr);
  canvas->end();
}

}  // namespace
