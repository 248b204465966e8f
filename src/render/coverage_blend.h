// Blending a colour into a pixel by a coverage byte, as nolt::Colour::blend
// rounds (each channel (pixel * (255 - a) + colour * a) / 255, rounded down;
// the flags of both ORed), but with red and blue in one 32-bit word of two
// 16-bit lanes: the glyph drawing calls it for every covered pixel.
#ifndef AMBREL_RENDER_COVERAGE_BLEND_H_
#define AMBREL_RENDER_COVERAGE_BLEND_H_

#include <cstdint>

namespace ptolemaios {

// floor(x / 255) in each 16-bit lane of `lanes`, each lane at most 255 * 255:
// (x + 1 + (x >> 8)) >> 8 is exact there and carries nothing across lanes.
inline std::uint32_t divideLanesBy255(std::uint32_t lanes) {
  return ((lanes + 0x00010001 + ((lanes >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

inline std::uint32_t blendCoverage(std::uint32_t pixel, std::uint32_t colour, std::uint32_t alpha) {
  const std::uint32_t inverse = 255 - alpha;
  const std::uint32_t redBlue = (pixel & 0x00FF00FF) * inverse + (colour & 0x00FF00FF) * alpha;
  const std::uint32_t green = ((pixel >> 8) & 0xFF) * inverse + ((colour >> 8) & 0xFF) * alpha;
  return ((pixel | colour) & 0xFF000000) | divideLanesBy255(redBlue) | divideLanesBy255(green) << 8;
}

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_COVERAGE_BLEND_H_
