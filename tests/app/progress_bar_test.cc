// The progress bar: its two sprites, the frame and fill by percentage,
// ignored percentages, captions that keep the fill, and the update that
// follows every change of a shown bar.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "app/ProgressBar.h"
#include "app/layer_fixture.h"
#include "app/recording_application.h"

namespace {

using korvane::ProgressBar;

constexpr uint16_t kWhite = 0xFFFF;

class ProgressBarTest : public apptest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    context_ = std::make_unique<apptest::ButtonContext>(*layer_, *skin_);
  }
  // The composed screen pixel (16-bit) after a redraw.
  uint16_t shown(int x, int y) {
    layer_->redraw();
    return pixel(x, y);
  }
  std::vector<uint16_t> screen() {
    layer_->redraw();
    const platform::Surface& back = layer_->backBuffer();
    std::vector<uint16_t> pixels;
    for (int y = 0; y < back.height(); ++y) pixels.insert(pixels.end(), back.row(y), back.row(y) + back.width());
    return pixels;
  }

  std::unique_ptr<apptest::ButtonContext> context_;
};

TEST_F(ProgressBarTest, CreatesTwoHiddenSpritesAndRemovesThem) {
  {
    ProgressBar bar(context_->context);
    ASSERT_EQ(layer_->sprites().size(), 2u);
    std::vector<int> zs;
    for (const auto& sprite : layer_->sprites()) {
      zs.push_back(sprite->z());
      EXPECT_EQ(sprite->surface().width(), 720);
      EXPECT_EQ(sprite->surface().height(), 96);
      EXPECT_EQ(sprite->position().x, 40);
      EXPECT_EQ(sprite->position().y, 96);
      EXPECT_FALSE(sprite->visible());
    }
    EXPECT_EQ(zs, (std::vector<int>{510, 511}));
    EXPECT_EQ((*layer_->sprites().begin())->opacity(), 128);
    bar.show();
    for (const auto& sprite : layer_->sprites()) EXPECT_TRUE(sprite->visible());
    bar.hide();
    for (const auto& sprite : layer_->sprites()) EXPECT_FALSE(sprite->visible());
  }
  EXPECT_TRUE(layer_->sprites().empty());
}

TEST_F(ProgressBarTest, FillFollowsThePercentageAndEveryDrawUpdates) {
  ProgressBar bar(context_->context);
  bar.show();
  bar.setPercent(50);
  EXPECT_EQ(context_->application.updates, 1);
  EXPECT_EQ(shown(100, 150), kWhite);
  EXPECT_NE(shown(500, 150), kWhite);
  EXPECT_NE(shown(100, 120), kWhite) << "above the frame";
  const std::vector<uint16_t> half = screen();
  bar.setPercent(101);
  EXPECT_EQ(bar.percent(), 50u);
  EXPECT_EQ(context_->application.updates, 1) << "nothing drawn";
  EXPECT_EQ(screen(), half);
  bar.setText(u"Routing");
  EXPECT_EQ(context_->application.updates, 2);
  EXPECT_EQ(shown(100, 150), kWhite) << "the fill stays";
  EXPECT_NE(screen(), half) << "the caption shows";
  bar.setPercent(0);
  EXPECT_NE(shown(100, 150), kWhite);
  EXPECT_EQ(shown(60, 150), kWhite) << "the frame's left edge";
  EXPECT_EQ(shown(739, 150), kWhite) << "the frame's right edge";
  EXPECT_EQ(shown(400, 136), kWhite) << "the frame's top edge";
  bar.setPercent(100);
  EXPECT_EQ(shown(690, 150), kWhite);
  EXPECT_NE(shown(745, 150), kWhite);
}

// Changes to a hidden bar are drawn into it but leave the screen alone;
// shown, the bar has them.
TEST_F(ProgressBarTest, AHiddenBarUpdatesNothing) {
  ProgressBar bar(context_->context);
  const std::vector<uint16_t> before = screen();
  bar.setPercent(50);
  bar.setText(u"Routing");
  EXPECT_EQ(context_->application.updates, 0);
  EXPECT_EQ(screen(), before);
  bar.show();
  EXPECT_EQ(shown(100, 150), kWhite);
  bar.setPercent(60);
  EXPECT_EQ(context_->application.updates, 1);
}

