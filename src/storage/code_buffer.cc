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

}  // namespace tie_engine
