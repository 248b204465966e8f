// The glyph coverage blend (render/coverage_blend.h) eight pixels at a time
// with AVX2, for processors that have it (hasAvx2 in render/compose_avx2.h):
// glyph drawing blends tens of thousands of pixels a labelled frame.
#ifndef AMBREL_RENDER_COVERAGE_BLEND_AVX2_H_
#define AMBREL_RENDER_COVERAGE_BLEND_AVX2_H_

#include <cstddef>
#include <cstdint>

namespace ptolemaios {

// For each of `rows` rows: blendCoverageRow(pixels, coverage, count, colour),
// to the same words; then pixels moves on by pixelStride words and coverage
// by coverageStride bytes. The rows must not overlap (count <= pixelStride):
// they are not blended one after the other.
void blendCoverageRowsAvx2(std::uint32_t* pixels, std::ptrdiff_t pixelStride, const std::uint8_t* coverage,
                           std::ptrdiff_t coverageStride, std::int32_t rows, std::int32_t count, std::uint32_t colour);

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_COVERAGE_BLEND_AVX2_H_
