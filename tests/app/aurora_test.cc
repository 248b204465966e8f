// Composing sprites into the back buffer and routing pointer events to
// them: z order, capture and cancel, window and callback modes, map
// anchors, opacity and rotation (words from surface_oracle.py's rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "app/Aurora.h"
#include "app/layer_fixture.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace {

using korvane::Aurora;
using korvane::Sprite;

class Recorder : public korvane::ASprite::ASpriteEvent {
 public:
  void onPointer(int kind) override { kinds.push_back(kind); }
  std::vector<int> kinds;
};

struct Command {
  uintptr_t wParam;
  intptr_t lParam;
};
std::vector<Command> commands;

intptr_t commandProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == platform::kWmCommand) commands.push_back({wParam, lParam});
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

class NoPosition : public Aurora::ACoordConvertor {
 public:
  void convert(TmPoint<int>& point) override { point = {INT_MAX, INT_MAX}; }
};

class ComposeTest : public apptest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    aEvents_.kinds.clear();
    bEvents_.kinds.clear();
    a_ = &add(100, 60, 10, 50, 40);
    a_->fillRect(0xFF0000);
    a_->setListener(&aEvents_);
    b_ = &add(100, 60, 10, 100, 70);
    b_->fillRect(0x0000FF);
    b_->setListener(&bEvents_);
  }

  Sprite* a_;
  Sprite* b_;
  Recorder aEvents_;
  Recorder bEvents_;
};

TEST_F(ComposeTest, LaterSpriteOfEqualZIsDrawnOnTopAndHitFirst) {
  layer_->redraw();
  EXPECT_EQ(pixel(120, 80), 0x001F);
  EXPECT_EQ(pixel(60, 50), 0xF800);
  EXPECT_EQ(pixel(10, 10), 0);
  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  EXPECT_EQ(bEvents_.kinds, std::vector<int>{korvane::kPointerDown});
  EXPECT_TRUE(aEvents_.kinds.empty());
}

TEST_F(ComposeTest, SpritesNotTakingThePointerLetItThrough) {
  platform::registerClass(u"aurora_test_cls", commandProc);
  const platform::WindowHandle window = platform::createWindow(u"aurora_test_cls", u"w", nullptr);
  commands.clear();
  struct Case {
    const char* name;
    void (*prepare)(Sprite& b, platform::WindowHandle window);
    uint16_t drawn;  // the back buffer at (120, 80)
  };
  const Case cases[] = {
      {"opacity 0", [](Sprite& b, platform::WindowHandle) { b.setOpacity(0); }, 0xF800},
      {"hidden", [](Sprite& b, platform::WindowHandle) { b.hide(); }, 0xF800},
      {"window with id 0", [](Sprite& b, platform::WindowHandle w) { b.setCommandTarget(w, 0); }, 0x001F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prepare(*b_, window);
    layer_->redraw();
    EXPECT_EQ(pixel(120, 80), c.drawn);
    layer_->dispatchPointer(120, 80, korvane::kPointerUp);
    EXPECT_EQ(aEvents_.kinds, std::vector<int>{korvane::kPointerUp});
    EXPECT_TRUE(bEvents_.kinds.empty());
  }
  EXPECT_TRUE(commands.empty());
  platform::destroyWindow(window);
}

TEST_F(ComposeTest, CaptureTurnsAnUpOutsideIntoACancel) {
  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  layer_->dispatchPointer(10, 10, korvane::kPointerMove);
  layer_->dispatchPointer(10, 10, korvane::kPointerUp);
  EXPECT_EQ(bEvents_.kinds, (std::vector<int>{0, 3, 2}));
  EXPECT_TRUE(aEvents_.kinds.empty());
  EXPECT_EQ(layer_->capture(), layer_->sprites().end());

  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  layer_->dispatchPointer(60, 50, korvane::kPointerCancel);
  layer_->dispatchPointer(60, 50, korvane::kPointerMove);
  EXPECT_EQ(bEvents_.kinds, (std::vector<int>{0, 3, 2, 0, 2, 3})) << "a cancel keeps the capture";
  EXPECT_TRUE(aEvents_.kinds.empty());

  layer_->removeSprite(std::prev(layer_->sprites().end()));
  EXPECT_EQ(layer_->capture(), layer_->sprites().end());
  layer_->dispatchPointer(60, 50, korvane::kPointerUp);
  EXPECT_EQ(aEvents_.kinds, std::vector<int>{korvane::kPointerUp});
}

// A handler removing its own sprite in the middle of the dispatch.
class SelfRemover : public korvane::ASprite::ASpriteEvent {
 public:
  SelfRemover(Aurora& layer, Aurora::SpritePosition position) : layer_(layer), position_(position) {}
  void onPointer(int) override { layer_.removeSprite(position_); }

 private:
  Aurora& layer_;
  Aurora::SpritePosition position_;
};

TEST_F(ComposeTest, AHandlerMayRemoveItsOwnSprite) {
  const Aurora::SpritePosition top = layer_->createSprite(10, 10, 20);
  (*top)->setPosition(115, 75, korvane::kAnchorScreen);
  SelfRemover remover(*layer_, top);
  (*top)->setListener(&remover);
  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  EXPECT_EQ(layer_->sprites().size(), 2u);
  EXPECT_EQ(layer_->capture(), layer_->sprites().end());
}

TEST_F(ComposeTest, WindowModeSendsCommands) {
  platform::registerClass(u"aurora_test_cls", commandProc);
  const platform::WindowHandle window = platform::createWindow(u"aurora_test_cls", u"w", nullptr);
  commands.clear();
  b_->setCommandTarget(window, 243);
  EXPECT_EQ(b_->eventMode(), 243);
  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  layer_->dispatchPointer(-5, 10, korvane::kPointerMove);
  layer_->dispatchPointer(120, 80, korvane::kPointerUp);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].wParam, 243u);
  EXPECT_EQ(commands[0].lParam, 0x00500078);
  EXPECT_EQ(commands[1].wParam, 0x300F3u);
  EXPECT_EQ(commands[1].lParam, 0x000AFFFB);
  EXPECT_EQ(commands[2].wParam, 0x100F3u);
  EXPECT_EQ(commands[2].lParam, 0x00500078);
  platform::destroyWindow(window);
}

