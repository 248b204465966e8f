// The fixed-point drawing code computes in 64 bits where the original
// arithmetic was 32-bit; low32 keeps the low 32 bits, as that arithmetic
// would have, wherever nothing overflows.
#ifndef AMBREL_RENDER_WRAP32_H_
#define AMBREL_RENDER_WRAP32_H_

#include <cstdint>

namespace ptolemaios {

inline std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_WRAP32_H_
