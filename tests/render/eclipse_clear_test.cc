// Attaching a frame to the paint context: with `clear` every pixel becomes
// the background and not one word beyond the frame is written; without it
// the frame stays as drawn (a level-1 redraw draws over the last frame).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/eclipse.h"
#include "render/font_pool.h"

namespace {

constexpr std::uint32_t kGuard = 0xDEADBEEF;

// A canvas whose frame lies between guard words.
class GuardedCanvas : public ptolemaios::Canvas {
 public:
  void begin(std::int32_t width, std::int32_t height) override {
    words_.assign(static_cast<std::size_t>(width) * height + 2 * kGuards, kGuard);
    this->width = width;
    this->height = height;
    pixels = words_.data() + kGuards;
  }
  void end() override {}
  bool guardsKept() const {
    for (std::size_t i = 0; i < kGuards; ++i) {
      if (words_[i] != kGuard || words_[words_.size() - 1 - i] != kGuard) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kGuards = 16;
  std::vector<std::uint32_t> words_;
};

TEST(EclipseClearTest, ClearWritesTheBackgroundIntoEveryPixelAndNoFurther) {
  ptolemaios::FontPool pool;
  ptolemaios::Eclipse paint(pool);
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{800, 480}, std::pair{102, 7}}) {
    SCOPED_TRACE(width);
    GuardedCanvas canvas;
    canvas.background = nolt::Colour::fromRgbValue(0xF8F0F0);
    canvas.begin(width, height);
    const std::size_t size = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < size; ++i) canvas.pixels[i] = static_cast<std::uint32_t>(i);
    paint.attachTarget(canvas, false);
    EXPECT_EQ(canvas.pixels[size - 1], size - 1);
    paint.attachTarget(canvas, true);
    const std::vector<std::uint32_t> frame(canvas.pixels, canvas.pixels + size);
    EXPECT_EQ(frame, std::vector<std::uint32_t>(size, canvas.background.value()));
    EXPECT_TRUE(canvas.guardsKept());
  }
}

}  // namespace