TEST_F(ComposeTest, MapSpriteWithoutScreenPositionIsDrawnOffScreenAndHitWhereStored) {
  layer_->setCoordConvertor(std::make_unique<NoPosition>());
  Sprite& marker = add(30, 30, 30, 300, 300);
  marker.setPosition(300, 300, korvane::kAnchorMap);
  marker.setHotSpot(5, 5);
  marker.fillRect(0x00FF00);
  Recorder events;
  marker.setListener(&events);
  layer_->redraw();
  for (int y = 0; y < 480; y += 3) {
    for (int x = 0; x < 800; x += 3) ASSERT_NE(pixel(x, y), 0x07E0) << x << "," << y;
  }
  layer_->dispatchPointer(296, 296, korvane::kPointerDown);
  EXPECT_EQ(events.kinds, std::vector<int>{korvane::kPointerDown});
}

TEST_F(ComposeTest, DumpListsSpritesAndCapture) {
  b_->setSecondCopy(7, 8);
  layer_->dispatchPointer(120, 80, korvane::kPointerDown);
  EXPECT_EQ(layer_->dumpJson(),
            "{\"sprites\": [{\"z\": 10, \"position\": [50, 40], \"hotSpot\": [0, 0], \"size\": [100, 60], "
            "\"anchor\": \"screen\", \"opacity\": 255, \"visible\": true, \"angle\": 0, \"eventMode\": -1, "
            "\"skin\": 0, \"secondCopy\": null}, "
            "{\"z\": 10, \"position\": [100, 70], \"hotSpot\": [0, 0], \"size\": [100, 60], "
            "\"anchor\": \"screen\", \"opacity\": 255, \"visible\": true, \"angle\": 0, \"eventMode\": -1, "
            "\"skin\": 0, \"secondCopy\": [7, 8]}], \"capture\": 1}");
}

// The back buffer as it stands.
std::vector<uint16_t> backPixels(Aurora& layer) {
  const platform::Surface& back = layer.backBuffer();
  std::vector<uint16_t> pixels;
  for (int y = 0; y < back.height(); ++y) pixels.insert(pixels.end(), back.row(y), back.row(y) + back.width());
  return pixels;
}

