#include "render/compose_avx2.h"

#include <immintrin.h>

#include <cstring>

namespace ptolemaios {
namespace {

constexpr std::int32_t kWordBytes = 8;
constexpr std::int32_t kPixelBlock = 32;

__attribute__((target("avx2"))) void fillBlock(std::uint32_t* pixels, std::uint32_t colour) {
  const __m256i value = _mm256_set1_epi32(static_cast<int>(colour));
  for (std::int32_t i = 0; i < kPixelBlock; i += kWordBytes) _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), value);
}

// Eight bytes; the pixels under zero bytes keep their values.
__attribute__((target("avx2"))) void composeWord(const std::uint8_t* bytes, std::uint32_t* pixels,
                                                 const std::uint32_t* colours) {
  const __m256i layers = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
  const __m256i drawn = _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), layers, 4);
  const __m256i kept = _mm256_cmpeq_epi32(layers, _mm256_setzero_si256());
  __m256i* at = reinterpret_cast<__m256i*>(pixels);
  _mm256_storeu_si256(at, _mm256_blendv_epi8(drawn, _mm256_loadu_si256(at), kept));
}

bool isZeroWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word == 0;
}

}  // namespace

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

__attribute__((target("avx2"))) void composeRowAvx2(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x,
                                                    std::int32_t end, const std::uint32_t* colours) {
  // Most blocks of 32 bytes are empty or lie inside one area.
  for (; x + kPixelBlock <= end; x += kPixelBlock) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + x));
    if (_mm256_testz_si256(block, block)) continue;
    const __m256i first = _mm256_set1_epi8(static_cast<char>(bytes[x]));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, first)) == -1) {
      fillBlock(pixels + x, colours[bytes[x]]);
      continue;
    }
    // Its empty words are composed as well (their pixels stay as they
    // are): cheaper than a branch that would guess wrong half the time.
    for (std::int32_t i = 0; i < kPixelBlock; i += kWordBytes) composeWord(bytes + x + i, pixels + x + i, colours);
  }
  for (; x + kWordBytes <= end; x += kWordBytes) {
    if (!isZeroWord(bytes + x)) composeWord(bytes + x, pixels + x, colours);
  }
  for (; x < end; ++x) {
    if (bytes[x] != 0) pixels[x] = colours[bytes[x]];
  }
}

}  // namespace ptolemaios
