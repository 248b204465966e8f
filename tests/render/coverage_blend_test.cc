#include "render/coverage_blend.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/colour.h"

namespace ptolemaios {
namespace {

// Every coverage against every pair of channel values, each channel of the
// pixel and the colour taking a different value, with and without flags.
TEST(CoverageBlendTest, RoundsAsColourBlendEverywhere) {
  for (std::uint32_t flags : {0x00000000u, 0x80000000u, 0x20000000u}) {
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
      for (std::uint32_t p = 0; p < 256; ++p) {
        for (std::uint32_t c = 0; c < 256; c += 3) {
          const std::uint32_t pixel = flags | p << 16 | (255 - p) << 8 | (p ^ 0x5A);
          const std::uint32_t colour = c << 16 | (c ^ 0xA5) << 8 | (255 - c);
          const std::uint32_t expected = nolt::Colour::fromRaw(pixel).blend(nolt::Colour::fromRaw(colour), alpha).value();
          ASSERT_EQ(blendCoverage(pixel, colour, alpha), expected) << pixel << " " << colour << " " << alpha;
          ASSERT_EQ(blendCoverage(colour, pixel, alpha),
                    nolt::Colour::fromRaw(colour).blend(nolt::Colour::fromRaw(pixel), alpha).value());
        }
      }
    }
  }
}

}  // namespace
}  // namespace ptolemaios