// Composing one area after a change inside it gives the back buffer a
// whole compose gives, over a map-sized sprite and sprites rotated,
// translucent, doubled and map-anchored across the area's edges; what
// changed outside the area waits for a whole compose.
TEST_F(ComposeTest, ComposingAnAreaAfterAChangeInsideItEqualsAWholeCompose) {
  Sprite& map = add(800, 480, 0, 0, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) map.drawLine(x, y, x, y, static_cast<uint32_t>(x * 0x10305 + y * 0x3010));
  }
  map.fillRect(platform::Rect{70, 50, 90, 70}, 0xFF00FF);
  Sprite& turned = add(60, 30, 20, 140, 90);
  turned.fillRect(0x00FF80);
  turned.setHotSpot(30, 15);
  turned.setRotation(3000);
  Sprite& faint = add(80, 40, 30, 20, 20);
  faint.fillRect(0xFFFF00);
  faint.setOpacity(100);
  faint.setSecondCopy(120, 100);
  layer_->setCoordConvertor(std::make_unique<NoPosition>());
  Sprite& anchored = add(20, 20, 40, 60, 60);
  anchored.setPosition(60, 60, korvane::kAnchorMap);
  anchored.fillRect(0x808080);
  layer_->redraw();
  const platform::Rect area = a_->bounds();
  for (uint32_t colour : {0x00FF00u, 0xFF00FFu, 0x102030u}) {
    a_->fillRect(colour);
    a_->fillRect(platform::Rect{10, 10, 30, 20}, 0xFF00FF);
    layer_->redraw(area);
    const std::vector<uint16_t> partial = backPixels(*layer_);
    layer_->redraw();
    EXPECT_EQ(partial, backPixels(*layer_)) << std::hex << colour;
  }
  turned.hide();
  layer_->redraw(area);
  EXPECT_EQ(pixel(160, 90), 0x07F0) << "outside the area";
  EXPECT_EQ(pixel(140, 90), 0x001F) << "inside";
}

