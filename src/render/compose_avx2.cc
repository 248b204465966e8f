#include "render/compose_avx2.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "foundation/colour.h"

namespace ptolemaios {
namespace {

constexpr std::int32_t kWordBytes = 8;
constexpr std::int32_t kPixelBlock = 32;

__attribute__((target("avx2"))) void fillBlock(std::uint32_t* pixels, std::uint32_t colour) {
  const __m256i value = _mm256_set1_epi32(static_cast<int>(colour));
  for (std::int32_t i = 0; i < kPixelBlock; i += kWordBytes) _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), value);
}

// The eight layer bytes at `bytes`, one to each 32-bit lane.
__attribute__((target("avx2"))) __m256i layersOf(const std::uint8_t* bytes) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}

// Stores `drawn` into the eight pixels whose layer is not zero; the pixels
// under zero layers keep their values.
__attribute__((target("avx2"))) void storeDrawn(std::uint32_t* pixels, __m256i layers, __m256i drawn) {
  const __m256i kept = _mm256_cmpeq_epi32(layers, _mm256_setzero_si256());
  __m256i* at = reinterpret_cast<__m256i*>(pixels);
  _mm256_storeu_si256(at, _mm256_blendv_epi8(drawn, _mm256_loadu_si256(at), kept));
}

// Eight bytes, each pixel under one taking its layer's colour.
__attribute__((target("avx2"))) void composeWord(const std::uint8_t* bytes, std::uint32_t* pixels,
                                                 const std::uint32_t* colours) {
  const __m256i layers = layersOf(bytes);
  storeDrawn(pixels, layers, _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), layers, 4));
}

// Bit i set where byte i of the block is `value`.
__attribute__((target("avx2"))) std::uint32_t bytesEqual(__m256i block, std::uint8_t value) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(value)))));
}

// The values of a block's non-zero bytes when there are at most two (a
// fill and its outline, say): the edges of lines and areas, whose colours
// and weights then need no gather. `one` is also `two` where a single value
// stands; `few` is false for three values or more.
struct BlockValues {
  std::uint8_t one;
  std::uint8_t two;
  bool few;
};

// `block` holds the 32 bytes at `bytes`, not all of them zero.
__attribute__((target("avx2"))) BlockValues valuesOf(__m256i block, const std::uint8_t* bytes) {
  const std::uint32_t drawn = ~bytesEqual(block, 0);
  const std::uint8_t one = bytes[std::countr_zero(drawn)];
  const std::uint32_t rest = drawn & ~bytesEqual(block, one);
  const std::uint8_t two = rest == 0 ? one : bytes[std::countr_zero(rest)];
  return {one, two, (rest & ~bytesEqual(block, two)) == 0};
}

// The lanes of `layers` equal to `second` take `secondValue`, the others
// `firstValue`: the colours or weights of a block of few values.
__attribute__((target("avx2"))) __m256i pickOfTwo(__m256i layers, __m256i second, __m256i firstValue,
                                                  __m256i secondValue) {
  return _mm256_blendv_epi8(firstValue, secondValue, _mm256_cmpeq_epi32(layers, second));
}

bool isZeroWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word == 0;
}

// Channel `shift` of each lane, as a 32-bit number.
__attribute__((target("avx2"))) __m256i channel(__m256i pixels, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(0xFF));
}

// floor(x / 255) for 0 <= x <= 255 * 255 in each lane.
__attribute__((target("avx2"))) __m256i div255(__m256i x) {
  return _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(0x8081)), 23);
}

// Eight pixels blended as Colour::addScaled blends one: channel s of
// (colour + (below & 0xFF << s) * alpha / 255), the top byte ORed. With
// x = c * alpha for the channel's value c, (c << 8) * alpha / 255 is
// x + x / 255 and (c << 16) * alpha / 255 is 257 x + x / 255, whole parts
// alike, since 256 = 255 + 1 and 65536 = 255 * 257 + 1.
__attribute__((target("avx2"))) __m256i blendEight(__m256i below, __m256i colour, __m256i alpha) {
  const __m256i x0 = _mm256_mullo_epi32(channel(below, 0), alpha);
  const __m256i x1 = _mm256_mullo_epi32(channel(below, 8), alpha);
  const __m256i x2 = _mm256_mullo_epi32(channel(below, 16), alpha);
  const __m256i scaled0 = div255(x0);
  const __m256i scaled1 = _mm256_add_epi32(x1, div255(x1));
  const __m256i scaled2 = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(x2, 8), x2), div255(x2));
  const __m256i top = _mm256_and_si256(_mm256_or_si256(below, colour), _mm256_set1_epi32(static_cast<int>(0xFF000000)));
  const __m256i low = _mm256_and_si256(_mm256_add_epi32(colour, scaled0), _mm256_set1_epi32(0xFF));
  const __m256i middle = _mm256_and_si256(_mm256_add_epi32(colour, scaled1), _mm256_set1_epi32(0xFF00));
  const __m256i high = _mm256_and_si256(_mm256_add_epi32(colour, scaled2), _mm256_set1_epi32(0xFF0000));
  return _mm256_or_si256(_mm256_or_si256(top, low), _mm256_or_si256(middle, high));
}

