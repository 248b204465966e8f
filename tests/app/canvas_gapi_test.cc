// The map canvas: even widths, 32-bit words into RGB565 as a sprite takes
// the frame, the frame kept across begins of one size.
#include <gtest/gtest.h>

#include <utility>

#include "app/CanvasGapi.h"
#include "app/layer_fixture.h"
#include "platform_gui/surface.h"

namespace {

class CanvasGapiTest : public apptest::LayerTest {};

TEST_F(CanvasGapiTest, FrameBecomesRgb565AndIsKeptForTheSameSize) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(101, 50);
  ASSERT_NE(canvas->pixels, nullptr);
  EXPECT_EQ(canvas->width, 102);
  EXPECT_EQ(canvas->height, 50);
  std::fill(canvas->pixels, canvas->pixels + 102 * 50, 0x00FFFFFFu);
  canvas->pixels[0] = 0x00FF8040;
  canvas->pixels[102 + 1] = 0x80123456;
  canvas->pixels[102 * 49 + 101] = 0x80000000;
  canvas->end();
  korvane::Sprite& sprite = **layer_->createSprite(102, 50, 0);
  sprite.copyFrom(*canvas);
  EXPECT_EQ(sprite.surface().pixel(0, 0), 0xFC08);
  EXPECT_EQ(sprite.surface().pixel(1, 1), 0x11AA);
  EXPECT_EQ(sprite.surface().pixel(101, 49), 0x0000);
  EXPECT_EQ(sprite.surface().pixel(2, 2), 0xFFFF);
  EXPECT_FALSE(sprite.plainWord().has_value());

  const uint32_t* frame = canvas->pixels;
  canvas->begin(101, 50);
  EXPECT_EQ(canvas->pixels, frame);
  EXPECT_EQ(canvas->pixels[0], 0x00FF8040u);
  canvas->begin(200, 50);
  EXPECT_EQ(canvas->width, 200);
}

// The map sprite is as wide as the work area, the canvas evened: a sprite
// takes the part of the frame it covers and keeps the rest of its picture.
TEST_F(CanvasGapiTest, SpriteTakesThePartOfTheFrameBothCover) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(101, 50);
  for (int i = 0; i < 102 * 50; ++i) canvas->pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  canvas->end();
  const auto converted = [&](int x, int y) { return platform::pack565(canvas->pixels[y * 102 + x]); };
  for (const auto& [width, height] : {std::pair{101, 50}, std::pair{110, 60}, std::pair{40, 7}}) {
    SCOPED_TRACE(width);
    korvane::Sprite& sprite = **layer_->createSprite(width, height, 0);
    sprite.copyFrom(*canvas);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(sprite.surface().pixel(x, y), x < 102 && y < 50 ? converted(x, y) : platform::kColourKey565)
            << x << ", " << y;
      }
    }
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
    platform::Surface surface(width, 7);
    canvas->convertInto(surface);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < width; ++x) ASSERT_EQ(surface.pixel(x, y), channelsTo565(canvas->pixels[y * width + x]));
    }
  }
}

TEST_F(CanvasGapiTest, NoSizeGivesNoFrame) {
  std::unique_ptr<canvas::CanvasGapi> canvas = layer_->createMapSurface();
  canvas->begin(0, 50);
  EXPECT_EQ(canvas->pixels, nullptr);
  canvas->end();
  platform::Surface surface(4, 4, 0x123456);
  canvas->convertInto(surface);
  EXPECT_EQ(surface.pixel(3, 3), platform::pack565(0x123456));
}

}  // namespace