// Where the solid part of a sprite covers the area, composing the area
// leaves out the sprites under it and still gives each pixel of the area a
// whole compose gives (whatever the back buffer held): a bar over a map and
// a translucent band, under a translucent sprite, and when its part is not
// what it claims (a key pixel in it) or cannot hide anything as claimed
// (turned, translucent, reaching past its picture and the screen).
TEST_F(ComposeTest, ASolidPartHidesWhatLiesUnderItInTheArea) {
  struct Case {
    const char* name;
    void (*prepare)(Sprite& bar);
  };
  const Case cases[] = {
      {"solid", [](Sprite&) {}},
      {"a key pixel inside", [](Sprite& bar) { bar.fillRect(platform::Rect{60, 30, 61, 31}, 0xFF00FF); }},
      {"turned", [](Sprite& bar) { bar.setRotation(1000); }},
      {"translucent", [](Sprite& bar) { bar.setOpacity(200); }},
      {"past its picture and the screen",
       [](Sprite& bar) {
         bar.setPosition(700, 440, korvane::kAnchorScreen);
         bar.setSolidPart(platform::Rect{-5, -5, 400, 400});
         bar.fillRect(0xFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Sprite& map = add(800, 480, 0, 0, 0);
    for (int y = 0; y < 480; y += 4) map.fillRect(platform::Rect{0, y, 800, y + 4}, static_cast<uint32_t>(y * 0x10305));
    map.fillRect(platform::Rect{90, 70, 110, 90}, 0xFF00FF);
    Sprite& band = add(200, 60, 510, 40, 50);
    band.fillRect(0x000000);
    band.setOpacity(128);
    Sprite& bar = add(200, 60, 511, 40, 50);
    bar.drawRect(platform::Rect{10, 20, 190, 50}, 0xFFFFFF);
    bar.fillRect(platform::Rect{10, 20, 120, 50}, 0xFFFFFF);
    bar.setSolidPart(platform::Rect{10, 20, 120, 50});
    Sprite& above = add(40, 40, 600, 100, 60);
    above.fillRect(0x00FF00);
    above.setOpacity(100);
    c.prepare(bar);
    layer_->redraw();
    const std::vector<uint16_t> whole = backPixels(*layer_);
    layer_->backBuffer().fillRect(0x123456);
    const platform::Rect area = platform::unite(bar.bounds(), platform::Rect{30, 40, 180, 90});
    layer_->redraw(area);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        const uint16_t expected = area.contains(x, y) ? whole[y * 800 + x] : platform::pack565(0x123456);
        ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// Composing over a scrambled back buffer, whole and in an area across the
// bottom sprite's edge, gives the pixels of a fill with black and then a
// blit of each shown sprite in turn over the whole area (keyed, at its
// opacity, its second copy at 128), whatever the bottom sprite: one with
// key pixels that covers the screen or only part of it, translucent, of one
// colour, with a second copy, or hidden (a sprite of one colour above it
// the bottom one).
TEST_F(ComposeTest, ComposingGivesTheFillAndEachBlitInTurn) {
  struct Case {
    const char* name;
    void (*prepare)(Sprite& bottom);
  };
  const Case cases[] = {
      {"covering", [](Sprite&) {}},
      {"part of the screen",
       [](Sprite& bottom) { bottom.setPosition(-30, 200, korvane::kAnchorScreen); }},
      {"translucent", [](Sprite& bottom) { bottom.setOpacity(160); }},
      {"one colour", [](Sprite& bottom) { bottom.fillRect(0x336699); }},
      {"second copy",
       [](Sprite& bottom) {
         bottom.setPosition(300, 100, korvane::kAnchorScreen);
         bottom.setSecondCopy(-200, 50);
       }},
      {"hidden", [](Sprite& bottom) { bottom.hide(); }},
  };
  const platform::Rect areas[] = {{0, 0, 800, 480}, {-40, 150, 350, 470}};
  for (const Case& c : cases) {
    for (const platform::Rect& area : areas) {
      SCOPED_TRACE(testing::Message() << c.name << " in " << area.left << "," << area.top);
      SetUp();
      Sprite& bottom = add(800, 480, 0, 0, 0);
      for (int y = 0; y < 480; ++y) {
        bottom.drawLine(0, y, 799, y, static_cast<uint32_t>(y * 0x10305 + 0x20406));
      }
      bottom.fillRect(platform::Rect{70, 50, 90, 70}, 0xFF00FF);
      bottom.fillRect(platform::Rect{0, 300, 800, 302}, 0xFF00FF);
      Sprite& band = add(300, 100, 510, 20, 180);
      band.fillRect(0x000000);
      band.setOpacity(128);
      c.prepare(bottom);
      platform::Surface& back = layer_->backBuffer();
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 800; ++x) back.row(y)[x] = static_cast<uint16_t>(x * 7919 + y * 104729);
      }
      platform::Surface expected(back);
      expected.setClipper(area);
      expected.fillRect(0);
      for (const auto& sprite : layer_->sprites()) {
        if (!sprite->isShown()) continue;
        const uint32_t flags = platform::kBltKeySource | platform::kBltOpacity;
        expected.bltFast(sprite->position().x, sprite->position().y, sprite->surface(), flags,
                         platform::BltEffects{sprite->opacity(), 0});
        if (sprite->hasSecondCopy()) {
          expected.bltFast(sprite->secondCopy().x, sprite->secondCopy().y, sprite->surface(), flags,
                           platform::BltEffects{128, 0});
        }
      }
      if (area.left == 0) {
        layer_->redraw();
      } else {
        layer_->redraw(area);
      }
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 800; ++x) ASSERT_EQ(back.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// Presenting an area copies only it, unpacked as the whole present does.
TEST_F(ComposeTest, PresentingAnAreaCopiesOnlyIt) {
  layer_->redraw();
  platform::Bitmap whole(800, 480), part(800, 480);
  std::fill(part.pixels(), part.pixels() + 800 * 480, 0x123456u);
  platform::Dc wholeDc, partDc;
  wholeDc.selectBitmap(&whole);
  partDc.selectBitmap(&part);
  layer_->present(wholeDc);
  const platform::Rect area{90, 60, 180, 115};
  layer_->present(partDc, area);
  EXPECT_EQ(whole.pixels()[80 * 800 + 120], 0x0000FFu);
  EXPECT_EQ(whole.pixels()[45 * 800 + 60], 0xFF0000u);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      const uint32_t expected = area.contains(x, y) ? whole.pixels()[y * 800 + x] : 0x123456u;
      ASSERT_EQ(part.pixels()[y * 800 + x], expected) << x << "," << y;
    }
  }
  // Reaching outside the back buffer copies the part inside it.
  layer_->present(partDc, platform::Rect{-50, -50, 2000, 2000});
  EXPECT_EQ(std::vector<uint32_t>(part.pixels(), part.pixels() + 800 * 480),
            std::vector<uint32_t>(whole.pixels(), whole.pixels() + 800 * 480));
}

// Every 16-bit word presented is unpacked by the packing rules, whatever
// its place in a row: the area is neither a whole number of vector steps
// wide nor aligned to one.
TEST_F(ComposeTest, PresentingUnpacksEveryWordByTheRules) {
  platform::Surface& back = layer_->backBuffer();
  const platform::Rect area{3, 5, 264, 262};
  uint32_t word = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) back.row(y)[x] = static_cast<uint16_t>(word++);
  }
  ASSERT_GE(word, 65536u);
  platform::Bitmap presented(800, 480);
  platform::Dc dc;
  dc.selectBitmap(&presented);
  layer_->present(dc, area);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      ASSERT_EQ(presented.pixels()[y * 800 + x], platform::unpack565(back.pixel(x, y))) << x << "," << y;
    }
  }
}

class SpriteCreationTest : public apptest::LayerTest {};

TEST_F(SpriteCreationTest, ASpriteWithoutSizeFails) {
  try {
    layer_->createSprite(0, 10, 0);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: aurora failed to create new sprite");
  }
}

}  // namespace
