// The point decoders of sheet block files (MefFormat.h): one per coding 2 to
// 7, each reading one (x, y) pair at a cursor that is checked against the end
// of the plot's data.
#ifndef AMBREL_MAPDATA_POINTCODINGS_H_
#define AMBREL_MAPDATA_POINTCODINGS_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace magma {

// Where the decoders read and what they leave behind.
struct PairCursor {
  const uint8_t* cursor = nullptr;
  // One past the last byte that may be read.
  const uint8_t* end = nullptr;
  // The last decoded pair; both the largest int32 when there is none.
  int32_t x = 0x7FFFFFFF;
  int32_t y = 0x7FFFFFFF;
  // Set when a read would have passed `end`; the cursor then stands at
  // `end` and the pair is unchanged.
  bool bad = false;

  uint32_t remaining() const { return static_cast<uint32_t>(end - cursor); }
  // The next byte / little-endian u16 at the cursor; 0 and `bad` past the end.
  uint8_t readU8();
  uint16_t readU16();
};

// Reads one pair at the cursor, advances it by the coding's byte count and
// leaves the pair in x and y; returns the pair left there, so that a loop
// of decodes need not read it back from the cursor.
using PairDecoder = TmPoint<int> (*)(PairCursor& state);

// The decoder of a coding, or null for codings other than 2 to 7.
PairDecoder pairDecoder(int coding);

// A decoded value shifted left by `shift` and moved by `origin`, wrapping in
// 32 bits as the stored coordinates do.
inline int32_t placeCoordinate(int32_t value, int shift, int32_t origin) {
  return static_cast<int32_t>((static_cast<uint32_t>(value) << shift) + static_cast<uint32_t>(origin));
}

}  // namespace magma

#endif  // AMBREL_MAPDATA_POINTCODINGS_H_
