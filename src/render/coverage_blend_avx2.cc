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

}  // namespace

__attribute__((target("avx2"))) void blendCoverageRowsAvx2(std::uint32_t* pixels, std::ptrdiff_t pixelStride,
                                                           const std::uint8_t* coverage, std::ptrdiff_t coverageStride,
                                                           std::int32_t rows, std::int32_t count,
                                                           std::uint32_t colour) {
  // The arithmetic of coverage_blend.h with a 16-bit lane per channel of
  // eight pixels.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colourLanes = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<std::int32_t>(colour)), zero);
  const __m256i colourFlags = _mm256_set1_epi32(static_cast<std::int32_t>(colour & 0xFF000000));
  const __m256i channelMask = _mm256_set1_epi32(0x00FFFFFF);
  // Coverage byte i of the eight spread over the four bytes of pixel i.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  for (std::int32_t row = 0; row < rows; ++row, pixels += pixelStride, coverage += coverageStride) {
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
      std::int64_t eight;
      std::memcpy(&eight, coverage + i, 8);
      if (eight == 0) continue;
      const __m256i alpha = _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
      __m256i* at = reinterpret_cast<__m256i*>(pixels + i);
      const __m256i pixel = _mm256_loadu_si256(at);
      const __m256i low =
          blendLanes(_mm256_unpacklo_epi8(pixel, zero), _mm256_unpacklo_epi8(alpha, zero), colourLanes);
      const __m256i high =
          blendLanes(_mm256_unpackhi_epi8(pixel, zero), _mm256_unpackhi_epi8(alpha, zero), colourLanes);
      const __m256i covered = _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, zero), colourFlags);
      const __m256i flags = _mm256_or_si256(_mm256_andnot_si256(channelMask, pixel), covered);
      const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(low, high), channelMask);
      _mm256_storeu_si256(at, _mm256_or_si256(blended, flags));
    }
    if (i < count) blendCoverageRow(pixels + i, coverage + i, count - i, colour);
  }
}

}  // namespace ptolemaios
