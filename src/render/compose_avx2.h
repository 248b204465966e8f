// The composition of a row of layer bytes with AVX2, for processors that
// have it: the colours (and weights) of eight bytes are gathered at once.
#ifndef AMBREL_RENDER_COMPOSE_AVX2_H_
#define AMBREL_RENDER_COMPOSE_AVX2_H_

#include <cstdint>

namespace ptolemaios {

// True when this processor runs composeRowAvx2.
bool hasAvx2();

// For x <= i < end: pixels[i] = colours[bytes[i]] where bytes[i] is not
// zero; pixels under zero bytes are left alone.
void composeRowAvx2(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end,
                    const std::uint32_t* colours);

// For x <= i < end where bytes[i] is not zero: pixels[i] becomes
// colours[bytes[i]] plus the pixel scaled by alphas[bytes[i]], exactly as
// nolt::Colour::addScaled makes it; pixels under zero bytes are left alone.
void blendRowAvx2(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end,
                  const std::uint32_t* colours, const std::int32_t* alphas);

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_COMPOSE_AVX2_H_
