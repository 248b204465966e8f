#include "render/coverage_blend_avx2.h"

#include <immintrin.h>

#include <cstring>

#include "render/coverage_blend.h"

namespace ptolemaios {
namespace {

// The lanes (x + 1 + (x >> 8)) >> 8 of x * (255 - a) + colour * a.
__attribute__((target("avx2"))) __m256i blendLanes(__m256i pixel, __m256i alpha, __m256i colourLanes) {
  const __m256i mixed = _mm256_add_epi16(_mm256_mullo_epi16(pixel, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
                                         _mm256_mullo_epi16(colourLanes, alpha));
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(mixed, _mm256_set1_epi16(1)), _mm256_srli_epi16(mixed, 8)),
                           8);
}

// The lanes of one colour.
struct Colour {
  __m256i lanes;
  __m256i flags;
};

// Eight pixels blended by their eight coverage bytes, the arithmetic of
// coverage_blend.h with a 16-bit lane per channel; a pixel of coverage 0
// keeps its word.
__attribute__((target("avx2"))) inline __m256i blendEight(__m256i pixel, std::int64_t eight, const Colour& colour) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i channelMask = _mm256_set1_epi32(0x00FFFFFF);
  // Coverage byte i of the eight spread over the four bytes of pixel i.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  const __m256i alpha = _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
  const __m256i low = blendLanes(_mm256_unpacklo_epi8(pixel, zero), _mm256_unpacklo_epi8(alpha, zero), colour.lanes);
  const __m256i high = blendLanes(_mm256_unpackhi_epi8(pixel, zero), _mm256_unpackhi_epi8(alpha, zero), colour.lanes);
  const __m256i covered = _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, zero), colour.flags);
  const __m256i flags = _mm256_or_si256(_mm256_andnot_si256(channelMask, pixel), covered);
  const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(low, high), channelMask);
  return _mm256_or_si256(blended, flags);
}

// The first `groups` pixels of a row (a multiple of eight), eight at a time.
__attribute__((target("avx2"))) inline void blendGroups(std::uint32_t* pixels, const std::uint8_t* coverage,
                                                         std::int32_t groups, const Colour& colour) {
  for (std::int32_t i = 0; i < groups; i += 8) {
    std::int64_t eight;
    std::memcpy(&eight, coverage + i, 8);
    if (eight == 0) continue;
    __m256i* at = reinterpret_cast<__m256i*>(pixels + i);
    _mm256_storeu_si256(at, blendEight(_mm256_loadu_si256(at), eight, colour));
  }
}

}  // namespace

__attribute__((target("avx2"))) void blendCoverageRowsAvx2(std::uint32_t* pixels, std::ptrdiff_t pixelStride,
                                                           const std::uint8_t* coverage, std::ptrdiff_t coverageStride,
                                                           std::int32_t rows, std::int32_t count,
                                                           std::uint32_t colour) {
  const __m256i word = _mm256_set1_epi32(static_cast<std::int32_t>(colour));
  const Colour lanes{_mm256_unpacklo_epi8(word, _mm256_setzero_si256()),
                     _mm256_set1_epi32(static_cast<std::int32_t>(colour & 0xFF000000))};
  const std::int32_t groups = count & ~7;
  std::int32_t row = 0;
  if ((count & 7) >= 4) {
    // Glyph rows are often groups of eight and four pixels more: the fours
    // of two rows are blended as one group.
    for (; row + 1 < rows; row += 2, pixels += 2 * pixelStride, coverage += 2 * coverageStride) {
      std::uint32_t* const lower = pixels + pixelStride;
      const std::uint8_t* const lowerCoverage = coverage + coverageStride;
      blendGroups(pixels, coverage, groups, lanes);
      blendGroups(lower, lowerCoverage, groups, lanes);
      std::uint32_t upperFour, lowerFour;
      std::memcpy(&upperFour, coverage + groups, 4);
      std::memcpy(&lowerFour, lowerCoverage + groups, 4);
      if ((upperFour | lowerFour) != 0) {
        __m128i* const upperAt = reinterpret_cast<__m128i*>(pixels + groups);
        __m128i* const lowerAt = reinterpret_cast<__m128i*>(lower + groups);
        const __m256i pixel =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(upperAt)), _mm_loadu_si128(lowerAt), 1);
        const __m256i blended =
            blendEight(pixel, static_cast<std::int64_t>(std::uint64_t{lowerFour} << 32 | upperFour), lanes);
        _mm_storeu_si128(upperAt, _mm256_castsi256_si128(blended));
        _mm_storeu_si128(lowerAt, _mm256_extracti128_si256(blended, 1));
      }
      if (groups + 4 < count) {
        blendCoverageRow(pixels + groups + 4, coverage + groups + 4, count - groups - 4, colour);
        blendCoverageRow(lower + groups + 4, lowerCoverage + groups + 4, count - groups - 4, colour);
      }
    }
  }
  for (; row < rows; ++row, pixels += pixelStride, coverage += coverageStride) {
    blendGroups(pixels, coverage, groups, lanes);
    if (groups < count) blendCoverageRow(pixels + groups, coverage + groups, count - groups, colour);
  }
}

}  // namespace ptolemaios
