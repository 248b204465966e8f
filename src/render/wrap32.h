// Map coordinates and lengths of the fixed-point drawing code are 32-bit
// values that wrap on overflow. The code computes in 64 bits, where signed
// overflow cannot happen, and low32 brings a result back to 32 bits by keeping
// its low 32 bits: the wrapped value, without undefined behaviour.
#ifndef AMBREL_RENDER_WRAP32_H_
#define AMBREL_RENDER_WRAP32_H_

#include <cstdint>

namespace ptolemaios {

inline std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_WRAP32_H_