// The eight pixels under non-zero `layers` blended with `colour` by `alpha`.
__attribute__((target("avx2"))) void blendWord(std::uint32_t* pixels, __m256i layers, __m256i colour, __m256i alpha) {
  storeDrawn(pixels, layers, blendEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), colour, alpha));
}

// Eight bytes, each pixel under one blended with its layer's colour by its
// weight.
__attribute__((target("avx2"))) void blendGathered(const std::uint8_t* bytes, std::uint32_t* pixels,
                                                   const std::uint32_t* colours, const std::int32_t* alphas) {
  const __m256i layers = layersOf(bytes);
  blendWord(pixels, layers, _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), layers, 4),
            _mm256_and_si256(_mm256_i32gather_epi32(alphas, layers, 4), _mm256_set1_epi32(0xFF)));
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
    const BlockValues values = valuesOf(block, bytes + x);
    if (values.few) {
      const __m256i second = _mm256_set1_epi32(values.two);
      const __m256i oneColour = _mm256_set1_epi32(static_cast<int>(colours[values.one]));
      const __m256i twoColour = _mm256_set1_epi32(static_cast<int>(colours[values.two]));
      for (std::int32_t i = 0; i < kPixelBlock; i += kWordBytes) {
        const __m256i layers = layersOf(bytes + x + i);
        storeDrawn(pixels + x + i, layers, pickOfTwo(layers, second, oneColour, twoColour));
      }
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

namespace ptolemaios {

__attribute__((target("avx2"))) void blendRowAvx2(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x,
                                                  std::int32_t end, const std::uint32_t* colours,
                                                  const std::int32_t* alphas) {
  // Blocks of 32 bytes whose drawn bytes take one or two values (inside
  // an area, or a fill and its outline) take their colours and weights from
  // the two without gathering them.
  for (; x + kPixelBlock <= end; x += kPixelBlock) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + x));
    if (_mm256_testz_si256(block, block)) continue;
    const BlockValues values = valuesOf(block, bytes + x);
    if (!values.few) {
      for (std::int32_t i = x; i < x + kPixelBlock; i += kWordBytes) {
        if (!isZeroWord(bytes + i)) blendGathered(bytes + i, pixels + i, colours, alphas);
      }
      continue;
    }
    const __m256i second = _mm256_set1_epi32(values.two);
    const __m256i oneColour = _mm256_set1_epi32(static_cast<int>(colours[values.one]));
    const __m256i twoColour = _mm256_set1_epi32(static_cast<int>(colours[values.two]));
    const __m256i oneAlpha = _mm256_set1_epi32(alphas[values.one] & 0xFF);
    const __m256i twoAlpha = _mm256_set1_epi32(alphas[values.two] & 0xFF);
    for (std::int32_t i = x; i < x + kPixelBlock; i += kWordBytes) {
      if (isZeroWord(bytes + i)) continue;
      const __m256i layers = layersOf(bytes + i);
      blendWord(pixels + i, layers, pickOfTwo(layers, second, oneColour, twoColour),
                pickOfTwo(layers, second, oneAlpha, twoAlpha));
    }
  }
  for (; x + kWordBytes <= end; x += kWordBytes) {
    if (!isZeroWord(bytes + x)) blendGathered(bytes + x, pixels + x, colours, alphas);
  }
  for (; x < end; ++x) {
    if (bytes[x] == 0) continue;
    pixels[x] = nolt::Colour::fromRaw(pixels[x])
                    .addScaled(nolt::Colour::fromRaw(colours[bytes[x]]), static_cast<std::uint32_t>(alphas[bytes[x]]))
                    .value();
  }
}

}  // namespace ptolemaios
