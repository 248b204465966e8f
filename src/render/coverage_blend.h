// Blending a colour into a row of pixels by coverage bytes, as
// nolt::Colour::blend rounds (each channel (pixel * (255 - a) + colour * a) /
// 255, rounded down; the flags of both ORed), four pixels at a time where
// SSE2 is there: the glyph drawing calls it for every covered run.
#ifndef AMBREL_RENDER_COVERAGE_BLEND_H_
#define AMBREL_RENDER_COVERAGE_BLEND_H_

#include <cstdint>
#include <cstring>

#include "foundation/colour.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ptolemaios {

// Each of `count` pixels blended with `colour` by its coverage byte as
// nolt::Colour::blend blends; pixels of coverage 0 keep their word.
inline void blendCoverageRow(std::uint32_t* pixels, const std::uint8_t* coverage, std::int32_t count,
                             std::uint32_t colour) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, a 16-bit lane per channel. The flag bytes are
  // blended like channels and then replaced: the pixel's, ORed with the
  // colour's where the coverage is not 0.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourWord = _mm_set1_epi32(static_cast<std::int32_t>(colour));
  const __m128i colourLanes = _mm_unpacklo_epi8(colourWord, zero);
  const __m128i colourFlags = _mm_set1_epi32(static_cast<std::int32_t>(colour & 0xFF000000));
  const __m128i channelMask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i one = _mm_set1_epi16(1);
  // The lanes (x + 1 + (x >> 8)) >> 8 of x * (255 - a) + colour * a.
  const auto blendLanes = [&](__m128i pixel, __m128i alpha) {
    const __m128i mixed = _mm_add_epi16(_mm_mullo_epi16(pixel, _mm_sub_epi16(full, alpha)),
                                        _mm_mullo_epi16(colourLanes, alpha));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(mixed, one), _mm_srli_epi16(mixed, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    std::int32_t quad;
    std::memcpy(&quad, coverage + i, 4);
    if (quad == 0) continue;
    __m128i alpha = _mm_cvtsi32_si128(quad);
    alpha = _mm_unpacklo_epi8(alpha, alpha);
    alpha = _mm_unpacklo_epi16(alpha, alpha);
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i low = blendLanes(_mm_unpacklo_epi8(pixel, zero), _mm_unpacklo_epi8(alpha, zero));
    const __m128i high = blendLanes(_mm_unpackhi_epi8(pixel, zero), _mm_unpackhi_epi8(alpha, zero));
    const __m128i covered = _mm_andnot_si128(_mm_cmpeq_epi32(alpha, zero), colourFlags);
    const __m128i flags = _mm_or_si128(_mm_andnot_si128(channelMask, pixel), covered);
    const __m128i blended = _mm_and_si128(_mm_packus_epi16(low, high), channelMask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_or_si128(blended, flags));
  }
#endif
  for (; i < count; ++i) {
    if (coverage[i] != 0) {
      pixels[i] = nolt::Colour::fromRaw(pixels[i]).blend(nolt::Colour::fromRaw(colour), coverage[i]).value();
    }
  }
}

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_COVERAGE_BLEND_H_