// A shown bar whose fill only grows shows the same screen as one drawn
// whole at that percentage; a percentage that leaves the fill's width
// updates nothing.
TEST_F(ProgressBarTest, AGrowingFillShowsWhatAWholeDrawShows) {
  std::vector<uint16_t> whole;
  {
    ProgressBar bar(context_->context);
    bar.setText(u"Routing");
    bar.show();
    bar.setPercent(37);
    whole = screen();
  }
  ProgressBar bar(context_->context);
  bar.setText(u"Routing");
  bar.show();
  bar.setPercent(5);
  const int updates = context_->application.updates;
  for (unsigned percent : {6u, 20u, 20u, 37u}) bar.setPercent(percent);
  EXPECT_EQ(context_->application.updates, updates + 3);
  EXPECT_EQ(screen(), whole);
  bar.setPercent(10);
  EXPECT_NE(shown(200, 150), kWhite) << "a shrinking fill is drawn whole";
  bar.hide();
  bar.show();
  bar.setPercent(10);
  EXPECT_EQ(context_->application.updates, updates + 5) << "shown again, the bar is drawn whole";
}

// Each update of a shown bar covers every pixel of the screen that changed,
// and a fill that only grows updates the strip it grows by: what changed
// and at most the frame's outline it crosses (white already).
TEST_F(ProgressBarTest, EachUpdateCoversWhatChanged) {
  ProgressBar bar(context_->context);
  bar.setText(u"Routing");
  struct Step {
    std::function<void()> change;
    bool onlyTheFill;
  };
  const Step steps[] = {
      {[&] { bar.show(); bar.setPercent(5); }, false},
      {[&] { bar.setPercent(6); }, true},
      {[&] { bar.setPercent(37); }, true},
      {[&] { bar.setText(u"Route"); }, false},
      {[&] { bar.setPercent(100); }, true},
      {[&] { bar.setPercent(10); }, false},
  };
  const int width = layer_->backBuffer().width();
  for (size_t i = 0; i < std::size(steps); ++i) {
    const std::vector<uint16_t> before = screen();
    context_->application.areas.clear();
    steps[i].change();
    const std::vector<uint16_t> after = screen();
    ASSERT_EQ(context_->application.areas.size(), 1u) << "step " << i;
    const platform::Rect area = context_->application.areas[0];
    platform::Rect changed{};
    for (size_t p = 0; p < after.size(); ++p) {
      if (after[p] == before[p]) continue;
      const int x = static_cast<int>(p) % width;
      const int y = static_cast<int>(p) / width;
      EXPECT_TRUE(x >= area.left && x < area.right && y >= area.top && y < area.bottom)
          << "step " << i << ": (" << x << ", " << y << ") changed outside the update";
      changed = platform::unite(changed, platform::Rect{x, y, x + 1, y + 1});
    }
    ASSERT_FALSE(changed.empty()) << "step " << i;
    if (steps[i].onlyTheFill) {
      EXPECT_EQ(area.left, changed.left) << "step " << i;
      EXPECT_LE(area.width(), changed.width() + 1) << "step " << i;
      EXPECT_LE(area.height(), changed.height() + 2) << "step " << i;
    }
  }
}

