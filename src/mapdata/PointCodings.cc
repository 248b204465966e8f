/*
 * Decodes signed coordinate pairs packed in 2 to 7 bytes. Callers pick a function by coding
 * through pairDecoder and can call it repeatedly on one PairCursor. Every read goes through take,
 * so running out of bytes sets bad and leaves the last pair standing; nothing here clears bad
 * again, so a loop may test it once at its end.
 */
#include "mapdata/PointCodings.h"

namespace magma {
namespace {

int32_t int8At(const uint8_t* b) { return static_cast<int8_t>(b[0]); }
int32_t int16At(const uint8_t* b) { return static_cast<int16_t>(b[0] | b[1] << 8); }
int32_t int24At(const uint8_t* b) {
  uint32_t raw = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16;
  // Extends the sign of bit 23: 0xFFFFFF becomes 0x7FFFFF, and less 0x800000 that is -1.
  return static_cast<int32_t>(raw ^ 0x800000u) - 0x800000;
}

// True, advancing the cursor, when `width` bytes are left; otherwise marks
// the state bad and moves to the end.
bool take(PairCursor& state, uint32_t width, const uint8_t*& bytes) {
  if (state.remaining() < width) {
    state.bad = true;
    // Moving to the end makes later reads fail too, instead of resuming in the middle of a pair.
    state.cursor = state.end;
    return false;
  }
  bytes = state.cursor;
  state.cursor += width;
  return true;
}

// A value with 4 more low bits from a shared nibble (multiplying keeps the
// sign without shifting a negative number).
int32_t withNibble(int32_t high, uint32_t nibble) { return high * 16 | static_cast<int32_t>(nibble); }

TmPoint<int> decode2(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 2, b)) return {s.x, s.y};
  s.x = int8At(b);
  s.y = int8At(b + 1);
  return {s.x, s.y};
}

TmPoint<int> decode3(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 3, b)) return {s.x, s.y};
  // The middle byte carries the low 4 bits of both values, x in its upper half: bytes FF 3A 02
  // give x = -16 | 3 = -13 and y = 32 | 10 = 42.
  s.x = withNibble(int8At(b), b[1] >> 4);
  s.y = withNibble(int8At(b + 2), b[1] & 15u);
  return {s.x, s.y};
}

TmPoint<int> decode4(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 4, b)) return {s.x, s.y};
  s.x = int16At(b);
  s.y = int16At(b + 2);
  return {s.x, s.y};
}

TmPoint<int> decode5(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 5, b)) return {s.x, s.y};
  s.x = withNibble(int16At(b), b[2] >> 4);
  s.y = withNibble(int16At(b + 3), b[2] & 15u);
  return {s.x, s.y};
}

TmPoint<int> decode6(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 6, b)) return {s.x, s.y};
  s.x = int24At(b);
  s.y = int24At(b + 3);
  return {s.x, s.y};
}

TmPoint<int> decode7(PairCursor& s) {
  const uint8_t* b;
  if (!take(s, 7, b)) return {s.x, s.y};
  s.x = withNibble(int24At(b), b[3] >> 4);
  s.y = withNibble(int24At(b + 4), b[3] & 15u);
  return {s.x, s.y};
}

// Indexed by coding, which is also the byte count of a pair.
constexpr PairDecoder kDecoders[8] = {nullptr, nullptr, decode2, decode3, decode4, decode5, decode6, decode7};

}  // namespace

uint8_t PairCursor::readU8() {
  const uint8_t* b;
  return take(*this, 1, b) ? b[0] : 0;
}

uint16_t PairCursor::readU16() {
  const uint8_t* b;
  return take(*this, 2, b) ? static_cast<uint16_t>(b[0] | b[1] << 8) : 0;
}

PairDecoder pairDecoder(int coding) { return coding >= 0 && coding < 8 ? kDecoders[coding] : nullptr; }

}  // namespace magma
