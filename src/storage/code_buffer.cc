#include <cstring>

#include "storage/compress.h"

namespace tie_engine {
namespace {

// Reverses the bytes of every whole 32-bit word of the buffer.
void reverseWords(CodeBuffer& buffer) {
  std::size_t words = buffer.size() / 4;
  std::uint8_t* bytes = buffer.data();
  for (std::size_t w = 0; w < words; ++w) {
    std::uint8_t* word = bytes + 4 * w;
    std::uint32_t value;
    std::memcpy(&value, word, 4);
    value = __builtin_bswap32(value);
    std::memcpy(word, &value, 4);
  }
}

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
  for (std::size_t w = 0; w < whole; ++w) {
    std::uint32_t value;
    std::memcpy(&value, bytes + 4 * w, 4);
    value = __builtin_bswap32(value);
    std::memcpy(words + 4 * w, &value, 4);
  }
  // The partial last word keeps its bytes, the spare ones are zero; then the
  // three words after the whole ones are reversed like the others.
  std::uint8_t* rest = words + 4 * whole;
  std::memset(rest, 0, 12);
  for (std::size_t i = 0; i < count % 4; ++i) rest[3 - i] = bytes[4 * whole + i];
}

}  // namespace tie_engine
