// The route search's progress bar repaints only what changed of its own
// rectangle of the screen, and after each step the screen shows what a whole update (compose
// and present) shows at the same moment. The application runs in this
// process over the sample atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ProgressBar.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "platform/dc.h"
#include "program/in_process_program.h"

namespace {

class ProgressFrameTest : public apptest::InProcessProgramTest {
 protected:
  int width() const { return korvane::workAreaWidth(true); }
  int height() const { return korvane::workAreaHeight(true); }
  // What the screen shows.
  std::vector<uint32_t> presentedScreen() const {
    std::vector<uint32_t> pixels(static_cast<size_t>(width()) * height());
    platform::compose(pixels.data(), width(), height(), width());
    return pixels;
  }
  // The screen after a whole update of the application.
  std::vector<uint32_t> wholeUpdateScreen() {
    application->update();
    return presentedScreen();
  }
};

TEST_F(ProgressFrameTest, EachStepShowsWhatAWholeUpdateShows) {
  application->refreshMap();
  korvane::ProgressBar bar(application->context());
  // As a route search drives it: set up hidden, shown, then stepped.
  bar.setPercent(5);
  bar.setText(u"Route");
  bar.show();
  struct Step {
    const char* name;
    void (*change)(korvane::ProgressBar& bar);
  };
  const Step steps[] = {
      {"30 %", [](korvane::ProgressBar& b) { b.setPercent(30); }},
      {"caption", [](korvane::ProgressBar& b) { b.setText(u"Computing the route"); }},
      {"90 %", [](korvane::ProgressBar& b) { b.setPercent(90); }},
      {"100 %", [](korvane::ProgressBar& b) { b.setPercent(100); }},
      {"0 %", [](korvane::ProgressBar& b) { b.setPercent(0); }},
  };
  for (const Step& step : steps) {
    step.change(bar);
    const std::vector<uint32_t> partial = presentedScreen();
    ASSERT_EQ(partial, wholeUpdateScreen()) << step.name;
  }
  // The bar and the map are on the screen, so the pictures compared are not
  // both empty.
  const std::vector<uint32_t> screen = presentedScreen();
  EXPECT_EQ(screen[static_cast<size_t>(150) * width() + 60], 0xFFFFFFu) << "the frame's left edge";
  EXPECT_NE(screen[static_cast<size_t>(300) * width() + 400], 0u) << "the map below the bar";
}

// A step that widens the fill presents nothing outside the strip it grows
// by: what the window showed elsewhere stays.
TEST_F(ProgressFrameTest, AStepPresentsOnlyTheStripTheFillGrowsBy) {
  application->refreshMap();
  korvane::ProgressBar bar(application->context());
  bar.show();
  bar.setPercent(10);
  const std::vector<uint32_t> before = wholeUpdateScreen();
  const std::unique_ptr<platform::Brush> green = platform::createSolidBrush(platform::gdiRgb(0, 255, 0));
  platform::getDc(application->mainWindow())->fillRect(platform::Rect{0, 0, width(), height()}, green.get());
  bar.setPercent(60);
  const std::vector<uint32_t> partial = presentedScreen();
  const std::vector<uint32_t> whole = wholeUpdateScreen();
  // The pixels a whole update changes, with at most the frame's outline
  // they cross (white already) on either side, are all that is presented.
  platform::Rect changed{};
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const size_t at = static_cast<size_t>(y) * width() + x;
      if (whole[at] != before[at]) changed = platform::unite(changed, platform::Rect{x, y, x + 1, y + 1});
    }
  }
  ASSERT_FALSE(changed.empty());
  const platform::Rect strip{changed.left - 1, changed.top - 1, changed.right + 1, changed.bottom + 1};
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const size_t at = static_cast<size_t>(y) * width() + x;
      if (changed.contains(x, y)) {
        ASSERT_EQ(partial[at], whole[at]) << x << "," << y;
      } else if (!strip.contains(x, y)) {
        ASSERT_EQ(partial[at], 0x00FF00u) << x << "," << y;
      }
    }
  }
}

}  // namespace