// The layer keeps the last caption painted for the next bar: a later bar
// shows what a first one shows, with its own caption and its own fill.
TEST_F(ProgressBarTest, ALaterBarShowsWhatAFirstShows) {
  auto shownBar = [&](const std::u16string& text, unsigned percent) {
    ProgressBar bar(context_->context);
    bar.setText(text);
    bar.show();
    bar.setPercent(percent);
    return screen();
  };
  const std::vector<uint16_t> uncaptioned = shownBar(u"", 0);
  const std::vector<uint16_t> first = shownBar(u"Routing", 10);
  const std::vector<uint16_t> other = shownBar(u"Loading", 90);
  EXPECT_NE(shownBar(u"Routing", 90), other) << "another caption";
  EXPECT_EQ(shownBar(u"Routing", 10), first) << "a narrower fill after a wider one";
  EXPECT_EQ(shownBar(u"", 0), uncaptioned) << "no caption and no fill after both";
  { ProgressBar unshown(context_->context); }
  EXPECT_EQ(shownBar(u"Routing", 10), first) << "after a bar never shown";
}

// A bar on the sprites an earlier bar left, which repaints only what its
// fill changes there, shows what a bar on a fresh layer shows: after a
// wider and a narrower fill, the same fill and another caption, and when
// another bar painted a caption of its own while it held those sprites.
TEST_F(ProgressBarTest, ABarOnKeptSpritesShowsWhatAFreshBarShows) {
  struct Step {
    std::u16string text;
    unsigned percent;
    // A caption another bar paints, while this one holds the sprites,
    // before this one is shown; empty for none.
    std::u16string other;
  };
  const Step steps[] = {
      {u"Routing", 90, u""}, {u"Routing", 10, u""}, {u"Routing", 60, u""}, {u"Routing", 60, u""},
      {u"Routing", 0, u""},  {u"Routing", 100, u""}, {u"Loading", 30, u"Loading"}, {u"Loading", 30, u"Routing"},
      {u"Routing", 40, u""},
  };
  const auto shownBar = [&](const Step& step) {
    ProgressBar bar(context_->context);
    if (!step.other.empty()) {
      ProgressBar other(context_->context);
      other.setText(step.other);
      other.show();
      other.setPercent(50);
    }
    // Set before it is shown, as a route search does: the bar is painted
    // with this fill over the picture it holds.
    bar.setPercent(step.percent);
    bar.setText(step.text);
    bar.show();
    bar.setPercent(step.percent);
    return screen();
  };
  std::vector<std::vector<uint16_t>> fresh;
  for (const Step& step : steps) {
    SetUp();
    fresh.push_back(shownBar(Step{step.text, step.percent, u""}));
  }
  SetUp();
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(shownBar(steps[i]), fresh[i]) << "step " << i;
}

// Readying the layer for a caption shows nothing and leaves no sprite on
// the layer; a bar of that caption, or of another, then shows what it shows
// on a fresh layer.
TEST_F(ProgressBarTest, APreparedLayerShowsWhatAFreshOneShows) {
  const auto shownBar = [&](const std::u16string& text, unsigned percent) {
    ProgressBar bar(context_->context);
    bar.setPercent(percent);
    bar.setText(text);
    bar.show();
    return screen();
  };
  const std::vector<uint16_t> blank = screen();
  for (const auto& [text, percent] : {std::pair{u"Routing", 5u}, std::pair{u"Loading", 40u}}) {
    SetUp();
    const std::vector<uint16_t> fresh = shownBar(text, percent);
    SetUp();
    ProgressBar::prepare(context_->context, u"Routing");
    EXPECT_TRUE(layer_->sprites().empty());
    EXPECT_EQ(screen(), blank);
    EXPECT_EQ(shownBar(text, percent), fresh) << "a bar of " << percent << " %";
  }
}

TEST_F(ProgressBarTest, SmallScreenGeometry) {
  // After a bar of the larger screen, whose sprites the layer keeps.
  {
    ProgressBar larger(context_->context);
    larger.show();
  }
  korvane::setWorkArea(platform::Rect{0, 0, 240, 320}, false);
  ProgressBar bar(context_->context);
  ASSERT_EQ(layer_->sprites().size(), 2u);
  for (const auto& sprite : layer_->sprites()) {
    EXPECT_EQ(sprite->surface().width(), 216);
    EXPECT_EQ(sprite->surface().height(), 64);
    EXPECT_EQ(sprite->position().x, 12);
    EXPECT_EQ(sprite->position().y, 64);
  }
}

}  // namespace
