#include <bit>
#include <cstring>

#include "storage/compress.h"

namespace tie_engine {
namespace {

// Writes the `words` 32-bit words at `from` to `to` (the same place or one
// that does not overlap) with the bytes of each reversed. Two words at a
// time: reversing eight bytes and swapping their halves reverses each word's
// bytes where the word lies.
void reverseWordsInto(std::uint8_t* to, const std::uint8_t* from, std::size_t words) {
  std::size_t w = 0;
  for (; w + 2 <= words; w += 2) {
    std::uint64_t pair;
    std::memcpy(&pair, from + 4 * w, 8);
    pair = std::rotl(__builtin_bswap64(pair), 32);
    std::memcpy(to + 4 * w, &pair, 8);
  }
  if (w < words) {
    std::uint32_t value;
    std::memcpy(&value, from + 4 * w, 4);
    value = __builtin_bswap32(value);
    std::memcpy(to + 4 * w, &value, 4);
  }
}

// Reverses the bytes of every whole 32-bit word of the buffer.
void reverseWords(CodeBuffer& buffer) { reverseWordsInto(buffer.data(), buffer.data(), buffer.size() / 4); }

}  // namespace

void finishCodeBuffer(CodeBuffer& buffer, std::uint32_t position) {
  buffer.resize(position / 8 + 8, 0);
  reverseWords(buffer);
  buffer.resize(position / 8 + (position % 8 != 0 ? 1 : 0));
}

void prepareCodeBuffer(CodeBuffer& buffer) {
  buffer.resize(buffer.size() - buffer.size() % 4 + 12, 0);
  reverseWords(buffer);
}

void loadCodeWords(std::uint8_t* words, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t whole = count / 4;
  reverseWordsInto(words, bytes, whole);
  // The partial last word keeps its bytes, the spare ones are zero; then the
  // three words after the whole ones are reversed like the others.
  std::uint8_t* rest = words + 4 * whole;
  std::memset(rest, 0, 12);
  for (std::size_t i = 0; i < count % 4; ++i) rest[3 - i] = bytes[4 * whole + i];
}

}  // namespace tie_engine
