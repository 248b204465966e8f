// The layer composes a sprite whose picture is one word from that word
// alone: after any drawing on the sprite, what it composes must still be
// what the picture holds.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/layer_fixture.h"

namespace {

using korvane::Sprite;

class SpritePlainTest : public apptest::LayerTest {};

// The back buffer a compose of `sprite` alone over black gives, blitted
// from its picture.
std::vector<uint16_t> composedFromPicture(const Sprite& sprite, int width, int height) {
  platform::Surface expected(width, height);
  const platform::Point at = sprite.position();
  expected.bltFast(at.x, at.y, sprite.surface(), platform::kBltKeySource | platform::kBltOpacity,
                   platform::BltEffects{sprite.opacity(), 0});
  std::vector<uint16_t> pixels;
  for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), expected.row(y), expected.row(y) + width);
  return pixels;
}

std::vector<uint16_t> backBufferOf(korvane::Aurora& layer) {
  const platform::Surface& back = layer.backBuffer();
  std::vector<uint16_t> pixels;
  for (int y = 0; y < back.height(); ++y) pixels.insert(pixels.end(), back.row(y), back.row(y) + back.width());
  return pixels;
}

// Each drawing after a fill of the whole picture, opaque and translucent,
// partly off the screen: the compose equals the picture's blit.
TEST_F(SpritePlainTest, ComposesWhatThePictureHoldsAfterAnyDrawing) {
  const platform::Surface other(30, 12, 0x123456);
  struct Step {
    const char* name;
    std::function<void(Sprite&)> draw;
  };
  const Step steps[] = {
      {"nothing", [](Sprite&) {}},
      {"fill whole", [](Sprite& s) { s.fillRect(0x00FF00); }},
      {"clear", [](Sprite& s) { s.clear(); }},
      {"fill part", [](Sprite& s) { s.fillRect(platform::Rect{2, 2, 9, 6}, 0xFF0000); }},
      {"line", [](Sprite& s) { s.drawLine(0, 0, 20, 9, 0xFF0000); }},
      {"outline", [](Sprite& s) { s.drawRect(platform::Rect{1, 1, 15, 8}, 0xFFFFFF); }},
      {"text", [](Sprite& s) { s.drawText(1, 0, u"Ab", 2); }},
      {"picture", [&other](Sprite& s) { s.copyPicture(other); }},
      {"zoom", [](Sprite& s) { s.zoom(20, 8, 0xFFFFFF); }},
      {"skin", [](Sprite& s) { s.drawSkin(0, 0, 479, *skin_); }},
  };
  const int width = layer_->backBuffer().width();
  const int height = layer_->backBuffer().height();
  for (int opacity : {255, 128}) {
    for (const Step& step : steps) {
      layer_ = std::make_unique<korvane::Aurora>(*skin_);
      Sprite& sprite = add(40, 12, 0, -4, height - 8);
      sprite.fillRect(0x000000);
      sprite.setOpacity(opacity);
      step.draw(sprite);
      layer_->redraw();
      EXPECT_EQ(backBufferOf(*layer_), composedFromPicture(sprite, width, height))
          << step.name << " at " << opacity;
    }
  }
}

}  // namespace
