#include "png/png_checksums.h"

#include <array>

namespace png {
namespace {

// kCrcTables[0] is the byte-at-a-time table; kCrcTables[k][n] is the CRC
// of byte n followed by k zero bytes, so that eight bytes are folded in with
// eight look-ups that do not wait on one another.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) tables[k][n] = tables[0][tables[k - 1][n] & 0xFF] ^ (tables[k - 1][n] >> 8);
  }
  return tables;
}

constexpr CrcTables kCrcTables = makeCrcTables();

std::uint32_t littleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  const auto& t = kCrcTables;
  for (; count >= 8; bytes += 8, count -= 8) {
    const std::uint32_t low = c ^ littleEndian32(bytes), high = littleEndian32(bytes + 4);
    c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
        t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (std::size_t i = 0; i < count; ++i) c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count) {
  constexpr std::uint32_t kModulus = 65521;
  // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = adler & 0xFFFF;
  std::uint32_t b = adler >> 16;
  while (count > 0) {
    std::size_t run = count < kRun ? count : kRun;
    count -= run;
    // Sixteen bytes a step: b gains 16 times the a before the step and each
    // byte times the number of sums it still enters.
    for (; run >= 16; run -= 16, bytes += 16) {
      std::uint32_t sum = 0, weighted = 0;
      for (int i = 0; i < 16; ++i) {
        sum += bytes[i];
        weighted += static_cast<std::uint32_t>(16 - i) * bytes[i];
      }
      b += 16 * a + weighted;
      a += sum;
    }
    for (; run > 0; --run, ++bytes) {
      a += *bytes;
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  return b << 16 | a;
}

}  // namespace png
