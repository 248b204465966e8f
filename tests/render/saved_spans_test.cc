// Keeping the pixels that overlays cover and putting them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/saved_spans.h"

namespace ptolemaios {
namespace {

// Checks that pixels saved before an overlay is drawn come back exactly afterwards. A frame of
// hashed values is kept area by area, painted over, restored and compared whole, so a lost pixel
// and a stray write both show. The order of calls matters: reset() takes the frame size, keep()
// reads an area before it is painted, and restore() writes the kept pixels back.
constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 12;

// The multiplier is odd, so modulo 2^32 different values of i + seed give different pixels. Frames
// of two seeds therefore differ at every position, and an unrestored pixel cannot match by chance.
std::vector<std::uint32_t> frameOf(std::uint32_t seed) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>((i + seed) * 2654435761u);
  return frame;
}

// Right and bottom are exclusive: {5, 2, 15, 6} covers x 5 to 14 and y 2 to 5, while {8, 8, 8, 10}
// covers nothing.
bool inside(const PixelArea& area, std::int64_t x, std::int64_t y) {
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

TEST(SavedSpansTest, RestoresEveryPixelOfTheKeptAreas) {
  struct Case {
    const char* name;
    std::vector<PixelArea> areas;
  };
  const Case cases[] = {
      {"one area", {{5, 2, 15, 6}}},
      {"overlapping areas", {{5, 2, 15, 6}, {10, 4, 30, 9}}},
      {"areas apart on the same rows", {{2, 3, 6, 5}, {30, 1, 36, 8}, {15, 4, 20, 6}}},
      {"a wider area over a kept one", {{10, 3, 12, 4}, {0, 0, kWidth, kHeight}}},
      {"areas reaching out of the frame", {{-20, -5, 4, 3}, {35, 10, 90, 40}}},
      {"empty and outside areas", {{8, 8, 8, 10}, {8, 8, 10, 8}, {-9, 2, -1, 5}, {50, 2, 60, 5}}},
  };
  const std::vector<std::uint32_t> map = frameOf(1);
  for (const Case& c : cases) {
    std::vector<std::uint32_t> frame = map;
    SavedSpans saved;
    saved.reset(kWidth, kHeight);
    // Each area is kept before it is drawn over, as the tours do.
    for (const PixelArea& area : c.areas) {
      // With overlapping areas, x 10 to 14 on rows 4 and 5 already hold 0xDEAD at the second
      // keep(), so the value saved first has to win.
      saved.keep(frame.data(), area);
      // Walking the frame instead of the area clips the painting: {-20, -5, 4, 3} touches only x 0
      // to 3 on rows 0 to 2.
      for (std::int64_t y = 0; y < kHeight; ++y) {
        for (std::int64_t x = 0; x < kWidth; ++x) {
          if (inside(area, x, y)) frame[y * kWidth + x] = 0xDEAD;
        }
      }
    }
    saved.restore(frame.data());
    EXPECT_EQ(frame, map) << c.name;
    // Kept pixels stay kept: drawn over again, they are restored again.
    const std::vector<std::uint32_t> other = frameOf(7);
    for (const PixelArea& area : c.areas) {
      for (std::int64_t y = 0; y < kHeight; ++y) {
        for (std::int64_t x = 0; x < kWidth; ++x) {
          if (inside(area, x, y)) frame[y * kWidth + x] = other[y * kWidth + x];
        }
      }
    }
    saved.restore(frame.data());
    EXPECT_EQ(frame, map) << c.name;
  }
}

TEST(SavedSpansTest, RestoresNothingBeyondTheKeptRowsOrAfterAReset) {
  std::vector<std::uint32_t> frame = frameOf(1);
  SavedSpans saved;
  saved.reset(kWidth, kHeight);
  saved.keep(frame.data(), {4, 3, 9, 5});
  const std::vector<std::uint32_t> newer = frameOf(2);
  // Every pixel changes here, yet only the ten kept ones, x 4 to 8 on rows 3 and 4, may return to
  // seed 1.
  frame = newer;
  saved.restore(frame.data());
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
      EXPECT_EQ(frame[at], inside({4, 3, 9, 5}, x, y) ? frameOf(1)[at] : newer[at]) << x << "," << y;
    }
  }
  // A reset to the same size must still drop the kept pixels, so the restore below changes
  // nothing.
  saved.reset(kWidth, kHeight);
  frame = newer;
  saved.restore(frame.data());
  EXPECT_EQ(frame, newer);
}

}  // namespace
}  // namespace ptolemaios
