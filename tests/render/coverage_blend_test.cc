#include "render/coverage_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/colour.h"
#include "render/compose_avx2.h"
#include "render/coverage_blend_avx2.h"

namespace ptolemaios {
namespace {

// Every coverage against every pair of channel values, each channel of the
// pixel and the colour taking a different value, with and without flags:
// the packed arithmetic rounds as each channel's own division.
TEST(CoverageBlendTest, ColourBlendRoundsAsEachChannelDivided) {
  const auto divided = [](std::uint32_t pixel, std::uint32_t colour, std::uint32_t alpha) {
    std::uint32_t result = (pixel | colour) & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      result |= (((pixel >> shift) & 0xFF) * (255 - alpha) + ((colour >> shift) & 0xFF) * alpha) / 255 << shift;
    }
    return result;
  };
  for (std::uint32_t flags : {0x00000000u, 0x80000000u, 0x20000000u}) {
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
      for (std::uint32_t p = 0; p < 256; ++p) {
        for (std::uint32_t c = 0; c < 256; c += 3) {
          const std::uint32_t pixel = flags | p << 16 | (255 - p) << 8 | (p ^ 0x5A);
          const std::uint32_t colour = c << 16 | (c ^ 0xA5) << 8 | (255 - c);
          ASSERT_EQ(nolt::Colour::fromRaw(pixel).blend(nolt::Colour::fromRaw(colour), alpha).value(),
                    divided(pixel, colour, alpha))
              << pixel << " " << colour << " " << alpha;
          ASSERT_EQ(nolt::Colour::fromRaw(colour).blend(nolt::Colour::fromRaw(pixel), alpha).value(),
                    divided(colour, pixel, alpha));
        }
      }
    }
  }
}

// Rows of every length up to 19 (whole groups of four and tails), with
// flagged pixels, flagged colours and runs of coverage 0, against
// Colour::blend pixel by pixel.
TEST(CoverageBlendTest, RowsBlendAsColourBlendPixelByPixel) {
  std::mt19937 random(7);
  for (std::uint32_t colour : {0x00000000u, 0x00FFFFFFu, 0x00123456u, 0x40A0B0C0u}) {
    for (std::int32_t count = 0; count < 20; ++count) {
      for (int trial = 0; trial < 50; ++trial) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
          pixels[i] = static_cast<std::uint32_t>(random()) & (i % 3 == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
          const std::uint32_t pick = random() % 4;
          coverage[i] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint8_t>(random());
        }
        if (trial % 5 == 0) std::fill(coverage.begin(), coverage.begin() + std::min(count, 4), 0);
        std::vector<std::uint32_t> expected = pixels;
        for (std::int32_t i = 0; i < count; ++i) {
          if (coverage[i] != 0) {
            expected[i] = nolt::Colour::fromRaw(pixels[i]).blend(nolt::Colour::fromRaw(colour), coverage[i]).value();
          }
        }
        blendCoverageRow(pixels.data(), coverage.data(), count, colour);
        ASSERT_EQ(pixels, expected) << "colour " << colour << " count " << count << " trial " << trial;
      }
    }
  }
}

// Rectangles of every width up to 27 (whole groups of eight, of four and
// tails) inside wider rows, with flagged pixels and colours and runs of
// coverage 0: the AVX2 rows blend as the row blend does, and leave the
// pixels around the rectangle alone.
TEST(CoverageBlendTest, Avx2RowsBlendAsTheRowBlend) {
  if (!hasAvx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937 random(8);
  constexpr std::int32_t kStride = 40, kRows = 5, kCoverageStride = 32;
  for (std::uint32_t colour : {0x00000000u, 0x00FFFFFFu, 0x40A0B0C0u}) {
    for (std::int32_t count = 0; count < 28; ++count) {
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::uint32_t> pixels(kStride * kRows);
        for (std::uint32_t& p : pixels) p = static_cast<std::uint32_t>(random()) & (random() % 3 == 0 ? ~0u : 0x00FFFFFFu);
        std::vector<std::uint8_t> coverage(kCoverageStride * kRows);
        for (std::uint8_t& c : coverage) {
          const std::uint32_t pick = random() % 4;
          c = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint8_t>(random());
        }
        if (trial % 4 == 0) std::fill(coverage.begin(), coverage.begin() + kCoverageStride, 0);
        std::vector<std::uint32_t> expected = pixels;
        for (std::int32_t row = 0; row < kRows; ++row) {
          blendCoverageRow(expected.data() + row * kStride + 3, coverage.data() + row * kCoverageStride, count,
                           colour);
        }
        blendCoverageRowsAvx2(pixels.data() + 3, kStride, coverage.data(), kCoverageStride, kRows, count, colour);
        ASSERT_EQ(pixels, expected) << "colour " << colour << " count " << count << " trial " << trial;
      }
    }
  }
}

}  // namespace
}  // namespace ptolemaios
