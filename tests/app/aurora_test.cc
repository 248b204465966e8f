// Composing sprites into the back buffer and routing pointer events to
// them: z order, capture and cancel, window and callback modes, map
// anchors, opacity and rotation (words from surface_oracle.py's rules).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/Aurora.h"
#include "app/layer_fixture.h"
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
